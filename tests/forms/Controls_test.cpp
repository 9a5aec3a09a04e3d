/*
 * Checks the look and behaviour of several controls. It covers the focus and required colours of
 * TMaskEdit, TTreeView hit-test codes and its selection colour without focus, and menu and
 * menu-bar entries drawn in their own colour. It also covers debugPrint output, the application's
 * decimal separator, toolbar button width limits at 125% scale, and a print preview's page count.
 * Colour checks grab a widget into an image and read its pixels. Focus checks need an active
 * window, so those tests show one and wait for it first.
 */
#include "common/AnsiLiteral.h"
#include "common/DebugLog.h"
#include "common/Transform.h"
#include "forms/TApplication.h"
#include "forms/TMaskEdit.h"
#include "forms/TMenuItem.h"
#include "forms/TPreviewControl.h"
#include "forms/TToolBar.h"
#include "forms/TTreeView.h"
#include "kit/Application.h"
#include "kit/Colour.h"
#include "kit/DebugPrint.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QColor pane(const QLineEdit &edit)
{
    // The colour the tests compare is the edit's Base palette colour, its background pane.
    return edit.palette().color(QPalette::Base);
}

// Two edits in an active window, so the focus can move between them.
struct EditWindow
{
    EditWindow()
    {
        edit = new TMaskEdit(&window);
        other = new TMaskEdit(&window);
        // The second edit gets no focus colour, so its pane, read after it takes the focus, is the
        // normal colour the tests compare against.
        other->nClrFocus = noColour;
        other->move(0, 40);
        window.show();
        QApplication::setActiveWindow(&window);
        other->setFocus();
        normal = pane(*other);
    }
    void enter() { edit->setFocus(Qt::TabFocusReason); }
    void leave() { other->setFocus(Qt::TabFocusReason); }

    QWidget window;
    TMaskEdit *edit;
    TMaskEdit *other;
    QColor normal;
};

// Yellow for the focused pane, pink for a required field left empty, and grey for read-only.
const QColor yellow(255, 255, 192), pink(255, 200, 200), readOnlyGrey(248, 248, 248);

}  // namespace

TEST(MaskEdit, FocusColourThenRequiredColour)
{
    EditWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    TMaskEdit &edit = *w.edit;

    w.enter();
    EXPECT_EQ(pane(edit), yellow);
    w.leave();
    EXPECT_EQ(pane(edit), w.normal);

    // A required field: pink once left empty, yellow again while it has the focus.
    edit.setRequired(true);
    // Marking an empty field as required turns it pink at once, without any focus change.
    EXPECT_EQ(pane(edit), pink);
    w.enter();
    EXPECT_EQ(pane(edit), yellow);
    edit.SetValue(std::string());  // checked while focused: the colour waits for the exit
    EXPECT_EQ(pane(edit), yellow);
    w.leave();
    EXPECT_EQ(pane(edit), pink);
    w.enter();
    QTest::keyClicks(&edit, "Ana");
    w.leave();
    EXPECT_EQ(pane(edit), w.normal);

    // A read-only field keeps its colours and is never pink.
    edit.SetValue(std::string());
    edit.SetReadOnly(true);
    EXPECT_TRUE(edit.lReadOnly());
    EXPECT_EQ(pane(edit), readOnlyGrey);
    w.enter();
    EXPECT_EQ(pane(edit), readOnlyGrey);
    w.leave();
    EXPECT_EQ(pane(edit), readOnlyGrey);
    edit.SetReadOnly(false);
    // Made editable again while still empty and required, the field goes back to pink.
    EXPECT_EQ(pane(edit), pink);

    // Without a focus colour the pane does not change on entry.
    edit.nClrFocus = noColour;
    w.enter();
    EXPECT_EQ(pane(edit), pink);
}

TEST(TreeView, HitTestCodeNamesThePartUnderThePoint)
{
    TTreeView tree(nullptr);
    tree.setHeaderHidden(true);
    tree.resize(300, 200);
    auto *parent = new QTreeWidgetItem(&tree, QStringList{"Almacenes"});
    auto *child = new QTreeWidgetItem(parent, QStringList{"Central"});
    QPixmap icon(16, 16);
    icon.fill(Qt::red);
    child->setIcon(0, QIcon(icon));
    auto *leaf = new QTreeWidgetItem(&tree, QStringList{"Tiendas"});
    tree.expandAll();
    tree.show();
    QApplication::processEvents();

    const QRect parentCell = tree.visualRect(tree.indexFromItem(parent));
    const QRect childCell = tree.visualRect(tree.indexFromItem(child));
    const QRect leafCell = tree.visualRect(tree.indexFromItem(leaf));
    const int parentMiddle = parentCell.center().y(), childMiddle = childCell.center().y();
    const int viewportHeight = tree.viewport()->height();
    struct Case
    {
        int x, y, flags;
        QTreeWidgetItem *item;
    } cases[] = {
        {parentCell.left() + 6, parentMiddle, TTreeView::htONITEMLABEL, parent},
        {parentCell.left() - 4, parentMiddle, TTreeView::htONITEMBUTTON, parent},
        {leafCell.left() - 4, leafCell.center().y(), TTreeView::htONITEMINDENT, leaf},
        {250, parentMiddle, TTreeView::htONITEMRIGHT, parent},
        {childCell.left() - tree.indentation() - 4, childMiddle, TTreeView::htONITEMINDENT, child},
        {childCell.left() - 4, childMiddle, TTreeView::htONITEMINDENT, child},  // no children, no button
        {childCell.left() + 8, childMiddle, TTreeView::htONITEMICON, child},
        {childCell.left() + 40, childMiddle, TTreeView::htONITEMLABEL, child},
        {20, viewportHeight - 2, TTreeView::htNOWHERE, nullptr},
        {20, -3, TTreeView::htABOVE, nullptr},
        {20, viewportHeight + 3, TTreeView::htBELOW, nullptr},
        {-3, -3, TTreeView::htABOVE | TTreeView::htTOLEFT, nullptr},
        {tree.viewport()->width() + 3, parentMiddle, TTreeView::htTORIGHT, nullptr},
    };
    for (const Case &c : cases) {
        // Starts as a non-null value, so the rows that expect nullptr prove HitTestCode writes the
        // item pointer even when no item is hit.
        QTreeWidgetItem *found = reinterpret_cast<QTreeWidgetItem *>(1);
        EXPECT_EQ(tree.HitTestCode(c.x, c.y, found), c.flags) << c.x << "," << c.y;
        EXPECT_EQ(found, c.item) << c.x << "," << c.y;
    }
}

TEST(TreeView, SelectionColourWithoutTheFocus)
{
    QWidget window;
    auto *tree = new TTreeView(&window);
    auto *edit = new QLineEdit(&window);
    tree->setHeaderHidden(true);
    tree->setGeometry(0, 0, 200, 120);
    edit->setGeometry(0, 130, 200, 20);
    auto *item = new QTreeWidgetItem(tree, QStringList{"Central"});
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    tree->setCurrentItem(item);
    // A point 60 pixels right of the row's centre, inside the selected row.
    const QPoint inside = tree->visualRect(tree->indexFromItem(item)).center() + QPoint(60, 0);

    edit->setFocus();
    QApplication::processEvents();
    // Without the focus, the selected row shows as grey 224.
    EXPECT_EQ(tree->viewport()->grab().toImage().pixelColor(inside), QColor(224, 224, 224));

    tree->setFocus();
    QApplication::processEvents();
    // The style's own selection (it may shade the highlight colour a little).
    const QColor focused = tree->viewport()->grab().toImage().pixelColor(inside);
    const QColor highlight = tree->palette().color(QPalette::Highlight);
    // The sum of the absolute red, green and blue differences may be at most 12. For example,
    // (0,120,215) against (4,124,219) sums to 12.
    EXPECT_LE(std::abs(focused.red() - highlight.red()) + std::abs(focused.green() - highlight.green()) +
                  std::abs(focused.blue() - highlight.blue()),
              12)
        << focused.name().toStdString() << " against " << highlight.name().toStdString();

    edit->setFocus();
    // Once an inactive colour is set, the unfocused selection is drawn in it.
    tree->setInactiveColour(rgbColour(200, 230, 255));
    EXPECT_EQ(tree->viewport()->grab().toImage().pixelColor(inside), QColor(200, 230, 255));
}

TEST(MenuItem, OwnColourOnlyWhenNeitherSelectedNorDisabled)
{
    TMenu menu;
    TMenuItem *plain = menu.AddItem("Abrir");
    TMenuItem *red = menu.AddItem("Borrar\tSupr", rgbColour(220, 0, 0));
    TMenuItem *disabled = menu.AddItem("Anular", rgbColour(220, 0, 0));
    disabled->setEnabled(false);
    TMenuItem *selected = menu.AddItem("Copiar", rgbColour(220, 0, 0));
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    menu.setActiveAction(selected);
    QApplication::processEvents();
    const QImage image = menu.grab().toImage();

    // The count of reddish pixels in an entry's rectangle.
    auto redPixels = [&](QAction *action) {
        const QRect area = menu.actionGeometry(action);
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() > 150 && c.green() < 90 && c.blue() < 90;
            }
        return count;
    };
    EXPECT_EQ(redPixels(plain), 0);
    EXPECT_GT(redPixels(red), 20);
    EXPECT_EQ(redPixels(disabled), 0);
    EXPECT_EQ(redPixels(selected), 0);
    // The shortcut after the TAB is drawn in the colour too: the right half has red pixels.
    const QRect redArea = menu.actionGeometry(red);
    // The right half runs from the centre column of the red entry to its right edge.
    int rightHalf = 0;
    for (int y = redArea.top(); y <= redArea.bottom(); ++y)
        for (int x = redArea.center().x(); x <= redArea.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            rightHalf += c.red() > 150 && c.green() < 90 && c.blue() < 90;
        }
    EXPECT_GT(rightHalf, 5);
    menu.close();

    TMenuBar bar;
    TMenuItem *barItem = bar.AddItem("Archivo", rgbColour(220, 0, 0));
    bar.AddItem("Ver");
    bar.resize(300, 30);
    bar.show();
    QApplication::processEvents();
    const QImage barImage = bar.grab().toImage();
    int barRed = 0;
    const QRect barArea = bar.actionGeometry(barItem);
    for (int y = barArea.top(); y <= barArea.bottom(); ++y)
        for (int x = barArea.left(); x <= barArea.right(); ++x) {
            const QColor c = barImage.pixelColor(x, y);
            barRed += c.red() > 150 && c.green() < 90 && c.blue() < 90;
        }
    // A coloured menu-bar entry is drawn in its colour as well.
    EXPECT_GT(barRed, 10);
}

namespace {
// A global, because qInstallMessageHandler takes a plain function pointer and the handler cannot
// capture.
QStringList captured;
void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    captured << message;
}
}  // namespace

TEST(DebugPrint, FormatsIntoTheDebugOutputUpToItsLimit)
{
    captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    debugPrint("%s: %d filas en %.2f s", "descarga", 1500, 2.5);
    debugPrint("%s", std::string(10000, 'x').c_str());
    debugPrint("Almacén %c"_ansi, 'B');
    qInstallMessageHandler(previous);
    ASSERT_EQ(captured.size(), 3);
    EXPECT_EQ(captured[0], "descarga: 1500 filas en 2.50 s");
    // The 10000-character text comes out cut to 8191 characters.
    EXPECT_EQ(captured[1], QString(8191, 'x'));
    // The format string built with _ansi comes out as UTF-8, with é as the bytes C3 A9.
    EXPECT_EQ(captured[2], QString::fromUtf8("Almac\xC3\xA9n B"));
}

TEST(Application, DecimalSeparatorIsTheOneNumbersAreShownWith)
{
    EXPECT_EQ(TApplication::DecimalSeparator(), ",");
    const std::string shown = Transform(Value(1234.5), "@E 9,999.99");
    // With two decimals, the third character from the end is the separator: in 1.234,50 it is the
    // comma.
    EXPECT_EQ(shown.substr(shown.size() - 3, 1), TApplication::DecimalSeparator());
}

TEST(ToolButton, WidthLimitsInDesignUnits)
{
    Application().setScale(125);
    TToolBar toolbar(nullptr);
    TToolButton *narrow = toolbar.AddButton("Ok");
    TToolButton *wide = toolbar.AddButton("Un texto de botón bastante largo"_ansi);
    TToolButton *plain = toolbar.AddButton("Nuevo");
    narrow->setMinWidth(80);
    wide->setMaxWidth(60);
    toolbar.show();
    QApplication::processEvents();
    // At 125% scale a minimum of 80 gives 100 pixels, and a maximum of 60 gives 75 pixels (60 ×
    // 1.25).
    EXPECT_EQ(toolbar.widgetForAction(narrow)->width(), 100);
    EXPECT_EQ(toolbar.widgetForAction(wide)->width(), 75);
    EXPECT_EQ(plain->nMinWidth(), 0);
    EXPECT_EQ(plain->nMaxWidth(), 0);
    EXPECT_LT(toolbar.widgetForAction(plain)->width(), 100);
    // Back to no limit.
    wide->setMaxWidth(0);
    // The toolbar is widened so the long button has room to grow once its limit is removed.
    toolbar.resize(1000, toolbar.height());
    QApplication::processEvents();
    EXPECT_GT(toolbar.widgetForAction(wide)->width(), 75);
    Application().setScale(100);
}

TEST(PreviewControl, ShowsThePagesOfAPrintJob)
{
    // The cast picks the constructor that takes a parent widget.
    TPreviewControl preview(static_cast<QWidget *>(nullptr));
    int requests = 0;
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&](QPrinter *printer) {
        ++requests;
        QPainter painter(printer);
        painter.drawText(100, 100, "Primera");
        // Starting a new page between the two texts gives the job two pages.
        printer->newPage();
        painter.drawText(100, 100, "Segunda");
    });
    preview.resize(400, 500);
    preview.show();
    preview.updatePreview();
    QApplication::processEvents();
    // The preview may ask for the job more than once, so only at least one request is required.
    EXPECT_GE(requests, 1);
    EXPECT_EQ(preview.pageCount(), 2);
}
