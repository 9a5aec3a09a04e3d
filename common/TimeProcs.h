#pragma once
// Time texts ("hh:mm") and the wording of durations.
#include <string>
#include <string_view>

namespace TimeWords {
inline constexpr char separator = ':';
inline constexpr std::string_view wholeHour = ":00";  // minutes part of VALIDTIME without minutes
inline constexpr std::string_view oneMinute = "1 minuto";
inline constexpr std::string_view minutes = " minutos";
inline constexpr std::string_view joining = " y ";
inline constexpr std::string_view oneSecond = "1 segundo";
inline constexpr std::string_view seconds = " segundos";
inline constexpr std::string_view closing = ".";
}

// "hh:mm" to minutes; a text without the separator is read as minutes.
double TIME2MIN(std::string_view time);
// Minutes to hours (STR width length - 3) + ":" + two-digit minutes.
std::string MIN2TIME(double minutes, int length = 5);
// The first two and the last two characters, zero-filled, joined by ":".
std::string VALIDHORA(std::string_view time);
// "hh:mm" to hours as a number; a text without the separator is read as hours.
double TIME2DEC(std::string_view time);
// Hours as a number to "hh:mm" (zero-filled hours for length 5, blank-filled otherwise).
std::string DEC2TIME(double hours, int length = 6);
// A typed time made regular: "8" -> "  8:00", "8:5" -> "  8:05".
std::string VALIDTIME(std::string_view time, int length = 6);
// Seconds worded in Spanish, e.g. 61 -> "1 minuto y 1 segundo.".
std::string SEGUNDOS2LETRA(double seconds);
