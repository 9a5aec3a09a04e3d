/*
 * Checks several controls and windows. It covers function keys on date and button edits, a search
 * combo's remembered text and caret, an owner-drawn list box at 125% scale, image-list lookup and
 * bitmap-button sizes across scales, and the progress and modal-message windows. The window tests
 * first arm closeLeftoversAfter, then run the modal call, then check its shared flag and count the
 * visible forms with visibleForms. A window that does not close by itself thus fails the test
 * instead of blocking it. Tests that change the Application scale set it back to 100 at their end.
 */
#include "common/AnsiLiteral.h"
#include "common/ErrorObject.h"
#include "forms/MsgProgress.h"
#include "forms/TBtnBmp.h"
#include "forms/TDateEdit.h"
#include "forms/TEditBtn.h"
#include "forms/TImageList.h"
#include "forms/TListBox.h"
#include "forms/TSearchComboBox.h"
#include "kit/Application.h"
#include "kit/Colour.h"
#include "kit/TLabel.h"
#include "tests/support/HangGuard.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A hang guard for modal windows that should close themselves: after the time, closes any
// still open, and goes on closing them every second, so that windows that never close fail
// the test instead of hanging it. Answers whether it had to close one.
std::shared_ptr<bool> closeLeftoversAfter(int milliseconds)
{
    // Shared, so the flag outlives this function and both timer callbacks and the caller see the
    // same value.
    auto closedOne = std::make_shared<bool>(false);
    const auto closeAll = [closedOne] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *form = dynamic_cast<TForm *>(window)) {
                *closedOne = *closedOne || form->isVisible();
                form->Close(true);
            }
    };
    QTimer::singleShot(milliseconds, [closeAll] {
        closeAll();
        // The repeating timer is a child of the application object, so it lives as long as the
        // application; nothing here stops it.
        auto *again = new QTimer(QCoreApplication::instance());
        QObject::connect(again, &QTimer::timeout, closeAll);
        again->start(1000);
    });
    return closedOne;
}

int visibleForms()
{
    int count = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        count += dynamic_cast<TForm *>(window) && window->isVisible();
    return count;
}

}  // namespace

TEST(ControlKeys, FunctionKeysOfDateAndButtonEdits)
{
    QWidget window;
    auto *date = new TDateEdit(&window);
    auto *button = new TEditBtn(&window);
    button->move(0, 40);
    int buttonClicks = 0;
    button->OnButtonClick = [&](TEditBtn *) { ++buttonClicks; };
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Per key and modifiers: whether the date edit drops its calendar, and whether the button edit
    // runs OnButtonClick. F2 does both, F4 only drops, F3 only clicks, and with Ctrl, or for F5,
    // nothing happens.
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool dropsCalendar;
        bool clicksButton;
    } cases[] = {
        {Qt::Key_F4, {}, true, false},
        {Qt::Key_F2, {}, true, true},
        {Qt::Key_F2, Qt::ControlModifier, false, false},
        {Qt::Key_F3, {}, false, true},
        {Qt::Key_F3, Qt::ControlModifier, false, false},
        {Qt::Key_F5, {}, false, false},
    };
    for (const Case &c : cases) {
        // The date is emptied before every key, so each case starts from the same state.
        date->SetValue(Date());
        date->setFocus();
        QTest::keyClick(date, c.key, c.modifiers);
        EXPECT_EQ(date->isDroppedDown(), c.dropsCalendar) << "date edit, key " << c.key;
        // Escape goes to the open popup if there is one, otherwise to the date edit. This closes a
        // dropped calendar before the next key, and processEvents lets the close finish.
        QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget() : date, Qt::Key_Escape);
        QApplication::processEvents();

        button->setFocus();
        const int before = buttonClicks;
        QTest::keyClick(button, c.key, c.modifiers);
        EXPECT_EQ(buttonClicks - before, c.clicksButton ? 1 : 0) << "button edit, key " << c.key;
    }
}

TEST(ControlKeys, SearchComboRemembersItsTextAndLeavesTheCaretAtTheEnd)
{
    QWidget window;
    auto *combo = new TSearchComboBox(&window);
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    combo->setEditable(true);
    combo->setEditText("Camiseta");
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // With auto-select off, entering does not select the text. The caret goes to the end, position
    // 8 being the length of "Camiseta".
    combo->lAutoSelect = false;
    combo->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(combo->Original, "Camiseta");
    EXPECT_FALSE(combo->lineEdit()->hasSelectedText());
    EXPECT_EQ(combo->lineEdit()->cursorPosition(), 8);

    QTest::keyClicks(combo->lineEdit(), " azul");
    other->setFocus();
    // Original is the text the control had when it got the focus, until it gets it again.
    EXPECT_EQ(combo->Original, "Camiseta");
    combo->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(combo->Original, "Camiseta azul");
}

TEST(ControlKeys, OwnerDrawnListBox)
{
    // At 125% scale an item height of 20 becomes 25 pixels (20 × 125 / 100). So the second item
    // starts at y = 25 and the third at y = 50.
    Application().setScale(125);
    TListBox list(nullptr);
    list.resize(200, 150);
    for (const char *text : {"Central", "Norte", "Sur"})
        list.AddItem(text);
    list.SetOwnerDraw(true);
    list.nItemHeight = 20;
    list.doItemsLayout();
    // Rows reach the handler counted from 1. Row 2 is the second item, whose pixel at y = 37 (25 +
    // 12) must be green. Row 3 is the third item, sampled at y = 62.
    list.OnDrawItem = [](TListBox *, int row, std::string &text, int &, int &pane) {
        if (row == 3)
            return false;  // drawn by the handler: nothing
        if (row == 2) {
            pane = rgbColour(0, 160, 0);
            text = "Norte (cerrado)";
        }
        return true;
    };
    list.show();
    QApplication::processEvents();
    EXPECT_EQ(list.visualItemRect(list.item(0)).height(), 25);
    EXPECT_EQ(list.visualItemRect(list.item(1)).top(), 25);
    const QImage image = list.viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(150, 25 + 12), QColor(0, 160, 0));
    // The third item is left to the handler: the list's background shows.
    EXPECT_EQ(image.pixelColor(150, 50 + 12), list.palette().color(QPalette::Base));
    Application().setScale(100);
}

TEST(ControlKeys, ImageListsAndBitmapButtons)
{
    TImageList list(16, 16);
    list.Add("Nuevo", QPixmap(16, 16));
    list.Add("Borrar", QPixmap(16, 16));
    // Lookup ignores case and gives a position counted from 1. It gives 0 for a name that is not
    // found, "Nuev" included, since a partial name does not match.
    EXPECT_EQ(list.SearchImage("borrar"), 2);
    EXPECT_EQ(list.SearchImage("NUEVO"), 1);
    EXPECT_EQ(list.SearchImage("Nuev"), 0);
    list.SetOpaque();
    EXPECT_EQ(list.SearchImage("Nuevo"), 0);
    EXPECT_EQ(list.nWidth, 16);

    struct Case
    {
        int scale, width, height, expected;
    } cases[] = {{100, 1, 1, 16}, {150, 1, 1, 24}, {200, 1, 1, 32}, {125, 24, 24, 32}, {125, 20, 20, 20}};
    for (const Case &c : cases) {
        Application().setScale(c.scale);
        TBtnBmp button(nullptr);
        button.setBitmapSize(c.width, c.height);
        button.SetBitmaps("BMP_OK");
        EXPECT_EQ(button.nBmpWidth(), c.expected) << c.width << " at " << c.scale;
        EXPECT_EQ(button.nBmpHeight(), c.expected) << c.width << " at " << c.scale;
        // Only the first picture scales the sizes.
        button.SetBitmaps("BMP_CANCEL");
        EXPECT_EQ(button.nBmpWidth(), c.expected);
    }
    Application().setScale(100);
}

TEST(ProgressWindow, RunsTheActionThenClosesEvenAfterAnError)
{
    const auto leftOpen = closeLeftoversAfter(hangGuardMs);
    // With no arguments the progress window must close by itself before the guard fires.
    MSGPROGRESS();
    EXPECT_FALSE(*leftOpen) << "the window did not close by itself";
    EXPECT_EQ(visibleForms(), 0);

    int reported = 0;
    // Counts errors passed to the error handler. The thrown ErrorObject is expected not to reach
    // it, and the window must still close.
    const ErrorHandler previous = setErrorHandler([&](const ErrorObject &) { ++reported; });
    std::string shownText;
    bool windowShown = false;
    MSGPROGRESS(
        [&](TForm *window, TLabel *label, QProgressBar *bar) {
            windowShown = window->isVisible();
            shownText = label->cCaption();
            bar->setValue(50);
            throw ErrorObject("TEST", 0, "fallo en la acción"_ansi);
        },
        "Copiar", "Copiando los datos...");
    setErrorHandler(previous);
    EXPECT_TRUE(windowShown);
    EXPECT_EQ(shownText, "Copiando los datos...");
    EXPECT_EQ(reported, 0);
    EXPECT_FALSE(*leftOpen) << "the window did not close by itself after the error";
    EXPECT_EQ(visibleForms(), 0);
}

TEST(ProgressWindow, ModalMessageRefusesTheUserAndFitsItsText)
{
    const auto leftOpen = closeLeftoversAfter(hangGuardMs);
    struct Case
    {
        std::string text;
        bool taller;
    } cases[] = {{"Un momento...", false}, {std::string(40, '\n') + "Fin", true}};
    for (const Case &c : cases) {
        int clientHeight = 0;
        bool stillOpen = false;
        MODALMESSAGE(c.text, "Espere", {}, [&](TForm *window) {
            clientHeight = window->clientSize().height();
            window->close();  // as Alt+F4 would
            QApplication::processEvents();
            stillOpen = window->isVisible();
        });
        // The window is still visible after the close request, so the message refuses to be closed
        // by the user.
        EXPECT_TRUE(stillOpen);
        if (c.taller)
            EXPECT_GT(clientHeight, 150);
        else
            EXPECT_EQ(clientHeight, 90);
        EXPECT_EQ(visibleForms(), 0);
    }
    EXPECT_FALSE(*leftOpen) << "a message did not close by itself";
}
