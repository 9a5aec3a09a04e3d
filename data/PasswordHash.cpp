/*
 * Builds the stored password hash. A 4-byte salt is taken from the given value or drawn at random.
 * The password, salt and separator are repeated and cut to 64 bytes, then enciphered with AES-256
 * ECB under the hash key. The result is the salt in hex followed by the SHA-1 of the cipher.
 * passwordHash only supplies the installation's hash key to passwordHashWithKey.
 */
#include "data/PasswordHash.h"

#include "common/AnsiLiteral.h"
#include "common/ErrorObject.h"
#include "common/HexText.h"
#include "common/KeyFile.h"
#include "common/Sha1.h"
#include "common/TextProcs.h"
#include "data/Aes256Ecb.h"

#include <openssl/rand.h>

#include <optional>

namespace {

std::string saltBytes(const Value &salt)
{
    // A text of exactly 4 characters is used as the raw salt. One of 8 is read as hex pairs, e.g.
    // "0A1B2C3D" gives the bytes 0x0A 0x1B 0x2C 0x3D. A bad digit stops the loop early, leaving
    // fewer than 4 bytes, so such a salt falls through to a random one.
    if (salt.isText()) {
        const std::string text = salt.text();
        if (text.size() == 4)
            return text;
        if (text.size() == 8) {
            std::string bytes;
            for (size_t i = 0; i < 8; i += 2) {
                int high = hexDigitValue(text[i]), low = hexDigitValue(text[i + 1]);
                if (high < 0 || low < 0)
                    break;
                bytes += char(high * 16 + low);
            }
            if (bytes.size() == 4)
                return bytes;
        }
    }
    unsigned char random[4];
    // A failing generator throws instead of returning a salt.
    if (RAND_bytes(random, sizeof random) != 1)
        throw ErrorObject("HASH", 0, "No se pudo obtener un número aleatorio seguro."_ansi, "HashClave");
    return std::string(reinterpret_cast<const char *>(random), sizeof random);
}

std::string encipherPlain(const std::string &plain, std::string_view hashKey)
{
    if (hashKey.empty())
        throw ErrorObject("HASH", 0, "La clave de cifrado de contraseñas está vacía."_ansi, "HashClave");
    std::optional<std::string> cipher = aes256Ecb(plain, hashKey, true);
    if (!cipher)
        throw ErrorObject("HASH", 0, "No se pudo cifrar la contraseña."_ansi, "HashClave");
    return *cipher;
}

}  // namespace

std::string passwordHashWithKey(std::string_view password, const Value &salt, std::string_view hashKey)
{
    const std::string saltRaw = saltBytes(salt);
    // The unit is always at least 5 bytes long, so 32 copies are at least 160 bytes and the cut
    // always yields 64 bytes, four whole AES blocks. For example, "abc" gives an 8-byte unit and
    // 256 repeated bytes.
    const std::string unit = std::string(password) + saltRaw + passwordHashSeparator;
    std::string repeated;
    for (int i = 0; i < 32; ++i)
        repeated += unit;
    const std::string plain = repeated.substr(0, 64);
    const std::string cipher = encipherPlain(plain, hashKey);
    // The salt's 8 hex digits lead the hash, so a stored hash's salt can be passed back in to
    // check a password.
    return toHexText(saltRaw) + SHA1(cipher);
}

std::string passwordHash(std::string_view password, const Value &salt)
{
    return passwordHashWithKey(password, salt, installationKey(InstallationKeys::HashKey));
}
