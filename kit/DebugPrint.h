#pragma once
// Formatted lines for the debug output: a printf format and its arguments, at most 8191
// characters of text (longer results are cut there).
void debugPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));
