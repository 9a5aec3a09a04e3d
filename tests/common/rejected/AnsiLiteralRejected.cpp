// Compiled alone by the tests: with a case defined the build must stop; without, it must pass.
#include "common/AnsiLiteral.h"

constexpr const char *accepted = "Atención: €"_ansi;
#ifdef CASE_ForeignCharacter
constexpr const char *foreign = "Ωmega"_ansi;
#endif
#ifdef CASE_EscapedByte
constexpr const char *escaped = "Atenci\xF3n"_ansi;
#endif
#ifdef CASE_ForeignChar
constexpr char one = U'Ω'_ansi;
#endif
