#include "common/RandomPassword.h"

#include "common/ErrorObject.h"

#include <openssl/rand.h>

namespace W = RandomPasswordWords;

std::string GENERARCLAVE(int length, bool extended)
{
    const std::string alphabet = std::string(W::alphabet) + (extended ? std::string(W::extendedSigns) : std::string());
    // Bytes at or above the largest multiple of the alphabet's size are drawn again, so
    // every character is equally likely.
    const unsigned limit = 256 / alphabet.size() * alphabet.size();
    std::string password;
    while (int(password.size()) < length) {
        unsigned char bytes[64];
        if (RAND_bytes(bytes, sizeof bytes) != 1)
            throw ErrorObject("COMMON", 0, "No se ha podido generar una clave aleatoria", "GENERARCLAVE");
        for (const unsigned char byte : bytes)
            if (byte < limit && int(password.size()) < length)
                password += alphabet[byte % alphabet.size()];
    }
    return password;
}
