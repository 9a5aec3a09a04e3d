#pragma once
// Spanish tax identifiers (personal, foreigner and organisation) and ledger account codes.
#include <string>
#include <string_view>

namespace TaxIdentifierWords {
// The characters an identifier may hold; every other one is removed.
inline constexpr std::string_view characterSet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Check letters of personal and foreigner identifiers, by the number modulo 23.
inline constexpr std::string_view letterTable = "TRWAGMYFPDXBNJZSQVHLCKE";
// Foreigner prefixes; each stands for its position in this set (0, 1, 2).
inline constexpr std::string_view foreignerPrefixes = "XYZ";
// Personal identifiers of Spaniards under 14 or living abroad and of foreigners without a
// foreigner number: their seven digits take a check letter as a national identifier does.
inline constexpr std::string_view personalPrefixes = "KLM";
// Organisation letters, and those of them whose check character is always a letter.
inline constexpr std::string_view organisationLetters = "ABCDEFGHJNPQRSUVW";
inline constexpr std::string_view letterCheckLetters = "NPQRSW";
// Characters 2-3 of an organisation that takes a check letter whatever its first letter.
inline constexpr std::string_view letterCheckCode = "00";
inline constexpr char padCharacter = '0';

// Ledger accounts: 10 characters; "43.1" is 43 followed by 1 right-aligned.
inline constexpr size_t accountLength = 10;
inline constexpr char accountSeparator = '.';
inline constexpr char accountPad = '0';
inline constexpr char accountFill = '0';
}  // namespace TaxIdentifierWords

// The identifier (8 characters, shorter ones padded on the left with "0") followed by its
// check character. An empty value, or one that is not a letter or digit followed by seven
// digits, is returned unchanged.
std::string LETRA_NIF(std::string_view identifier);

// The typed identifier in upper case without the characters outside the set; an entry of
// 8 characters or fewer is completed with its check character. valid receives whether the
// result carries the right check character (an empty result counts as valid).
std::string VALIDNIF(std::string_view text, bool *valid = nullptr);

// The sum of the number's tens and units, repeated while it is above 9.
int DIGITO(int number);

// A short ledger account code expanded to 10 characters: with the separator, the part
// before it and the part after it right-aligned; without it, the first 4 characters and
// the rest right-aligned. Codes of 10 characters or more, and the empty code, stay as
// they are.
std::string VALIDCTA(std::string_view code);
