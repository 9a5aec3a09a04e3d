#pragma once
// Bytes written as hexadecimal text, two digits a byte, and back.
#include <optional>
#include <string>
#include <string_view>

// Upper-case digits unless lowerCase.
std::string toHexText(std::string_view bytes, bool lowerCase = false);
// The bytes of a text of hexadecimal digit pairs in either case; none for an odd length or
// any other character.
std::optional<std::string> fromHexText(std::string_view hex);
