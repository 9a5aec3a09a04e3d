#include "serverlink/RequestSignature.h"

#include <openssl/evp.h>
#include <zlib.h>

uint64_t requestSignature(const std::string &payload, const std::string &key)
{
    const std::string signed_ = payload + key;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EVP_Digest(signed_.data(), signed_.size(), digest, &digestLength, EVP_md5(), nullptr);
    static const char hexDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < digestLength; ++i) {
        hex += hexDigits[digest[i] >> 4];
        hex += hexDigits[digest[i] & 15];
    }
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(hex.data()), uInt(hex.size()));
    return uint64_t(crc) + signed_.size();
}
