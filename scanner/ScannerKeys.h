#pragma once
// What the capture form's keyboard gives the keypad machine. A keyboard-wedge scanner
// types with an English layout on a Spanish keyboard; these corrections undo the
// characters that come out changed.
#include <optional>
#include <string>

// A typed character (its Unicode code) as a key for Tecla; none for a character that a
// line's code cannot hold (the code it is typed in is then refused whole). Digits come
// back as themselves (the form clicks their key).
std::optional<std::string> keyFromChar(char32_t character, bool scannerIngles);
// A virtual key of a letter (65 to 90) as its upper-case letter; none for other keys.
std::optional<std::string> keyFromLetterKey(int virtualKey);
