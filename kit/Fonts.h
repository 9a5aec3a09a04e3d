#pragma once
// Fonts as the forms give them: a face name, a size in points at scale 100 and a weight
// (400 normal, 700 bold, 800 extra bold).
#include <QFont>
#include <string>

QFont makeFont(const std::string &name, int pointSize, int weight = 400);
// The shortcut-label font of the touch buttons and the keyboard: Arial Narrow 8, weight 800.
QFont shortcutFont();
