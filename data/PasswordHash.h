#pragma once
// The password hash kept for every stored password: 48 upper-case hexadecimal digits,
// the 4 salt bytes (8 digits) followed by a 40-digit SHA-1 digest.
//
// How the digest is made (the scanner server compares digests made the same way, so none
// of this may change):
//   text   = the first 64 bytes of (password + the 4 salt bytes + ":") repeated 32 times
//   key    = the hash key of the key file (HashKey, 16 characters), its bytes repeated from
//            the first until 32 bytes are filled
//   cipher = AES-256 in ECB mode without padding of the 64 bytes of text under key
//            (four independent 16-byte blocks; OpenSSL)
//   digest = SHA-1 of the 64 cipher bytes, upper-case hexadecimal
// The salt is given as its 4 raw bytes or as their 8 hexadecimal digits (the first 8
// digits of a stored hash, to check a password against it). Any other salt, or none, is
// replaced by 4 bytes from the cryptographic random generator (RAND_bytes).
#include "common/Value.h"

#include <string>
#include <string_view>

inline constexpr char passwordHashSeparator = ':';

// The hash with the hash key of the program's key file.
std::string passwordHash(std::string_view password, const Value &salt = {});
// The same with the hash key given.
std::string passwordHashWithKey(std::string_view password, const Value &salt, std::string_view hashKey);
