#pragma once
// An image list: named pictures of one size.
#include <QPixmap>
#include <string>
#include <utility>
#include <vector>

class TImageList
{
public:
    TImageList(int width, int height) : nWidth(width), nHeight(height) {}

    int nWidth;
    int nHeight;
    std::vector<std::pair<std::string, QPixmap>> aBitmaps;

    void Add(const std::string &name, const QPixmap &pixmap) { aBitmaps.emplace_back(name, pixmap); }
    // Position (from 1) of the first picture of that name, ignoring case; 0 when none.
    int SearchImage(const std::string &name) const;
    // Empties the list, keeping its size.
    void SetOpaque() { aBitmaps.clear(); }
};
