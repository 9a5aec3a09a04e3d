#pragma once
// Document numbering templates. A template is as long as the numbers it describes:
//   a run of '#' (or 'N') is the sequence number, its length the number of digits;
//   a run of '@' is the shop code;
//   "YY" is a two-digit year, "YYYY" a four-digit one; "\YY" is literal text;
//   every other character is literal.
// Without a template the default one, "YY/######", is used.
#include "common/Value.h"

#include <string>
#include <string_view>

namespace NumberingWords {
inline constexpr std::string_view numberMarks = "#N";
inline constexpr char shopMark = '@';
inline constexpr std::string_view yearMark = "YY";
inline constexpr std::string_view fourDigitYearMark = "YYYY";
inline constexpr char escape = '\\';
// What fills the run of an empty shop or number.
inline constexpr char fillCharacter = ' ';
// A typed number between two of these is taken as it stands.
inline constexpr std::string_view quotes = "\"'";
// The century that completes a typed one- or two-digit year.
inline constexpr std::string_view century = "20";
inline constexpr std::string_view defaultTemplate = "YY/######";
}  // namespace NumberingWords

// The year part ("24" or "2024") of a document number written with the template (the shop
// run taken as the shop's code when a shop is given), or the empty text when the number
// does not follow the template.
std::string PERDOC(std::string_view number, std::string_view numberTemplate = {}, const Value &shop = {});
// The template with today's year, the shop and the number put into their runs; an empty
// shop or number fills its run with the fill character.
std::string DOCPLANTILLA(std::string_view numberTemplate = {}, const Value &shop = {}, const Value &number = {});
// A number typed in short form ("15", "15/24") expanded to the full document number; what
// cannot be expanded is returned as typed. blank: an empty sequence part fills its run
// with the fill character.
std::string NUMDOC(std::string_view typed, std::string_view numberTemplate = {}, bool blank = false);
// The number with its sequence run increased by one; unchanged when that run does not
// hold digits.
std::string NEXTNUMDOC(std::string_view number, std::string_view numberTemplate = {});
