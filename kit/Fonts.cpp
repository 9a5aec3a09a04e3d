#include "kit/Fonts.h"

#include "kit/Application.h"

#include <QString>

QFont makeFont(const std::string &name, int pointSize, int weight)
{
    QFont font(QString::fromStdString(name));
    // Face names that are missing on the machine fall back to a sans-serif of similar width.
    font.setStyleHint(name.find("Narrow") != std::string::npos ? QFont::SansSerif : QFont::Helvetica);
    if (name.find("Narrow") != std::string::npos)
        font.setStretch(QFont::SemiCondensed);
    font.setPointSizeF(pointSize * Application().nScale() / 100.0);
    font.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    return font;
}

QFont shortcutFont()
{
    return makeFont("Arial Narrow", 8, 800);
}
