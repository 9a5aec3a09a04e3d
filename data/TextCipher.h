#pragma once
// A cipher pair for short texts kept in stored records: AES-256 under the installation's
// "CipherKey" (common/KeyFile.h), written as upper-case hexadecimal.
#include <optional>
#include <string>
#include <string_view>

namespace TextCipherWords {
// Ends the text inside the enciphered block.
inline constexpr char terminator = '\0';
inline constexpr int defaultLength = 16;
}  // namespace TextCipherWords

// The text followed by the terminator, repeated and cut to 2 x length characters (length 0:
// the text's length rounded up to a multiple of 16), enciphered under the key, in hex. A
// text longer than the block is cut. None when the key is missing or the cipher fails.
std::optional<std::string> CIFRAR(std::string_view text, std::string_view key, int length = TextCipherWords::defaultLength);
// The reverse: the text up to the first terminator; none when the hex text or the key is
// not right.
std::optional<std::string> DESCIFRAR(std::string_view hex, std::string_view key);

// The same under the installation's cipher key; a missing key raises the key file's error.
std::string CIFRAR(std::string_view text, int length = TextCipherWords::defaultLength);
std::string DESCIFRAR(std::string_view hex);
