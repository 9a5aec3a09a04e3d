/*
 * Tests the keyboard widget as a user meets it, through taps and long presses on a keyboard laid
 * out under an edit that holds the focus. The checks cover the text that reaches the edit, the
 * latch state in nShift, the pop-up of alternative characters and the key-click handler. Each test
 * builds its own KeyboardWindow and opens it before clicking, since keys type into whichever
 * widget has the focus. A last test saves pictures of both layouts in each face style.
 */
#include "TouchTestSupport.h"
#include "common/AnsiLiteral.h"
#include "touch/TKeyboard.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window with an edit holding the focus above a keyboard at its design size, so key
// rectangles are the designed ones.
struct KeyboardWindow
{
    QWidget window;
    QLineEdit *edit;
    TKeyboard *keyboard;

    KeyboardWindow()
    {
        window.setFocusPolicy(Qt::StrongFocus); // a container that takes the focus on a click
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        edit = new QLineEdit(&window);
        keyboard = new TKeyboard(&window);
        // 1024 x 290 is the size the alphabetic table is designed for, so centreOf can take
        // rectangles straight from aKeys.
        keyboard->setFixedSize(1024, 290);
        layout->addWidget(edit);
        layout->addWidget(keyboard);
    }

    // Shows and activates the window and puts the focus in the edit; returns false if either step
    // fails, so a test stops before typing.
    bool open()
    {
        if (!showActive(&window))
            return false;
        edit->setFocus();
        return QApplication::focusWidget() == edit;
    }

    // Keys are numbered from 1, so key n is entry n - 1.
    QPoint centreOf(int key) const
    {
        const KeyboardKey &k = keyboard->aKeys()[size_t(key - 1)];
        return QRect(k.x, k.y, k.width, k.height).center();
    }

    void click(int key) { tap(keyboard, centreOf(key)); }
};

enum { keyOne = 1, keyQ = 11, keyE = 13, keyR = 14, keySpace = 41, keyEsc = 42, keyShift = 43, keyAlt = 44,
       keyBackspace = 47, keyEnter = 48 };

} // namespace

// Traced: q, then Shift and Q, then 1 (its shifted value is still 1); Alt makes nShift 3 and q
// types ª, r types nothing; Shift and Alt bring nShift to 0; then q, a space and Backspace
// removing that space give qQ1ªq.
TEST(Keyboard, LatchesChangeWhatKeysType)
{
    KeyboardWindow w;
    ASSERT_TRUE(w.open());
    w.click(keyQ);
    w.click(keyShift);
    EXPECT_EQ(w.keyboard->nShift, 1);
    w.click(keyQ);
    w.click(keyOne);
    w.click(keyAlt);
    EXPECT_EQ(w.keyboard->nShift, 3);
    w.click(keyQ);  // Alt wins
    w.click(keyR);  // no Alt value: nothing
    w.click(keyShift);
    w.click(keyAlt);
    EXPECT_EQ(w.keyboard->nShift, 0);
    w.click(keyQ);
    w.click(keySpace);
    w.click(keyBackspace);
    EXPECT_EQ(w.edit->text(), QString::fromUtf8("qQ1\u00AAq"));
}

TEST(Keyboard, CalculatorKeysTypeNothingWithALatch)
{
    KeyboardWindow w;
    // The calculator layout at its design size of 337 x 402.
    w.keyboard->SetKeyboardType(ktCALC);
    w.keyboard->setFixedSize(337, 402);
    ASSERT_TRUE(w.open());
    w.click(5); // "7"
    // nShift is set directly; keys 6 and 7 then type nothing, so the text stays the "7" from key
    // 5.
    w.keyboard->nShift = 1;
    w.click(6);
    w.keyboard->nShift = 2;
    w.click(7);
    EXPECT_EQ(w.edit->text(), "7");
}

TEST(Keyboard, LongPressOpensThePopupAndATapTypesACell)
{
    KeyboardWindow w;
    ASSERT_TRUE(w.open());
    const QPoint e = w.centreOf(keyE);
    QTest::mousePress(w.keyboard, Qt::LeftButton, Qt::NoModifier, e);
    // The wait passes the long-press time with 150 ms to spare, so the timer has fired.
    QTest::qWait(XKeyboard::longPressMsec + 150);
    ASSERT_TRUE(w.keyboard->isPopupOpen());
    EXPECT_EQ(w.keyboard->aAltKeys().characters, (std::vector<std::string>{"e", "E", "€"_ansi, "é"_ansi, "É"_ansi}));
    savePicture(&w.window, "keyboard-popup");
    // The release that ends the long press types nothing and keeps the pop-up.
    QTest::mouseRelease(w.keyboard, Qt::LeftButton, Qt::NoModifier, e);
    EXPECT_TRUE(w.keyboard->isPopupOpen());
    EXPECT_EQ(w.edit->text(), "");
    // A tap on the fourth cell types its character and closes the pop-up.
    tap(w.keyboard, popupCellRect(w.keyboard->aAltKeys(), 4).center());
    EXPECT_FALSE(w.keyboard->isPopupOpen());
    EXPECT_EQ(w.edit->text(), QString::fromUtf8("\u00E9"));
    EXPECT_EQ(QApplication::focusWidget(), w.edit);
}

TEST(Keyboard, PressOutsideThePopupClosesItAndTypesNothing)
{
    KeyboardWindow w;
    ASSERT_TRUE(w.open());
    // A right click opens the pop-up at once.
    QTest::mouseClick(w.keyboard, Qt::RightButton, Qt::NoModifier, w.centreOf(keyE));
    ASSERT_TRUE(w.keyboard->isPopupOpen());
    // A tap on another key while the pop-up is open only closes it; the text is checked empty
    // below.
    tap(w.keyboard, w.centreOf(keySpace));
    EXPECT_FALSE(w.keyboard->isPopupOpen());
    // Pressed on a cell, released off it: closes, types nothing.
    QTest::mouseClick(w.keyboard, Qt::RightButton, Qt::NoModifier, w.centreOf(keyE));
    const QRect cell = popupCellRect(w.keyboard->aAltKeys(), 2);
    QTest::mousePress(w.keyboard, Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseRelease(w.keyboard, Qt::LeftButton, Qt::NoModifier, w.centreOf(keySpace));
    EXPECT_FALSE(w.keyboard->isPopupOpen());
    EXPECT_EQ(w.edit->text(), "");
}

TEST(Keyboard, HoldingAKeyWithoutAlternativesOpensNothing)
{
    KeyboardWindow w;
    ASSERT_TRUE(w.open());
    // Space and Esc have no alternative characters, so even a right click opens no pop-up.
    for (int key : {keySpace, keyEsc}) {
        QTest::mouseClick(w.keyboard, Qt::RightButton, Qt::NoModifier, w.centreOf(key));
        EXPECT_FALSE(w.keyboard->isPopupOpen()) << key;
    }
}

TEST(Keyboard, MovingOffAKeyBeforeTheReleaseTypesNothingAndStopsTheLongPress)
{
    KeyboardWindow w;
    ASSERT_TRUE(w.open());
    QTest::mousePress(w.keyboard, Qt::LeftButton, Qt::NoModifier, w.centreOf(keyE));
    // Leaving the pressed key before the long-press time stops the timer, and the release on
    // another key types neither key.
    QTest::mouseMove(w.keyboard, w.centreOf(keyR));
    QTest::qWait(XKeyboard::longPressMsec + 150);
    EXPECT_FALSE(w.keyboard->isPopupOpen());
    QTest::mouseRelease(w.keyboard, Qt::LeftButton, Qt::NoModifier, w.centreOf(keyR));
    EXPECT_EQ(w.edit->text(), "");
}

TEST(Keyboard, HandlerSeesEachKeyAndMaySwallowOrReplaceIt)
{
    KeyboardWindow w;
    ASSERT_TRUE(w.open());
    std::vector<int> seen;
    Value answer;
    w.keyboard->OnKeyClick = [&](XKeyboard *, int key, std::string &, int &) {
        seen.push_back(key);
        return answer;
    };
    // A false answer swallows the key.
    answer = Value(false);
    w.click(keyQ);
    EXPECT_EQ(w.edit->text(), "");
    int returns = 0;
    QObject::connect(w.edit, &QLineEdit::returnPressed, [&] { ++returns; });
    // Answering 13 replaces each key with Enter, which fires returnPressed and types nothing.
    answer = Value(13);
    w.click(keyQ);
    w.click(keyE);
    EXPECT_EQ(returns, 2);
    EXPECT_EQ(w.edit->text(), "");
    // An empty answer lets keys through unchanged: Esc fires no returnPressed, and Enter fires the
    // third.
    answer = Value();
    w.click(keyEsc);
    w.click(keyEnter);
    EXPECT_EQ(returns, 3);
    // The handler saw every click, swallowed or not.
    EXPECT_EQ(seen, (std::vector<int>{keyQ, keyQ, keyE, keyEsc, keyEnter}));
}

TEST(Keyboard, NeverTakesTheFocus)
{
    KeyboardWindow w;
    ASSERT_TRUE(w.open());
    auto *second = new QLineEdit(&w.window);
    w.window.layout()->addWidget(second);
    second->show();
    second->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), second);
    for (int key : {keyQ, keyShift, keyE, keyEsc, keyEnter, keyBackspace, keySpace, keyAlt}) {
        w.click(key);
        EXPECT_EQ(QApplication::focusWidget(), second) << key;
    }
    // A tap on a pop-up cell also leaves the focus in the second edit.
    QTest::mouseClick(w.keyboard, Qt::RightButton, Qt::NoModifier, w.centreOf(keyE));
    tap(w.keyboard, popupCellRect(w.keyboard->aAltKeys(), 1).center());
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(w.keyboard->focusPolicy(), Qt::NoFocus);
}

// Pictures of both layouts in each face style, for a person to look at.
TEST(Keyboard, PicturesOfBothLayoutsInEachStyle)
{
    for (int type : {ktALPHA, ktCALC}) {
        for (int style : {bsDEFAULT, bsWINDOWS7, bsMETRO}) {
            QWidget back;
            back.setAutoFillBackground(true);
            QPalette palette = back.palette();
            palette.setColor(QPalette::Window, style == bsMETRO ? QColor(60, 99, 128) : QColor(240, 240, 240));
            back.setPalette(palette);
            TKeyboard keyboard(&back);
            QFont font(QStringLiteral("Arial Rounded MT Bold"));
            font.setPointSize(16);
            keyboard.setFont(font);
            keyboard.SetKeyboardType(type);
            keyboard.SetStyle(style);
            // The alphabetic face is drawn at 884 x 266, smaller than its 1024 x 290 design size.
            const QSize size = type == ktALPHA ? QSize(884, 266) : QSize(337, 402);
            back.resize(size);
            keyboard.resize(size);
            // Only the alphabetic layout has its latch cleared, so its faces show the unlatched
            // values.
            if (type == ktALPHA)
                keyboard.nShift = 0;
            const QString name = QString("keyboard-%1-style%2").arg(type == ktALPHA ? "alpha" : "calc").arg(style);
            EXPECT_FALSE(savePicture(&back, name).isEmpty());
            EXPECT_EQ(keyboard.aKeys().size(), type == ktALPHA ? 50u : 17u);
        }
    }
}
