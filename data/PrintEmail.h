#pragma once
// What a printed document shows of the e-mail message it is sent with.
#include "common/Value.h"

namespace PrintEmailWords {
inline constexpr const char *messagesTable = "MensajesEMail";
// The retail system's procedure that describes a message by name, and the message asked for.
inline constexpr const char *messageInfo = "INFOMENSAJEEMAIL";
inline constexpr const char *message = "FacturaCliente";
inline constexpr const char *senderEntry = "Remitente";
}  // namespace PrintEmailWords

// The value (the empty text for none) when the company keeps e-mail messages and the
// message has a sender; otherwise none.
Value PRINTEMAIL(const Value &value);
