#pragma once
// Path procedures that look at the disk: creating every missing folder of a path,
// choosing a free temporary file name and storing paths with placeholders for the
// user's folders.
#include <string>
#include <string_view>

// Creates each missing folder of the path in turn; false as soon as one cannot be made
// (the folders made before it stay).
bool RECURSEMAKEDIR(std::string_view path);

// folder + prefix + n + "." + extension for the first n = 1, 2, 3 ... that names no
// existing file. Nothing is created. An empty folder is the system's temporary folder.
std::string GETTEMPFILE(std::string_view folder = {}, std::string_view extension = "tmp",
                        std::string_view prefix = "TMP");

// The user's home folder becomes "{USUARIO}", else the documents folder "{DOCUMENTOS}";
// any other path is made relative to the program folder.
std::string ENCODEDIR(std::string_view path);
// The placeholders replaced by the folders, the result resolved against the program folder.
std::string DECODEDIR(std::string_view path);
