#pragma once
// The header fields of a form as one text, for the document recovery store: the values of
// its controls in control order, into containers but not into editable grids (their rows
// are kept apart). Memo boxes keep their text, edits their value with its type, combo
// boxes their selected index (a drop-down list) or their text.
#include <QWidget>
#include <string>
#include <vector>

std::string GETCAMPOS(const std::vector<QWidget *> &controls);
// Sets the controls from serialized fields (each enabled edit is validated).
void GETCAMPOS(const std::vector<QWidget *> &controls, std::string &fields);
