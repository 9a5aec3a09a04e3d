/*
 * Enciphers a short text in five steps: the text and a terminator are repeated to twice the
 * requested length, padded to whole 16-byte blocks with more terminators, passed through aes256Ecb
 * and written as hex. DESCIFRAR reverses these steps and cuts at the first terminator. The
 * overloads without a key use the installation's cipher key and turn a failure into empty text.
 */
#include "data/TextCipher.h"

#include "common/HexText.h"
#include "common/KeyFile.h"
#include "common/TextProcs.h"
#include "data/Aes256Ecb.h"

namespace W = TextCipherWords;

std::optional<std::string> CIFRAR(std::string_view text, std::string_view key, int length)
{
    if (key.empty() || length < 0)
        return std::nullopt;
    // For "abc" with length 16, the unit "abc" plus terminator (4 characters) is repeated to 32,
    // giving two blocks and 64 hex digits; length 0 gives the same, since 3 rounds up to 16.
    if (length == 0)
        length = int((text.size() + 15) / 16 * 16);
    const size_t size = 2 * size_t(length);
    std::string unit(text);
    unit += W::terminator;
    std::string plain;
    while (plain.size() < size)
        plain += unit;
    plain.resize(size);
    // An empty text with length 0 makes size 0, so the result is empty text and the cipher is not
    // run.
    if (plain.empty())
        return std::string();
    // Whole AES blocks: a length that is not a multiple of 8 is filled with terminators.
    plain.resize((plain.size() + 15) / 16 * 16, W::terminator);
    const auto cipher = aes256Ecb(plain, key, true);
    if (!cipher)
        return std::nullopt;
    return toHexText(*cipher);
}

std::optional<std::string> DESCIFRAR(std::string_view hex, std::string_view key)
{
    if (key.empty())
        return std::nullopt;
    const std::optional<std::string> fromHex = fromHexText(hex);
    if (!fromHex)
        return std::nullopt;
    const std::string &bytes = *fromHex;
    if (bytes.empty())
        return std::string();
    auto plain = aes256Ecb(bytes, key, false);
    if (!plain)
        return std::nullopt;
    // With no terminator, find gives npos and min keeps the whole text.
    plain->resize(std::min(plain->size(), plain->find(W::terminator)));
    return plain;
}

std::string CIFRAR(std::string_view text, int length)
{
    return CIFRAR(text, installationKey(InstallationKeys::CipherKey), length).value_or(std::string());
}

std::string DESCIFRAR(std::string_view hex)
{
    return DESCIFRAR(hex, installationKey(InstallationKeys::CipherKey)).value_or(std::string());
}
