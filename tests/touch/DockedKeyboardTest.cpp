/*
 * Drives the docked keyboard form and the input form through taps on their keyboards. The tests
 * check where each form sits on a given monitor, that keys reach the opener's edits, and how Enter
 * and Esc end the forms.
 */
#include "TouchFixture.h"
#include "TouchTestSupport.h"
#include "common/AnsiLiteral.h"
#include "touch/TInputVar.h"
#include "tests/support/WhenShown.h"
#include "touch/TKB.h"
#include "touch/TKeyboard.h"

#include "kit/XEdit.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Key numbers start at 1, so key n is entry n - 1 of the keyboard's table; the tap goes to the
// centre of that rectangle.
QPoint centreOfKey(XKeyboard *keyboard, int key)
{
    const KeyboardKey &k = keyboard->aKeys()[size_t(key - 1)];
    return QRect(k.x, k.y, k.width, k.height).center();
}

// Key numbers as the alphabetic layout numbers them; Enter is 48, entry 47 of the table.
enum { keyQ = 11, keyA = 21, keyEsc = 42, keyEnter = 48 };

// A form with three edits, like the settings form that opens the keyboard window.
struct EditsForm
{
    // A QPointer, so the destructor closes the form only while it still exists.
    QPointer<TForm> form = new TForm;
    QLineEdit *edits[3];
    EditsForm()
    {
        form->nBorderStyle = TForm::bsNONE;
        form->Create();
        auto *layout = new QVBoxLayout(form->client());
        for (auto &edit : edits) {
            edit = new QLineEdit(form->client());
            layout->addWidget(edit);
        }
        form->resize(400, 200);
    }
    ~EditsForm()
    {
        if (form)
            form->Close(true);
    }
};

} // namespace

TEST_F(TouchFormTest, DockedKeyboardSitsOnTheBottomEdge)
{
    setMonitorOverride(QRect(0, 0, 1920, 1080));
    EditsForm opener;
    QPointer<TKB> kb = new TKB(opener.form);
    kb->Show(4);
    // On a 1920 x 1080 monitor the keyboard takes the full width and 480 pixels, so its top is
    // 1080 - 480 = 600.
    EXPECT_EQ(kb->geometry(), QRect(0, 600, 1920, 480));
    EXPECT_EQ(kb->oKeyboard1->size(), QSize(1920, 480));
    kb->Close(true);
}

TEST_F(TouchFormTest, DockedKeyboardTypesIntoTheOpenerAndEnterMovesOn)
{
    EditsForm opener;
    ASSERT_TRUE(showActive(opener.form));
    opener.edits[0]->setFocus();
    QPointer<TKB> kb = new TKB(opener.form);
    kb->Show(4);
    QTest::qWait(20);
    EXPECT_EQ(QApplication::activeWindow(), opener.form.data());
    XKeyboard *keys = kb->oKeyboard1;
    tap(keys, centreOfKey(keys, keyQ));
    // Enter moves the focus on to the second edit, so the next key lands there.
    tap(keys, centreOfKey(keys, keyEnter));
    tap(keys, centreOfKey(keys, keyA));
    EXPECT_EQ(opener.edits[0]->text(), "q");
    EXPECT_EQ(opener.edits[1]->text(), "a");
    EXPECT_EQ(QApplication::focusWidget(), opener.edits[1]);
    savePicture(kb, "docked-keyboard");

    // A plain close is refused; Esc closes it and the opener's pointer clears.
    EXPECT_FALSE(kb->Close());
    EXPECT_TRUE(kb->isVisible());
    tap(keys, centreOfKey(keys, keyEsc));
    QTest::qWait(20);
    // The QPointer reads null once Esc has deleted the keyboard form.
    EXPECT_FALSE(kb);
    EXPECT_EQ(opener.edits[1]->text(), "a");
}

TEST_F(TouchFormTest, InputFormHeightFollowsTheOrientation)
{
    // In both orientations the form spans the monitor's width, 400 high at its bottom edge: 1280 -
    // 400 = 880 and 800 - 400 = 400.
    struct Case { QRect monitor; QRect form; } cases[] = {
        {QRect(0, 0, 800, 1280), QRect(0, 880, 800, 400)},
        {QRect(0, 0, 1280, 800), QRect(0, 400, 1280, 400)},
    };
    for (const Case &c : cases) {
        setMonitorOverride(c.monitor);
        QPointer<TInputVar> form = new TInputVar;
        form->FormInitialize();
        EXPECT_EQ(form->geometry(), c.form);
        form->Close(true);
    }
}

TEST_F(TouchFormTest, InputVarAcceptsWithEnterAndCancelsWithEsc)
{
    std::string value = "abc";
    // The action is set up before the blocking INPUTVAR call and runs once its window shows.
    whenShown<TInputVar>([](TInputVar *form) {
        ASSERT_EQ(openWindows<TInputVar>().size(), 1);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        EXPECT_EQ(QApplication::focusWidget(), form->oValue);
        // A click beside the form does nothing.
        QTest::mouseClick(form->backdrop(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        EXPECT_TRUE(form->isVisible());
        XKeyboard *keys = form->oKeyboard1;
        // The latch starts at 1, so key Q types an upper-case Q that Enter appends to the starting
        // value: "abc" becomes "abcQ".
        EXPECT_EQ(keys->nShift, 1);
        tap(keys, centreOfKey(keys, keyQ));
        savePicture(form, "input-var");
        tap(keys, centreOfKey(keys, keyEnter));
    });
    EXPECT_TRUE(INPUTVAR(nullptr, "Artículo"_ansi, value, 1));
    EXPECT_EQ(value, "abcQ");

    whenShown<TInputVar>([](TInputVar *form) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        XKeyboard *keys = form->oKeyboard1;
        tap(keys, centreOfKey(keys, keyA));
        tap(keys, centreOfKey(keys, keyEsc));
    });
    // Esc makes INPUTVAR return false and leaves value as it was, so the typed "a" is discarded.
    EXPECT_FALSE(INPUTVAR(nullptr, "Artículo"_ansi, value));
    EXPECT_EQ(value, "abcQ");
}
