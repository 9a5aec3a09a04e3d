#include "kit/Fonts.h"

#include "kit/Application.h"

#include <QString>

#include <algorithm>

QFont makeFont(const std::string &name, int pointSize, int weight)
{
    QFont font(QString::fromStdString(name));
    // Face names that are missing on the machine fall back to a sans-serif of similar width.
    const bool narrow = name.find("Narrow") != std::string::npos;
    font.setStyleHint(narrow ? QFont::SansSerif : QFont::Helvetica);
    if (narrow)
        font.setStretch(QFont::SemiCondensed);
    font.setPointSizeF(pointSize * Application().nScale() / 100.0);
    font.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    return font;
}

QFont shortcutFont()
{
    return makeFont("Arial Narrow", 8, 800);
}
