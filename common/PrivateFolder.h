#pragma once
// The user's private temporary folder: "murvex-<user id>" in the system's temporary folder,
// made with mode 0700. A name planted there by someone else (a link, a file, a folder of
// another user) is never used: the folder "Murvex/tmp" in the user's own data folder
// ($XDG_DATA_HOME, else ~/.local/share) takes its place, and the log says why once per run.
// Only when neither can be had is the result empty (also said in the log); the caller then
// writes nothing.
#include <string>

std::string privateTempFolder();

// Whether the folder is this user's alone: a real folder (no link) owned by this user, put to
// mode 0700 when it is not. Nothing is created.
bool isOwnPrivateFolder(const std::string &folder);

// The private folder that replaces a refused temporary one.
std::string fallbackPrivateFolder();
