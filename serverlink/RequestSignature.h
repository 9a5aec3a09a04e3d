#pragma once
// The signature number that every gateway request carries in "validate": the MD5 digest of
// payload + key as 32 lower-case hexadecimal characters, the CRC-32 of those characters,
// plus the byte length of payload + key.
#include <cstdint>
#include <string>

uint64_t requestSignature(const std::string &payload, const std::string &key);
