/*
 * Checks that a form maps keys to actions. A function key presses the enabled toolbar button whose
 * cargo matches the key and its modifiers. A key with modifiers triggers menu entries whose
 * shortcut text after the tab names the same keys in either order.
 */
#include "forms/TForm.h"
#include "forms/TToolBar.h"
#include "tests/forms/ToolbarForm.h"

#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

TEST(FormKeys, FunctionKeyPressesTheButtonWhoseCargoIsIt)
{
    TForm *form = toolbarForm();
    int pressed11 = 0, pressed12 = 0, pressedCtrl12 = 0;
    // The third argument is the button's cargo. F12 must press only the "Doce" button.
    form->oToolbar->AddButton("Once", {}, Value(122), [&](TToolButton *) { ++pressed11; });
    form->oToolbar->AddButton("Doce", {}, Value(123), [&](TToolButton *) { ++pressed12; });
    form->oToolbar->AddButton("Ctrl doce", {}, Value(List{Value(17), Value(123)}),
                              [&](TToolButton *) { ++pressedCtrl12; });
    form->Show();

    QTest::keyClick(form, Qt::Key_F12);
    EXPECT_EQ(pressed12, 1);
    EXPECT_EQ(pressed11, 0);
    EXPECT_EQ(pressedCtrl12, 0);

    // With Ctrl held the plain number no longer matches; the list {Ctrl, F12} does.
    QTest::keyClick(form, Qt::Key_F12, Qt::ControlModifier);
    EXPECT_EQ(pressed12, 1);
    EXPECT_EQ(pressedCtrl12, 1);

    // A disabled button is skipped.
    form->oToolbar->buttons()[1]->setEnabled(false);
    QTest::keyClick(form, Qt::Key_F12);
    EXPECT_EQ(pressed12, 1);
    form->Close(true);
}

TEST(FormKeys, MenuEntriesMatchEitherOrderOfCtrlAndShift)
{
    TForm *form = toolbarForm();
    auto *menu = new QMenu(form);
    int ctrlShift = 0, shiftCtrl = 0, plain = 0;
    // The text after the tab names the shortcut. The entries on the two menus list Ctrl and Mayús
    // in opposite orders.
    QObject::connect(menu->addAction(QString::fromUtf8("Uno\tCtrl+May\u00FAs+F5")), &QAction::triggered,
                     [&] { ++ctrlShift; });
    QObject::connect(menu->addAction("Dos\tF5"), &QAction::triggered, [&] { ++plain; });
    auto *menu2 = new QMenu(form);
    QObject::connect(menu2->addAction(QString::fromUtf8("Tres\tMay\u00FAs+Ctrl+F5")), &QAction::triggered,
                     [&] { ++shiftCtrl; });
    form->oToolbar->AddMenuButton("Listados", menu);
    form->oToolbar->AddMenuButton("Otros", menu2);
    form->Show();

    QTest::keyClick(form, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ctrlShift, 1);
    EXPECT_EQ(shiftCtrl, 1);  // the scan goes on to the next button's menu
    EXPECT_EQ(plain, 0);

    QTest::keyClick(form, Qt::Key_F5);
    // Plain F5 triggers only the entry whose shortcut is F5 alone.
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(ctrlShift, 1);
    form->Close(true);
}
