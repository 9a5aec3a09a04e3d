// A person's road through a grid over an array, keyboard only: three rows typed with Tab,
// Enter and the arrows, a date from the drop-down calendar and a colour from the drop-down
// list, a fourth row started and given up with Esc, one row deleted, and the array read
// back. A picture of the grid in edit is left for a person to look at.
#include "common/Ansi.h"
#include "grid/TBrowseEdit.h"
#include "grid/TEditBrowse.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QtTest/QTest>

namespace {

// Events posted while events are handled (a Tab after Enter, the Down arrow of the
// advance) come in the rounds after.
void settle()
{
    for (int round = 0; round < 4; ++round)
        QCoreApplication::processEvents();
}

QWidget *keyTarget()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

void press(Qt::Key key)
{
    QWidget *target = keyTarget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key);
    settle();
}

void type(const char *text)
{
    QTest::keyClicks(keyTarget(), QString::fromUtf8(text));
    settle();
}

int64_t dayOf(const QDate &date)
{
    return QDate(1899, 12, 30).daysTo(date);
}

TEST(GridRoad, ThreeRowsTypedOneDeletedAndTheArrayReadBack)
{
    QWidget form;
    form.resize(520, 260);
    auto *before = new QLineEdit(&form);
    before->setGeometry(10, 10, 200, 24);
    auto *grid = new TEditBrowse(&form);
    grid->setGeometry(10, 44, 500, 200);
    grid->nMarginWidth = 14;
    grid->AddCol(Value(1), "", Value(utf8ToAnsi("Código")), 80);
    grid->AddCol(Value(2), "", Value("Fecha"), 110);
    grid->AddCol(Value(3), "", Value("Color"), 110);
    grid->AddCol(Value(4), "999", Value("Cantidad"), 80, XEditBrwCol::taRIGHT);
    grid->aColumns[3]->uDefaultValue = Value(0);
    auto column = [grid](int c) { return static_cast<TEditBrwCol *>(grid->Column(c))->oEdit.data(); };
    column(2)->SetEditMode(TBrowseEdit::emCALENDAR);
    column(3)->SetEditMode(TBrowseEdit::emLIST);
    column(3)->aItems = Value(List{Value("Rojo"), Value("Verde"), Value("Azul")});
    column(3)->aItemsBound = Value(List{Value("R"), Value("V"), Value("A")});
    int deletes = 0;
    grid->OnDelete = [&deletes](GridModel &) {
        ++deletes;
        return Value(true);
    };
    grid->SetData(std::make_shared<List>());
    grid->Create();
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    before->setFocus();
    settle();

    // Tabbing into the empty grid starts the first row.
    press(Qt::Key_Tab);
    ASSERT_TRUE(grid->isEditing());
    ASSERT_EQ(QApplication::focusWidget(), column(1));

    const QDate today = QDate::currentDate();
    // Row 1: Tab between the cells, the day after today from the calendar, the second colour.
    type("A1");
    press(Qt::Key_Tab);
    press(Qt::Key_F4);
    ASSERT_TRUE(column(2)->lDropped);
    press(Qt::Key_Right);
    press(Qt::Key_Return);
    EXPECT_FALSE(column(2)->lDropped);
    press(Qt::Key_Tab);
    press(Qt::Key_F4);
    ASSERT_TRUE(column(3)->lDropped);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    press(Qt::Key_Tab);
    type("5");
    press(Qt::Key_Tab);  // past the last cell: stored, and the next row starts
    ASSERT_EQ(grid->aData->size(), 1u);
    ASSERT_TRUE(grid->isEditing());
    EXPECT_EQ(grid->FnRow, ViewPos(2));

    // Row 2: Enter moves on like Tab; today from the calendar; the third colour.
    type("A2");
    press(Qt::Key_Return);
    press(Qt::Key_F4);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_F4);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    type("7");
    press(Qt::Key_Return);
    ASSERT_EQ(grid->aData->size(), 2u);
    ASSERT_TRUE(grid->isEditing());

    // Row 3: the day before today, the first colour; a picture while it is in edit.
    type("A3");
    press(Qt::Key_Tab);
    press(Qt::Key_F4);
    press(Qt::Key_Left);
    press(Qt::Key_Return);
    press(Qt::Key_Tab);
    press(Qt::Key_F4);
    press(Qt::Key_Return);
    press(Qt::Key_Tab);
    type("12");
    form.grab().save(TEST_BINARY_DIR "/grid_in_edit.png");
    press(Qt::Key_Tab);
    ASSERT_EQ(grid->aData->size(), 3u);

    // A fourth row started by the advance is given up with Esc.
    ASSERT_TRUE(grid->isEditing());
    EXPECT_EQ(grid->nLen, 4);
    press(Qt::Key_Escape);
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(grid->nLen, 3);
    EXPECT_EQ(QApplication::focusWidget(), grid);

    // Up to the second row and delete it.
    press(Qt::Key_Up);
    EXPECT_EQ(grid->FnRow, ViewPos(2));
    press(Qt::Key_Delete);
    EXPECT_EQ(deletes, 1);
    EXPECT_FALSE(grid->isEditing());

    ASSERT_EQ(grid->aData->size(), 2u);
    const Value first = grid->aData->at(0);
    const Value third = grid->aData->at(1);
    EXPECT_EQ(first.at(0).text(), "A1");
    ASSERT_TRUE(first.at(1).isDate());
    EXPECT_EQ(first.at(1).date().day, dayOf(today.addDays(1)));
    EXPECT_EQ(first.at(2).text(), "V");
    EXPECT_EQ(first.at(3).number(), 5);
    EXPECT_EQ(third.at(0).text(), "A3");
    ASSERT_TRUE(third.at(1).isDate());
    EXPECT_EQ(third.at(1).date().day, dayOf(today.addDays(-1)));
    EXPECT_EQ(third.at(2).text(), "R");
    EXPECT_EQ(third.at(3).number(), 12);
}

}  // namespace
