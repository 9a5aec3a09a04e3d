#pragma once
// AES-256 in ECB mode without padding (OpenSSL), for the short fixed formats that use it:
// the key's bytes are repeated from the first until 32 bytes are filled, and the input is
// whole 16-byte blocks.
#include <optional>
#include <string>
#include <string_view>

// The input enciphered (or deciphered) under the key; none when the key is empty, the input
// is not whole blocks or the cipher fails.
std::optional<std::string> aes256Ecb(std::string_view input, std::string_view key, bool encrypt);
