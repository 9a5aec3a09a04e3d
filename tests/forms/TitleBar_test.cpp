/*
 * Tests the drawn title bar of special forms. titleHitTest maps a point of a window to a hit code
 * from a TitleBarLayout, captionHeightFor and iconHeightFor give the band heights for a scale, and
 * Create decides which forms are special and where their client goes. ScaleGuard sets the
 * application's scale for one test and restores it, because the scale is shared by every form made
 * and by SCALEIMAGESIZE. The last tests check the scaled image sizes and clampToWorkArea.
 */
#include "forms/TForm.h"
#include "forms/TitleBar.h"
#include "kit/Application.h"

#include <gtest/gtest.h>

namespace {

struct ScaleGuard
{
    // The previous scale is read before the new one is set, so the destructor can put it back.
    explicit ScaleGuard(int scale) : previous(Application().nScale()) { Application().setScale(scale); }
    ~ScaleGuard() { Application().setScale(previous); }
    int previous;
};

struct HitCase
{
    int x, y;
    int sizeable, fixed;  // expected hit codes on a sizeable and on a dialog-style form
};

}  // namespace

TEST(TitleBar, HitCodesOfSizeableAndFixedForms)
{
    // A 400 x 300 window at scale 100: caption band 30, icon band 55.
    TitleBarLayout sizeable;
    sizeable.lSizeable = true;
    // A default layout is not sizeable, so it has no sizing borders and its edges hit the client.
    TitleBarLayout fixed;
    const QSize window(400, 300);
    const HitCase cases[] = {
        {10, 10, htSYSMENU, htSYSMENU},       // the icon at the left
        {32, 10, htSYSMENU, htSYSMENU},
        {33, 10, htCAPTION, htCAPTION},
        {200, 0, htCAPTION, htCAPTION},       // no top sizing border
        {200, 30, htCAPTION, htCAPTION},      // the caption's last row
        {390, 10, htCLOSE, htCLOSE},
        {376, 10, htCLOSE, htCLOSE},
        {375, 10, htCAPTION, htCAPTION},      // between close and help
        {360, 10, htHELP, htHELP},
        {352, 10, htCAPTION, htCAPTION},
        {390, 2, htCAPTION, htCAPTION},       // above the buttons' row
        {390, 24, htCAPTION, htCAPTION},      // below it
        {398, 10, htCAPTION, htCAPTION},      // at the window's right edge
        {330, 10, htCAPTION, htCAPTION},      // clock place without a clock
        {200, 150, htCLIENT, htCLIENT},
        {4, 150, htLEFT, htCLIENT},
        {8, 150, htLEFT, htCLIENT},
        {9, 150, htCLIENT, htCLIENT},
        {392, 150, htRIGHT, htCLIENT},
        {200, 292, htBOTTOM, htCLIENT},
        {3, 295, htBOTTOMLEFT, htCLIENT},
        {396, 299, htBOTTOMRIGHT, htCLIENT},
        {200, 40, htCLIENT, htCLIENT},        // the icon band below the caption
    };
    for (const HitCase &c : cases) {
        EXPECT_EQ(titleHitTest(sizeable, window, {c.x, c.y}), c.sizeable) << "sizeable at " << c.x << "," << c.y;
        EXPECT_EQ(titleHitTest(fixed, window, {c.x, c.y}), c.fixed) << "fixed at " << c.x << "," << c.y;
    }
}

TEST(TitleBar, OptionalButtonsAndMissingCloseBox)
{
    TitleBarLayout layout;
    layout.lClockIcon = layout.lNotesIcon = layout.lTaskButton = true;
    const QSize window(400, 300);
    // With all three optional buttons, the clock covers x 320 to 339, the notes button sits near
    // 290 and the task button near 220, with caption gaps between them.
    EXPECT_EQ(titleHitTest(layout, window, {320, 10}), htCLOCK);
    EXPECT_EQ(titleHitTest(layout, window, {339, 10}), htCLOCK);
    EXPECT_EQ(titleHitTest(layout, window, {340, 10}), htCAPTION);
    EXPECT_EQ(titleHitTest(layout, window, {290, 10}), htNOTES);
    EXPECT_EQ(titleHitTest(layout, window, {220, 10}), htTASK);
    EXPECT_EQ(titleHitTest(layout, window, {275, 10}), htCAPTION);
    layout.lCloseBox = false;
    // Without a close box, its place hits the caption.
    EXPECT_EQ(titleHitTest(layout, window, {390, 10}), htCAPTION);
}

TEST(TitleBar, CaptionAndIconBandsFollowTheScale)
{
    // The bands keep 30 and 55 up to scale 124 and step to 38 and 73 at 125.
    EXPECT_EQ(captionHeightFor(100), 30);
    EXPECT_EQ(iconHeightFor(100), 55);
    EXPECT_EQ(captionHeightFor(124), 30);
    EXPECT_EQ(iconHeightFor(124), 55);
    EXPECT_EQ(captionHeightFor(125), 38);
    EXPECT_EQ(iconHeightFor(125), 73);

    for (int scale : {100, 125}) {
        ScaleGuard guard(scale);
        auto *form = new TForm;
        form->nBorderStyle = TForm::bsDIALOG;
        form->nClientWidth = 300;
        form->nClientHeight = 200;
        form->Create();
        ASSERT_TRUE(form->lSpecial);
        EXPECT_FALSE(form->lSizeable);
        const int caption = scale == 100 ? 30 : 38, icon = scale == 100 ? 55 : 73;
        EXPECT_EQ(form->nCaptionHeight, caption);
        EXPECT_EQ(form->nIconHeight, icon);
        // The client starts below the icon band, inside a 4-pixel frame, at the scaled size.
        EXPECT_EQ(form->client()->geometry(), QRect(4, icon, scale * 3, scale * 2)) << "scale " << scale;
        // The window adds a 4-pixel frame on each side and the icon band on top, so at scale 100
        // the size is 308 x 259.
        EXPECT_EQ(form->size(), QSize(scale * 3 + 8, scale * 2 + icon + 4));
        delete form;
    }
}

TEST(TitleBar, TopBandShortensTheNonClientTop)
{
    auto *form = new TForm;
    form->nBorderStyle = TForm::bsSIZEABLE;
    form->lMaxButton = form->lMinButton = false;
    form->lToolbar = true;
    form->nClientWidth = 400;
    form->nClientHeight = 200;
    form->Create();
    ASSERT_TRUE(form->lSpecial);
    EXPECT_TRUE(form->lSizeable);
    // With a toolbar, the top margin is 32, and the client sits just 5 pixels under the 30-pixel
    // caption instead of under the icon band.
    EXPECT_EQ(form->nTopMargin, 32);
    ASSERT_NE(form->oToolbar, nullptr);
    // Caption 30 + 5 above the client, frame 8; the client grows by 32 + 12 - 55 + 30.
    EXPECT_EQ(form->client()->geometry(), QRect(8, 35, 400, 200 + 44 - 25));
    delete form;
}

TEST(TitleBar, SpecialFormsAndTouchForms)
{
    struct Case
    {
        int border;
        bool maxBox, minBox;
        const char *className;
        bool special;
    } cases[] = {
        {TForm::bsDIALOG, true, true, "TForm", true},         // dialogs always, even with boxes
        {TForm::bsDIALOG, true, true, "TErrorForm", false},   // the error form only without boxes
        {TForm::bsDIALOG, false, false, "TErrorForm", true},
        {TForm::bsSIZEABLE, true, false, "TForm", false},
        {TForm::bsSIZEABLE, false, false, "TForm", true},
        {TForm::bsNONE, false, false, "TMetroForm", false},   // a touch form has no title bar
        {TForm::bsSPLASH, false, false, "TMsgNoWait", false},
    };
    for (const Case &c : cases) {
        auto *form = new TForm;
        form->nBorderStyle = c.border;
        form->lMaxButton = c.maxBox;
        form->lMinButton = c.minBox;
        form->cClassName = c.className;
        form->nClientWidth = 200;
        form->nClientHeight = 100;
        form->Create();
        EXPECT_EQ(form->lSpecial, c.special) << c.className << " border " << c.border;
        // A form that is not special has no drawn bar: its client fills the window, and any point
        // hits the client.
        if (!c.special) {
            EXPECT_EQ(form->client()->geometry(), QRect(QPoint(0, 0), form->size()));
            EXPECT_EQ(form->hitTest({390, 10}), htCLIENT);
        }
        delete form;
    }
}

TEST(TitleBar, ScaleImageSize)
{
    struct Case
    {
        int size, scale, expected;
    } cases[] = {
        {16, 100, 16}, {16, 149, 16}, {16, 150, 24}, {16, 199, 24}, {16, 200, 32},
        {24, 100, 24}, {24, 124, 24}, {24, 125, 32}, {24, 199, 32}, {24, 200, 48},
        {32, 100, 32}, {32, 149, 32}, {32, 150, 48}, {32, 250, 48},
        {20, 100, 20}, {20, 125, 20}, {20, 200, 20}, {48, 200, 48},
    };
    // The sizes step at scales 125 or 150 and at 200. For example, 16 stays 16 up to 149, becomes
    // 24 from 150, and 32 at 200, while 20 and 48 never change.
    for (const Case &c : cases) {
        ScaleGuard guard(c.scale);
        EXPECT_EQ(SCALEIMAGESIZE(c.size), c.expected) << c.size << " at " << c.scale;
    }
}

TEST(TitleBar, ClampToWorkArea)
{
    const QRect area(0, 0, 1024, 740);
    // 900 + 300 passes 1024, so the left edge moves to 724, and 600 + 200 passes 740, so the top
    // moves to 540.
    EXPECT_EQ(clampToWorkArea(QRect(900, 100, 300, 200), area), QRect(724, 100, 300, 200));
    EXPECT_EQ(clampToWorkArea(QRect(100, 600, 300, 200), area), QRect(100, 540, 300, 200));
    // Taller than the area: the top stays at the area's top.
    EXPECT_EQ(clampToWorkArea(QRect(100, 50, 300, 900), area), QRect(100, 0, 300, 900));
    // A rectangle already inside the area is returned unchanged.
    EXPECT_EQ(clampToWorkArea(QRect(10, 10, 300, 200), area), QRect(10, 10, 300, 200));
}
