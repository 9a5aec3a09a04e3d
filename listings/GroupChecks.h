#pragma once
// How a run checks a group before it lists anything, so that the definition editor can
// accept exactly what a run will: the group's expression and each line of its heading are
// evaluated on the first record with no row (a "#k" reference then gives nothing).
#include <string>
#include <vector>

class QZListado;
struct CompiledExpression;

// The lines of a group heading: split at line breaks, lines longer than 2048 characters
// cut into pieces, trailing blanks off. An empty heading has no lines.
std::vector<std::string> groupHeadingLines(const std::string &contenido);

// Compiles and checks a group expression or one heading line; false when a run refuses it.
bool validGroupExpression(const QZListado &listing, const std::string &expression, CompiledExpression &compiled);
