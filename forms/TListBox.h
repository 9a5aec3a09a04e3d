#pragma once
// The program's list box: optional owner-drawn items of a fixed height, drawn as plain
// text on the highlight or window colour with a focus rectangle (or as OnDrawItem says).
#include <QListWidget>
#include <functional>
#include <string>

class TListBox : public QListWidget
{
public:
    explicit TListBox(QWidget *parent);

    bool lOwnerDraw() const { return m_ownerDraw; }
    void SetOwnerDraw(bool on);
    int nItemHeight = 18;

    // Owner draw: before an item is drawn (rows from 1) the handler may change its text and
    // colours; false means the handler drew the item itself.
    std::function<bool(TListBox *, int row, std::string &text, int &textColour, int &paneColour)> OnDrawItem;

    void AddItem(const std::string &text);

private:
    bool m_ownerDraw = false;
};
