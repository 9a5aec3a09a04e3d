#pragma once
// Send ids bound to the device and the data folder that drew them.
//
// A document's send id tells the server's copy of it from another device's document under the
// same number. A data folder copied to a second kiosk carries its pending documents' ids along,
// so an id is only this device's while it was drawn here: its last characters are a digest of
// the machine, its host name and the folder of the company database (path and inode). A copy
// of the folder, elsewhere or on another machine, gives another digest, and the document draws
// a new id there before it is sent.
//
// Ids drawn before ids were bound have no mark: whose they are cannot be told from them.
#include <string>
#include <string_view>

namespace SendIdBindingWords {
// Characters of a bound id: the random part, the mark, the binding.
inline constexpr size_t randomLength = 15;
inline constexpr char mark = '-';
inline constexpr size_t bindingLength = 8;
}  // namespace SendIdBindingWords

// The binding of the folder that holds the database file on this machine.
std::string sendIdBinding(const std::string &databaseFile);
// A new id: random characters, the mark, the binding.
std::string drawBoundSendId(const std::string &binding);
// Whether the id was drawn with a binding (anywhere); and whether with this one.
bool isBoundSendId(std::string_view id);
bool isBoundTo(std::string_view id, const std::string &binding);
