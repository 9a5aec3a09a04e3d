/*
 * Computes the gateway signature by chaining OpenSSL's MD5, the hex formatting helper and zlib's
 * CRC-32.
 */
#include "serverlink/RequestSignature.h"

#include "common/HexText.h"

#include <openssl/evp.h>
#include <zlib.h>

uint64_t requestSignature(const std::string &payload, const std::string &key)
{
    const std::string signed_ = payload + key;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EVP_Digest(signed_.data(), signed_.size(), digest, &digestLength, EVP_md5(), nullptr);
    const std::string hex = toHexText(std::string_view(reinterpret_cast<const char *>(digest), digestLength), true);
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(hex.data()), uInt(hex.size()));
    // The sum is formed in 64 bits, so adding the length to the 32-bit CRC cannot wrap.
    return uint64_t(crc) + signed_.size();
}
