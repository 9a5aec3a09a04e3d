#pragma once
// The card list: one card per row of aData, stacked downwards and scrolled vertically.
// Each card shows items, each a column of the row in its own rectangle of the card. Before
// an item is drawn the paint event may change the shown text and its text and background
// colours. The current card is drawn in the active colour, the card under the pointer in
// the hot colour. Rows and items are numbered from 1; nIndex 0 means no current card.
#include "common/Value.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QRect>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct CardItem
{
    int nColumn = 1;      // column of the row, from 1
    QRect bounds;         // design units within the card; width or height 0 = to the card's edge
    int nAlignment = 4;   // TextAlign; vertically centred left by default
    std::optional<QFont> font;
    bool lVisible = true;
};

class TCardList : public QAbstractScrollArea
{
public:
    explicit TCardList(QWidget *parent);

    Rows aData;
    void setData(Rows rows);
    int nIndex() const { return m_index; }
    // Makes the row current (clamped to the rows; 0 for none), scrolls it into view and
    // raises OnCardChange when it changed.
    void setIndex(int row);

    // Items, in design units; answers the item's number.
    int AddItem(int column, int left, int top, int width, int height, int alignment = 4);
    CardItem &item(int number) { return m_items.at(number - 1); }
    int itemCount() const { return int(m_items.size()); }
    void setItemVisible(int number, bool visible);

    int nCardHeight() const { return m_cardHeight; }
    void setCardHeight(int units);
    // Gap between cards and around them, in design units.
    void setCardMargin(int units);
    int nScrollStep() const { return m_scrollStep; }
    void setScrollStep(int units);

    int nClrPane = 0xFFFFFF;   // card background
    int nClrHot = -1;          // card under the pointer; -1 = the background
    int nClrActive = -1;       // current card; -1 = the background
    int nClrText = 0;
    int nClrBack = -1;         // list background between cards; -1 = transparent

    // The row whose card lies under a point of the list (0 when none).
    int CardAt(const QPoint &point) const;
    // The card rectangle of a row in viewport coordinates.
    QRect cardRect(int row) const;
    void Refresh();

    std::function<bool(TCardList *, int item, std::string &value, int &textColour, int &paneColour, int row)>
        OnCardPaint;
    std::function<void(TCardList *, int row)> OnCardClick;
    std::function<void(TCardList *, int row)> OnCardChange;
    std::function<void(TCardList *, const QPoint &point)> OnContextMenu;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void updateScrollBar();
    QRect itemRect(const CardItem &item, const QRect &card) const;

    std::vector<CardItem> m_items;
    int m_index = 0;
    int m_hot = 0;
    int m_cardHeight = 60;
    int m_cardMargin = 4;
    int m_scrollStep = 24;
    QPoint m_pressPoint;
    int m_pressScroll = 0;
    bool m_dragging = false;
    bool m_pressed = false;
};
