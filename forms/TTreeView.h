#pragma once
// The program's tree: the selected item keeps a colour of its own (nClrInactive) while the
// tree does not have the focus, and a point of the tree can be asked which item and which
// part of it lies there (HitTestCode).
#include "kit/Colour.h"

#include <QTreeWidget>

class TTreeView : public QTreeWidget
{
public:
    // Answers of HitTestCode; "on the item" answers are single flags, the outside ones combine.
    enum HitFlags {
        htNOWHERE = 0x1,        // inside the tree, below the last item
        htONITEMICON = 0x2,
        htONITEMLABEL = 0x4,
        htONITEMINDENT = 0x8,   // the indentation left of the item
        htONITEMBUTTON = 0x10,  // the expand/collapse button of an item with children
        htONITEMRIGHT = 0x20,   // right of the item's text
        htABOVE = 0x100,
        htBELOW = 0x200,
        htTORIGHT = 0x400,
        htTOLEFT = 0x800,
    };

    explicit TTreeView(QWidget *parent);

    int nClrInactive() const { return m_inactiveColour; }
    void setInactiveColour(int colour);  // -1: the style's own

    // The part of the tree under the point (viewport coordinates); item gets the item on
    // that line, or nullptr.
    int HitTestCode(int x, int y, QTreeWidgetItem *&item) const;

protected:
    void initViewItemOption(QStyleOptionViewItem *option) const override;

private:
    int m_inactiveColour = rgbColour(224, 224, 224);
};
