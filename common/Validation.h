#pragma once
// Checks of e-mail and web addresses with their Spanish reasons, and opening them.
#include <string>
#include <string_view>

// The reason the address is not valid, or the empty text when it is (an empty address
// is valid).
std::string emailProblem(std::string_view address);
std::string webProblem(std::string_view address);

// True when valid; otherwise false and, when show is true, a stop box with the reason.
bool VALIDEMAIL(std::string_view address, bool show = true);
bool VALIDWEB(std::string_view address, bool show = true);

// Opens a new message to a valid address in the desktop's mail program.
bool SENDMAIL(std::string_view address);
// Opens a valid web address in the desktop's browser ("http://" is added when the
// address has no scheme); on failure a stop box says so.
bool WEBNAVIGATE(std::string_view address);
