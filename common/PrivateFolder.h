#pragma once
// The user's private temporary folder: "murvex-<user id>" in the system's temporary folder,
// made with mode 0700. A name planted there by someone else (a link, a file, a folder of
// another user) is refused: the result is then empty and the caller writes nothing.
#include <string>

std::string privateTempFolder();
