/*
 * Runs one AES-256-ECB pass over the input through OpenSSL, with padding off, after stretching the
 * key to 32 bytes.
 */
#include "data/Aes256Ecb.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>

std::optional<std::string> aes256Ecb(std::string_view input, std::string_view key, bool encrypt)
{
    if (key.empty())
        return std::nullopt;
    unsigned char fullKey[32];
    for (size_t i = 0; i < sizeof fullKey; ++i)
        fullKey[i] = static_cast<unsigned char>(key[i % key.size()]);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::string output(input.size(), '\0');
    int written = 0;
    // With padding off, a trailing partial block stays buffered, so written falls short of the
    // input size and the result is none.
    const bool ok =
        context &&
        EVP_CipherInit_ex(context.get(), EVP_aes_256_ecb(), nullptr, fullKey, nullptr, encrypt ? 1 : 0) == 1 &&
        EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1 &&
        EVP_CipherUpdate(context.get(), reinterpret_cast<unsigned char *>(output.data()), &written,
                         reinterpret_cast<const unsigned char *>(input.data()), int(input.size())) == 1 &&
        written == int(input.size());
    // The stretched key is wiped before either return, so failures also leave no copy on the
    // stack.
    OPENSSL_cleanse(fullKey, sizeof fullKey);
    if (!ok)
        return std::nullopt;
    return output;
}
