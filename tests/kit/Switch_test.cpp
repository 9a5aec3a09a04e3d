/*
 * Checks that TSwitch toggles from clicks and from the space key, raises OnChange only when its
 * value really changes, ignores the user while disabled, and draws its knob on the right half when
 * on.
 */
#include "common/AnsiLiteral.h"
#include "kit/TSwitch.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

TEST(Switch, ClicksAndKeysToggleIt)
{
    QWidget window;
    auto *toggle = new TSwitch(&window);
    toggle->setTexts("Sí"_ansi, "No");
    toggle->resize(toggle->sizeHint());
    window.show();
    QApplication::setActiveWindow(&window);
    std::vector<bool> seen;
    toggle->OnChange = [&](TSwitch *sender) { seen.push_back(sender->lValue()); };

    EXPECT_FALSE(toggle->lValue());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle->lValue());
    toggle->setFocus();
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle->lValue());
    // Setting the value raises the event only when it changes.
    toggle->setValue(true);
    toggle->setValue(true);
    // The click, the space key and the first setValue give three events; the repeated
    // setValue(true) adds none.
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
    // A disabled switch ignores the user.
    toggle->setEnabled(false);
    QTest::mouseClick(toggle, Qt::LeftButton);
    // The value is still the true set before disabling, and no event was added.
    EXPECT_TRUE(toggle->lValue());
    EXPECT_EQ(seen.size(), 3u);
}

TEST(Switch, KnobMovesToTheRightWhenOn)
{
    TSwitch toggle(nullptr);
    // The pixel count below looks for white, the colour set here as nClrText.
    toggle.nClrText = 0xFFFFFF;
    toggle.nClrAccent = 0x80633C;
    toggle.resize(186, 40);
    auto knobSide = [&](bool on) {
        toggle.setValue(on);
        const QImage image = toggle.grab().toImage();
        // White knob pixels on the left and on the right half of the track (80 pixels wide).
        int left = 0, right = 0;
        // Only pixels on the row at y 20 between x 6 and 73 are counted, split at x 40 into a left
        // and a right half.
        for (int x = 6; x < 74; ++x)
            if (image.pixelColor(x, 20) == QColor(255, 255, 255))
                (x < 40 ? left : right)++;
        return std::make_pair(left, right);
    };
    const auto off = knobSide(false);
    const auto on = knobSide(true);
    EXPECT_GT(off.first, 5);
    EXPECT_EQ(off.second, 0);
    EXPECT_EQ(on.first, 0);
    EXPECT_GT(on.second, 5);
}
