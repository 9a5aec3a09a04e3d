/*
 * Builds the message box for refused scans on top of TMetroMsg: only its OK button is kept, and a
 * word-wrapping, finger-draggable list sits under the heading. tell stores the text, sets the
 * heading and fills the list with one item per row, colouring the rows that state a cause. tell
 * lays the box out again only after Show has placed it once. Show narrows the box to the monitor
 * if needed, sets m_placed, lays the box out and then shows it. layOut measures the heading and
 * every row at the current width, sizes the list between two rows and the room the monitor leaves,
 * and then resizes the box about its old centre.
 */
#include "scanner/keys/RefusalBox.h"

#include "common/Ansi.h"
#include "kit/Application.h"
#include "kit/Fonts.h"
#include "kit/Layout.h"
#include "kit/TButtonEx.h"
#include "kit/TLabel.h"
#include "kit/TBevel.h"
#include "touch/Monitor.h"
#include "touch/TouchGeometry.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QScrollBar>
#include <QScroller>

#include <algorithm>

namespace {
// Design units, as the plain box's.
constexpr int textLeft = 24, textTop = 4, sideMargins = 50, buttonHeight = 50, belowButton = 22;
// fewestRowsShown keeps the list at least as tall as its first two rows, even when the monitor
// leaves less room.
constexpr int gapAboveButton = 10, listPadding = 6, fewestRowsShown = 2;
const QColor causeColour(255, 230, 140);
// A code longer than this is cut, with a mark, and a long run without blanks may break
// anywhere: a code read from a damaged label (or many codes read as one) stays inside the box.
constexpr int longestShownCode = 120, longestUnbrokenRun = 24;

// Example: a 130-character code is cut to its first 120 characters plus the mark. A run of 30
// characters with no blanks gets an invisible break before its 25th character, and then every 24
// characters after that.
QString shownRow(const std::string &text)
{
    QString shown = toQt(text);
    if (shown.size() > longestShownCode)
        shown = shown.left(longestShownCode) + QChar(0x2026);
    QString broken;
    int run = 0;
    for (const QChar c : shown) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > longestUnbrokenRun) {
            broken += QChar(0x200B);  // a place to wrap that shows nothing
            run = 1;
        }
        broken += c;
    }
    return broken;
}
}  // namespace

RefusalBox::RefusalBox(QWidget *parentForm) : TMetroMsg(parentForm)
{
    lKeptOnTop = true;
    // Only the OK button answers this box.
    oBtnCancel->hide();
    oCodigos = new QListWidget(oBevel1);
    oCodigos->setObjectName("oCodigos");
    oCodigos->setFocusPolicy(Qt::NoFocus);
    oCodigos->setSelectionMode(QAbstractItemView::NoSelection);
    oCodigos->setWordWrap(true);
    // Scrolling per pixel lets a finger drag move smoothly, and horizontal scrolling is off
    // because shownRow makes every row breakable.
    oCodigos->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    oCodigos->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    oCodigos->setFont(makeFont("Arial", 16, 700));
    oCodigos->setStyleSheet(QStringLiteral("QListWidget { background: rgb(38, 60, 65); color: white; border: 0; }"
                                           "QScrollBar:vertical { width: %1px; }")
                                .arg(scaled(28)));
    // A finger drags the list.
    QScroller::grabGesture(oCodigos->viewport(), QScroller::LeftMouseButtonGesture);
}

void RefusalBox::tell(const RefusalNoticeText &text)
{
    // Kept so that told() returns exactly what the box was last given.
    m_told = text;
    oTexto->setCaption(text.heading);
    oCodigos->clear();
    for (const RefusalNoticeText::Row &row : text.rows) {
        auto *item = new QListWidgetItem(shownRow(row.text), oCodigos);
        if (row.cause)
            item->setForeground(causeColour);
    }
    // Before the first Show the box has no settled size; Show lays it out itself.
    if (m_placed)
        layOut();
    // The newest row is the last one, so the list opens at the bottom.
    oCodigos->scrollToBottom();
}

bool RefusalBox::Show(int mode)
{
    createAndInitialize();
    const QRect available = monitorClientRect(this);
    if (width() > available.width())
        resize(narrowedBoxWidth(width(), available.width()), height());
    // Set before layOut so that every later tell resizes the box to its new text.
    m_placed = true;
    layOut();
    return TMetroForm::Show(mode);
}

// The heading whole, then the list as tall as its rows up to what the monitor leaves, then
// the button.
void RefusalBox::layOut()
{
    // The layout works in design units; scaled and descaled convert to and from pixels.
    const int boxWidth = descaled(width());
    const int textWidth = boxWidth - sideMargins;
    const int headingHeight = descaled(oTexto->heightForWidth(scaled(textWidth))) + 12;
    const QFontMetrics metrics(oCodigos->font());
    // The scrollbar's width and the padding are taken off, so the wrapped rows fit whether or not
    // the bar is showing.
    const int rowWidth = scaled(textWidth) - oCodigos->verticalScrollBar()->sizeHint().width() - scaled(listPadding);
    int rowsHeight = 0, fewRowsHeight = 0;
    for (int i = 0; i < oCodigos->count(); ++i) {
        QListWidgetItem *item = oCodigos->item(i);
        const QRect needed =
            metrics.boundingRect(QRect(0, 0, std::max(rowWidth, 1), 100000), Qt::TextWordWrap, item->text());
        const int height = needed.height() + scaled(listPadding);
        item->setSizeHint(QSize(rowWidth, height));
        rowsHeight += height;
        if (i < fewestRowsShown)
            fewRowsHeight += height;
    }
    const int fixed = textTop + headingHeight + gapAboveButton + buttonHeight + belowButton;
    const int room = descaled(monitorClientRect(this).height()) - fixed;
    // A send's outcome with no code refused is its heading alone.
    const bool listed = oCodigos->count() > 0;
    oCodigos->setVisible(listed);
    // Example: with rows of 300, room of 200 and two rows of 80, the list is min(306, 200) = 200.
    // With room of 50 it is max(50, 86) = 86, so the box may grow past the monitor to keep two
    // rows showing.
    const int listHeight =
        listed ? std::max(std::min(descaled(rowsHeight) + listPadding, room), descaled(fewRowsHeight) + listPadding)
               : 0;
    const int boxHeight = fixed + listHeight;
    // The centre is taken before the resize, so the box grows about where it was.
    const QPoint centre = geometry().center();
    resize(width(), scaled(boxHeight));
    setBounds(oBevel1, 0, 0, boxWidth, boxHeight);
    setBounds(oTexto, textLeft, textTop, textWidth, headingHeight);
    setBounds(oCodigos, textLeft, textTop + headingHeight, textWidth, listHeight);
    const int buttonTop = textTop + headingHeight + listHeight + gapAboveButton;
    setBounds(oBtnOk, centredLeft(boxWidth, descaled(oBtnOk->width())), buttonTop, descaled(oBtnOk->width()),
              buttonHeight);
    // The top is kept at or below the monitor's top, so the heading stays on screen.
    if (isVisible())
        move(centre.x() - width() / 2, std::max(monitorClientRect(this).top(), centre.y() - height() / 2));
}
