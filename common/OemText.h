#pragma once
// Text of the old DOS code page (850 family) turned into Windows-1252.
#include <string>

// The text converted byte by byte through the OEM table; an empty text stays as it is.
void OemToAnsiString(std::string &text);
// The same on a zero-terminated buffer, in place.
void OemToAnsiBuffer(char *buffer);
