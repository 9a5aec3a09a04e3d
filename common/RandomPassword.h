#pragma once
// Passwords made from the cryptographic random generator.
#include <string>
#include <string_view>

namespace RandomPasswordWords {
// Letters and digits without those easily taken for one another (0 O 1 l): 58.
inline constexpr std::string_view alphabet = "ABCDEFGHIJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
// Added with extended: 22 signs.
inline constexpr std::string_view extendedSigns = "!#$%&()*+,-./:;<=>?@_~";
}  // namespace RandomPasswordWords

// length characters, each drawn uniformly and independently from the alphabet (with the
// signs when extended). Raises an ErrorObject when the random generator fails.
std::string GENERARCLAVE(int length, bool extended = false);
