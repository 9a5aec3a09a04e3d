/*
 * Lays tabs out left to right along the top, each as wide as its caption plus padding, and stacks
 * the pages in the area below, showing only the selected one. placePages recomputes every page's
 * geometry and visibility when a page is added, the selection changes or the folder resizes. Hover
 * and clicks are resolved through tabAt against the same tabRect used for painting, so hit areas
 * always match the drawn tabs.
 */
#include "kit/TTabsFolder.h"

#include "common/Ansi.h"
#include "kit/Application.h"
#include "kit/Colour.h"

#include <QMouseEvent>
#include <QPainter>

TTabsFolder::TTabsFolder(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
}

TTabsFolderPage *TTabsFolder::AddPage(const std::string &caption)
{
    // The folder is the page's Qt parent, so pages are deleted along with it.
    auto *page = new TTabsFolderPage(this);
    m_pages.push_back({toQt(caption), page});
    // The first page added becomes selected without raising OnChange.
    if (m_selected == 0)
        m_selected = 1;
    placePages();
    return page;
}

void TTabsFolder::setOption(int number)
{
    // Out-of-range numbers and the already selected page are ignored, so OnChange fires only on a
    // real change.
    if (number < 1 || number > int(m_pages.size()) || number == m_selected)
        return;
    m_selected = number;
    placePages();
    update();
    if (OnChange)
        OnChange(this, number);
}

QRect TTabsFolder::tabRect(int number) const
{
    int x = 0;
    const QFontMetrics metrics(font());
    for (int i = 1; i <= int(m_pages.size()); ++i) {
        // For example, an 80 px caption with padding 60 at scale 1 makes a tab 140 wide, and the
        // next tab starts at x=140.
        const int width = metrics.horizontalAdvance(m_pages[i - 1].caption) + scaled(nItemPadding);
        if (i == number)
            return QRect(x, 0, width, scaled(nTabSize));
        x += width;
    }
    // A number outside 1..pageCount gives an empty rectangle, which contains no point.
    return {};
}

int TTabsFolder::tabAt(const QPoint &point) const
{
    for (int i = 1; i <= int(m_pages.size()); ++i)
        if (tabRect(i).contains(point))
            return i;
    return 0;
}

void TTabsFolder::placePages()
{
    // The tab height is scaled but nFrame is in plain pixels. Pages sit inside the border under
    // the tab row.
    const QRect area(nFrame, scaled(nTabSize) + nFrame, width() - 2 * nFrame, height() - scaled(nTabSize) - 2 * nFrame);
    for (int i = 1; i <= int(m_pages.size()); ++i) {
        TTabsFolderPage *page = m_pages[i - 1].page;
        page->setGeometry(area);
        page->setVisible(i == m_selected);
    }
}

void TTabsFolder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int tabHeight = scaled(nTabSize);
    const QRect body(0, tabHeight, width(), height() - tabHeight);
    painter.fillRect(body, toQColor(nClrPane));
    if (nFrame > 0) {
        painter.setPen(QPen(toQColor(nClrBorder), nFrame));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(body.adjusted(0, 0, -1, -1));
    }
    painter.setFont(font());
    for (int i = 1; i <= int(m_pages.size()); ++i) {
        const QRect tab = tabRect(i);
        const int colour = i == m_selected ? nClrSelected : (i == m_hot ? nClrHot : nClrTab);
        // The selected tab reaches 1 px further down, over the body's top border, so it joins the
        // page. Each tab is 1 px narrower, leaving a seam between tabs.
        painter.fillRect(tab.adjusted(0, 0, -1, i == m_selected ? 1 : 0), toQColor(colour));
        painter.setPen(toQColor(nClrText));
        painter.drawText(tab, Qt::AlignCenter | Qt::TextSingleLine, m_pages[i - 1].caption);
    }
}

void TTabsFolder::resizeEvent(QResizeEvent *)
{
    placePages();
}

void TTabsFolder::mouseMoveEvent(QMouseEvent *event)
{
    const int hot = tabAt(event->position().toPoint());
    if (hot != m_hot) {
        m_hot = hot;
        update();
    }
}

void TTabsFolder::mousePressEvent(QMouseEvent *event)
{
    // Pressing, not releasing, selects a tab. A press outside the tabs does nothing.
    if (event->button() == Qt::LeftButton)
        if (const int tab = tabAt(event->position().toPoint()))
            setOption(tab);
}

void TTabsFolder::leaveEvent(QEvent *)
{
    m_hot = 0;
    update();
}
