#pragma once
// The program's list box: optional owner-drawn items of a fixed height, drawn as plain
// text on the highlight or window colour with a focus rectangle.
#include <QListWidget>
#include <string>

class TListBox : public QListWidget
{
public:
    explicit TListBox(QWidget *parent);

    bool lOwnerDraw() const { return m_ownerDraw; }
    void SetOwnerDraw(bool on);
    int nItemHeight = 18;

    void AddItem(const std::string &text);

private:
    bool m_ownerDraw = false;
};
