#pragma once
// The tab folder: a row of tabs along the top and one page (a container) per tab, with
// the folder's colours for the background, the tabs, the selected and hot tab, the border
// and the tab texts. Pages are numbered from 1.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class TTabsFolderPage : public QWidget
{
public:
    explicit TTabsFolderPage(QWidget *parent) : QWidget(parent) {}
};

class TTabsFolder : public QWidget
{
public:
    explicit TTabsFolder(QWidget *parent);

    TTabsFolderPage *AddPage(const std::string &caption);
    TTabsFolderPage *page(int number) const { return m_pages.at(number - 1).page; }
    int pageCount() const { return int(m_pages.size()); }
    int nOption() const { return m_selected; }
    void setOption(int number);

    int nClrPane = 0xA69875;      // RGB(117,152,166)
    int nClrTab = 0xC2B9A0;       // RGB(160,185,194)
    int nClrSelected = 0xA69875;
    int nClrHot = 0xD3CDBC;       // RGB(188,205,211)
    int nClrBorder = 0xA69875;
    int nClrText = 0xFFFFFF;
    int nTabSize = 60;            // tab height, design units
    int nItemPadding = 60;        // horizontal padding of a tab's text, design units
    int nFrame = 1;               // border width in pixels

    // The rectangle of a tab (from 1) in the folder's coordinates.
    QRect tabRect(int number) const;
    std::function<void(TTabsFolder *, int page)> OnChange;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Page
    {
        QString caption;
        TTabsFolderPage *page;
    };
    void placePages();
    int tabAt(const QPoint &point) const;

    std::vector<Page> m_pages;
    int m_selected = 0;
    int m_hot = 0;
};
