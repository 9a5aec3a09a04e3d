#pragma once
// Sort weights of characters for the collations of local connections, and the four
// comparisons built on them.
//
// A weight orders characters on three levels packed in one number: the base letter
// (primary), the accent or variant (secondary) and upper case after lower case
// (tertiary). Latin letters sort by their base letter, so accented letters sit next to
// it (a < A < á < Á < b); ñ is a letter of its own after n, as Spanish sorts it; æ and
// œ follow a and o, þ follows z; ß, ø, đ/ð, ł and ı are variants of s, o, d, l
// and i. Digits come before letters and after blanks, punctuation and symbols, which
// keep their code point order among themselves; other scripts follow the Latin
// letters in code point order of their lower-case form.
#include <cstdint>
#include <string_view>

uint64_t sortWeight(char32_t codePoint);
// The upper-case form the no-case collations take before weighing (Unicode's simple
// upper-case mapping; ß stays as it is).
char32_t sortUpper(char32_t codePoint);

// UTF-8 texts character by character: characters are equal when their code points or
// their weights are; the comparison stops, equal, where the second text ends.
int compareUtf8Texts(std::string_view a, std::string_view b, bool ignoreCase);
// Windows-1252 texts compared as whole words: base letters first, then accents, then
// (unless ignoreCase) case. Returns -1, 0 or 1.
int compareAnsiTexts(std::string_view a, std::string_view b, bool ignoreCase);
