#pragma once
// A column of the grid: where its values come from (a cell of an array row, a field
// of a table or dataset, or a callback), how they are shown and whether they can be
// edited. The editors of a column belong to the widget side of the grid.
#include "common/Value.h"

#include <functional>
#include <string>

class GridModel;
struct CellDrawing;  // the widget side's drawing values of a cell

class XEditBrwCol
{
public:
    explicit XEditBrwCol(GridModel *grid = nullptr);
    virtual ~XEditBrwCol();
    XEditBrwCol(const XEditBrwCol &) = delete;
    XEditBrwCol &operator=(const XEditBrwCol &) = delete;

    static constexpr int taLEFT = 0, taCENTER = 6, taRIGHT = 2;
    static constexpr int vaTOP = 0, vaCENTER = 1, vaBOTTOM = 2;
    static constexpr int bsNONE = 0, bsASCENDING = 1, bsDESCENDING = -1;

    GridModel *oGrid = nullptr;

    int nArrayCol = 0;           // 0: the cell at the column's number; negative: no cell
    Value cField = "";           // field name, or a callback computing the value
    std::string cPicture;
    Value cTitle = "";           // a text, or a list of texts (one per header line)
    Value cFooter;               // a text, a list of texts (one per footer line) or a value
    int nWidth = 60;
    int nMinWidth = 0;
    int nMaxWidth = 0;           // 0: no limit
    int nAlignment = taLEFT;
    int nVAlignment = vaCENTER;
    int nClrText = 0;            // the window-text colour
    int nClrPane = -1;           // -1: the grid's
    bool lImage = false;
    bool lAllowSizing = true;
    bool lAllowClick = true;
    bool lFilter = true;
    Value lEditable = true;      // true, false, or none: shown disabled and still stored
    bool lReadonly = false;
    bool lVisible = true;
    bool lMemo = false;
    int nMemoLines = 6;
    Value uDefaultValue;
    int nSort = bsNONE;
    // Owner-draw event of the column's cells; false: the handler drew the cell.
    std::function<Value(XEditBrwCol &, CellDrawing &)> OnDrawCell;

    // Number of header lines the title takes (a list title: its length, at most 8).
    int TitleLines() const;
    // The title's text on the last header line.
    std::string LastTitleLine() const;

    virtual void SetTitle(const Value &title);
    virtual void SetWidth(int width);
    virtual void SetFilter(bool on);
    virtual void SetReadonly(bool on);
    virtual void SetVisible(bool on);
    void SetDefaultValue(const Value &value) { uDefaultValue = value; }

    bool isEditable() const { return !lEditable.isLogical() || lEditable.logical(); }
    // The array cell this column reads (1-based); 0 when it has none.
    int arrayCell(int columnNumber) const { return nArrayCol == 0 ? columnNumber : (nArrayCol > 0 ? nArrayCol : 0); }
};
