/*
 * Places the grid model on a QWidget and links the two. The model's settings flow out to the
 * widget through the hooks scrollBarsChanged, Refresh and imagesChanged. Scroll-bar actions, the
 * mouse wheel and resizes flow back in as VScroll, HScroll, MouseWheel and Size. Create must be
 * called before the window is live: before that, resizes do not run Size and imagesChanged does
 * nothing. The grid owns its editor widgets and its input handler, and owns the image list only
 * when it was given with owned set; the destructor frees them in a fixed order.
 */
#include "grid/XEditBrowse.h"

#include "common/Ansi.h"
#include "common/ApplicationInfo.h"
#include "common/Scaling.h"
#include "forms/NamedPictures.h"
#include "forms/TImageList.h"
#include "grid/GridEditorWidgets.h"
#include "grid/GridInput.h"
#include "grid/TEditBrowse.h"
#include "grid/core/OptionButtonStates.h"
#include "kit/Colour.h"
#include "kit/Pictures.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

namespace {

QRect toQRect(const GridRect &r)
{
    // GridRect has no QRect constructor of its own, so it is rebuilt from its left, top, width and
    // height.
    return QRect(r.left, r.top, r.width(), r.height());
}

QPixmap greyed(const QPixmap &source)
{
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const int grey = qGray(pixel);
            // The grey value replaces all three colour channels, and the alpha is kept.
            image.setPixel(x, y, qRgba(grey, grey, grey, qAlpha(pixel)));
        }
    }
    return QPixmap::fromImage(image);
}

void applyBar(QScrollBar *bar, const ScrollBarState &state)
{
    // Blocking the bar's signals means that setting the model's values does not send actions back
    // into the model.
    const QSignalBlocker block(bar);
    // A Qt range does not include the page, so the maximum shrinks by page minus 1. For example, a
    // model range of 0 to 99 with a page of 10 gives a Qt range of 0 to 90. A page of 0 is treated
    // as 1.
    const int last = std::max(state.range.minimum, state.range.maximum - std::max(state.range.page, 1) + 1);
    bar->setRange(state.range.minimum, last);
    bar->setPageStep(std::max(state.range.page, 1));
    bar->setSingleStep(1);
    bar->setSliderPosition(state.position);
    bar->setValue(state.position);
    bar->setEnabled(state.enabled);
}

ScrollCode codeOf(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return ScrollCode::LineUp;
    case QAbstractSlider::SliderSingleStepAdd:
        return ScrollCode::LineDown;
    case QAbstractSlider::SliderPageStepSub:
        return ScrollCode::PageUp;
    case QAbstractSlider::SliderPageStepAdd:
        return ScrollCode::PageDown;
    case QAbstractSlider::SliderMove:
        return ScrollCode::ThumbTrack;
    case QAbstractSlider::SliderToMinimum:
        return ScrollCode::Top;
    case QAbstractSlider::SliderToMaximum:
        return ScrollCode::Bottom;
    default:
        // Every other action, including SliderNoAction, maps to EndScroll.
        return ScrollCode::EndScroll;
    }
}

}  // namespace

XEditBrowse::XEditBrowse(QWidget *parent) : QWidget(parent)
{
    nClrPaneHeader = systemColour(SystemColour::ButtonFace);
    nClrPaneHeaderHot = systemColour(SystemColour::ButtonShadow);
    nClrPane = systemColour(SystemColour::Window);
    nClrText = systemColour(SystemColour::WindowText);
    nClrSelText = systemColour(SystemColour::WindowText);
    nClrSelFocusText = systemColour(SystemColour::WindowText);
    nClrSelFocusPane = systemColour(SystemColour::Highlight);
    // The inactive caption colour is not in Qt's palette: the highlight's light tint.
    nClrSelPane = fromQColor(toQColor(nClrSelFocusPane).lighter(170));

    setAttribute(Qt::WA_OpaquePaintEvent);  // the background is never erased separately
    setFocusPolicy(lTabStop ? Qt::StrongFocus : Qt::ClickFocus);
    setMouseTracking(true);
    // The bars stay hidden until the model shows them through scrollBarsChanged and layoutBars.
    m_vBar = new QScrollBar(Qt::Vertical, this);
    m_hBar = new QScrollBar(Qt::Horizontal, this);
    m_vBar->hide();
    m_hBar->hide();
    QObject::connect(m_vBar, &QAbstractSlider::actionTriggered, this, [this](int action) { verticalAction(action); });
    QObject::connect(m_hBar, &QAbstractSlider::actionTriggered, this, [this](int action) { horizontalAction(action); });
    resize(nWidth, nHeight);
    // The editor widgets and the input are made after the resize, once the grid has its starting
    // size.
    m_editorWidgets = std::make_unique<GridEditorWidgets>(*this);
    SetEditorHost(m_editorWidgets.get());
    m_input = new GridInput(*this);
}

XEditBrowse::~XEditBrowse()
{
    // The editors and the input go while the model they report to still exists.
    delete m_input;
    // Each column's editors are removed while the columns still exist.
    for (const auto &column : aColumns)
        m_editorWidgets->columnRemoved(*column);
    SetEditorHost(nullptr);
    m_editorWidgets.reset();
    // Only a list the grid owns is deleted; a list given from outside stays with its giver.
    if (m_ownsImageList)
        delete oImageList;
}

void XEditBrowse::SetFontHeader(const QFont &headerFontGiven)
{
    // A header font equal to the grid's font is not stored, so headerFont follows later changes to
    // the grid's font.
    if (headerFontGiven == font())
        oFontHeader.reset();
    else
        oFontHeader = std::make_unique<QFont>(headerFontGiven);
    update();
}

void XEditBrowse::SetImageList(TImageList *list, bool owned)
{
    // Handing in the list that is already set does not delete it.
    if (m_ownsImageList && oImageList != list)
        delete oImageList;
    oImageList = list;
    m_ownsImageList = owned;
    update();
}

void XEditBrowse::SetOptionBitmap(const Value &pictures)
{
    // An empty picture value leaves the grid with no option bitmap.
    oOptionBitmap.reset();
    const auto states = optionButtonStates(pictures);
    if (!states.empty()) {
        oOptionBitmap = std::make_unique<TImageList>(16, 16);
        for (const OptionButtonImage &state : states) {
            const std::string name = state.picture.text();
            const QPixmap pixmap = picture(name);
            // A state marked greyed gets a grey copy of its picture.
            oOptionBitmap->Add(name, state.greyed ? greyed(pixmap) : pixmap);
        }
    }
    update();
}

void XEditBrowse::Create()
{
    // m_created is set first; otherwise imagesChanged would return without building the list.
    m_created = true;
    imagesChanged();
    // The model receives its client size before Reload, which lays out the rows.
    syncClientSize();
    Reload();
}

// The pictures added with AddImage fill the image list the grid keeps for itself.
void XEditBrowse::imagesChanged()
{
    // When a list was given from outside, the grid never replaces it with one of its own.
    if (!m_created || (oImageList && !m_ownsImageList))
        return;
    // With pictures removed, an owned list is replaced by an empty one; with no pictures and no
    // list, nothing happens.
    if (aBitmaps.empty() && !oImageList)
        return;
    auto *list = new TImageList(16, 16);
    for (const Value &name : aBitmaps)
        list->Add(name.text(), picture(name.text()));
    SetImageList(list, true);
}

void XEditBrowse::AutoFit(int column, bool titles)
{
    const QFontMetrics metrics(font());
    // The model measures each text's width with this font.
    GridModel::AutoFit(column, titles, [&metrics](const std::string &text) { return metrics.horizontalAdvance(toQt(text)); });
}

void XEditBrowse::Scale()
{
    Scale(applicationInfo().scale);
}

void XEditBrowse::Scale(int percent)
{
    GridModel::Scale(percent);
    // The widget's size is scaled as well; for example, a width of 400 at 125 percent becomes 500.
    resize(MulDiv(width(), percent, 100), MulDiv(height(), percent, 100));
}

GridBands XEditBrowse::bands() const
{
    BandSizes sizes;
    sizes.width = width();
    sizes.height = height();
    sizes.borderStyle = nBorderStyle;
    sizes.headerHeight = nHeaderHeight;
    sizes.footerHeight = nFooterHeight;
    sizes.vBarShown = vBar.shown;
    sizes.hBarShown = hBar.shown;
    // The bar thickness comes from the current style, so the bands match the bars Qt draws.
    sizes.barExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return gridBands(sizes);
}

QRect XEditBrowse::clientRect() const
{
    return toQRect(bands().client);
}

void XEditBrowse::layoutBars()
{
    const GridBands b = bands();
    m_vBar->setGeometry(toQRect(b.vBar));
    m_vBar->setVisible(vBar.shown);
    m_hBar->setGeometry(toQRect(b.hBar));
    m_hBar->setVisible(hBar.shown);
}

void XEditBrowse::syncClientSize()
{
    // These copies are the sizes the model uses to fit rows and columns.
    nWidth = width();
    nHeight = height();
    const QRect client = clientRect();
    nClientWidth = client.width();
    nClientHeight = client.height();
}

void XEditBrowse::scrollBarsChanged(bool redraw)
{
    applyBar(m_vBar, vBar);
    applyBar(m_hBar, hBar);
    // This is compared before layoutBars, which changes the bars' visibility.
    const bool shownChanged = m_vBar->isVisibleTo(this) != vBar.shown || m_hBar->isVisibleTo(this) != hBar.shown;
    layoutBars();
    // A bar that appears or goes changes the client area: the model fits the rows again.
    if (shownChanged && !m_layingOut) {
        // AdjustBars can call back into scrollBarsChanged; m_layingOut stops that nested call from
        // adjusting again.
        m_layingOut = true;
        syncClientSize();
        AdjustBars(redraw);
        m_layingOut = false;
    }
    if (redraw)
        update();
}

void XEditBrowse::Refresh(bool all)
{
    const QRect client = clientRect();
    if (all) {
        update(client);
        return;
    }
    // The filter bar takes the first line of the client area. For example, with FnRow 12,
    // nFirstRow 10 and the filter bar on, line is 3, and the repaint starts 3 row heights below
    // the client's top.
    const long line = (FnRow - nFirstRow) + (lFilterBar ? 1 : 0);
    update(QRect(client.left(), client.top() + int(line) * nRowHeight, client.width(),
                 nRowHeight * std::max(nSelectionHeight, 1)));
}

void XEditBrowse::beep()
{
    QApplication::beep();
}

void XEditBrowse::columnAdded(XEditBrwCol &column)
{
    m_editorWidgets->columnAdded(column);
}

void XEditBrowse::columnRemoved(XEditBrwCol &column)
{
    m_editorWidgets->columnRemoved(column);
}

bool XEditBrowse::columnAutoFits(const XEditBrwCol &column) const
{
    const auto *own = dynamic_cast<const TEditBrwCol *>(&column);
    // A column that is not a TEditBrwCol always auto-fits.
    return !own || own->lAutoFit;
}

std::shared_ptr<XEditBrwCol> XEditBrowse::newColumn()
{
    return std::make_shared<TEditBrwCol>(this);
}

std::string XEditBrowse::resolvePicture(const std::string &pictureText) const
{
    return GETPICTURE(pictureText);
}

void XEditBrowse::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutBars();
    syncClientSize();
    // Before Create, only the client size is recorded, and the model does not re-fit.
    if (m_created)
        Size();
}

void XEditBrowse::wheelEvent(QWheelEvent *event)
{
    // Holding Ctrl, or the middle button, scrolls by pages.
    const bool pageWise = (event->modifiers() & Qt::ControlModifier) || (event->buttons() & Qt::MiddleButton);
    // A vertical delta is used first; a horizontal-only wheel uses its x delta.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    MouseWheel(delta, pageWise);
    event->accept();
}

void XEditBrowse::verticalAction(int action)
{
    VScroll(codeOf(action), m_vBar->sliderPosition());
    // The model may clamp the position, so the slider is set back to where the model ended up.
    m_vBar->setSliderPosition(vBar.position);
}

void XEditBrowse::horizontalAction(int action)
{
    HScroll(codeOf(action), m_hBar->sliderPosition());
    // Same as for the vertical bar: the slider returns to the model's horizontal position.
    m_hBar->setSliderPosition(hBar.position);
}
