/*
 * Checks how a TMaskEdit tells scanned input from typing, how it corrects scanned characters, and
 * how a required TEdit turns pink when left empty. FakeClock swaps TMaskEdit::tickCount for a
 * clock the test moves by hand, and its destructor puts the old one back. typeAndLeave empties the
 * field, resets nTicks, types with the clock standing still, then moves the clock and calls Valid.
 * Only the elapsed time decides the outcome.
 */
#include "forms/TMaskEdit.h"
#include "kit/Colour.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A clock that the test moves by hand.
struct FakeClock
{
    // The saved function is restored in the destructor, so other tests get the old clock back.
    FakeClock() : saved(TMaskEdit::tickCount) { TMaskEdit::tickCount = [this] { return now; }; }
    ~FakeClock() { TMaskEdit::tickCount = saved; }
    int64_t now = 100000;
    std::function<int64_t()> saved;
};

// Types the text with the clock standing still, then lets elapsed milliseconds pass before
// the field is left.
void typeAndLeave(TMaskEdit &edit, FakeClock &clock, const char *text, int elapsed)
{
    edit.SetValue(std::string());
    // nTicks is set back to 0 before every typing, because the cases reuse one edit.
    edit.nTicks = 0;
    QTest::keyClicks(&edit, text);
    clock.now += elapsed;
    edit.Valid();
}

QColor pane(const QLineEdit &edit)
{
    return edit.palette().color(QPalette::Base);
}

}  // namespace

TEST(MaskEdit, TenCharactersWithin299MillisecondsComeFromAScanner)
{
    FakeClock clock;
    TMaskEdit edit(nullptr);
    edit.lScanner = false;
    struct Case
    {
        int elapsed;
        bool scanner;
    } cases[] = {{0, true}, {150, true}, {299, true}, {300, false}, {1200, false}};
    for (const Case &c : cases) {
        typeAndLeave(edit, clock, "8412345678", c.elapsed);
        EXPECT_EQ(edit.lFromScanner, c.scanner) << c.elapsed << " ms";
    }
    // Without lScanner there is no detection.
    TMaskEdit plain(nullptr);
    typeAndLeave(plain, clock, "8412345678", 10);
    EXPECT_FALSE(plain.lFromScanner);
}

TEST(MaskEdit, ScannerWithEnglishLayoutIsCorrected)
{
    FakeClock clock;
    TMaskEdit edit(nullptr);
    edit.lScanner = true;
    typeAndLeave(edit, clock, "AB'12-3", 50);
    EXPECT_TRUE(edit.lFromScanner);
    // From a scanner, ' becomes - and - becomes /, so "AB'12-3" reads "AB-12/3".
    EXPECT_EQ(edit.xValue().text(), "AB-12/3");
    // Typed by a person: kept as typed.
    typeAndLeave(edit, clock, "AB'12-3", 5000);
    EXPECT_FALSE(edit.lFromScanner);
    EXPECT_EQ(edit.xValue().text(), "AB'12-3");
}

TEST(RequiredEdit, TurnsPinkWhenLeftEmpty)
{
    QWidget window;
    auto *required = new TEdit(&window);
    auto *other = new TEdit(&window);
    other->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    const QColor normal = pane(*other);

    required->setRequired(true);
    // Set as required while empty, the edit is pink at once.
    EXPECT_EQ(pane(*required), toQColor(rgbColour(255, 200, 200)));

    required->setFocus();
    QTest::keyClicks(required, "Pepe");
    other->setFocus();
    EXPECT_EQ(pane(*required), normal);

    required->setFocus();
    required->selectAll();
    QTest::keyClick(required, Qt::Key_Backspace);
    other->setFocus();
    EXPECT_TRUE(required->xValue().text().empty());
    EXPECT_EQ(pane(*required), toQColor(rgbColour(255, 200, 200)));

    required->SetValue(std::string("Juan"));
    // Setting a value from code clears the pink, with no focus change.
    EXPECT_EQ(pane(*required), normal);
}
