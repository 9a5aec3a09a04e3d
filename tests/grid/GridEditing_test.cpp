// The grid's editing on real widgets, offscreen: the cell editors in the tab order with
// the focus sink, Esc, the drop-down list and calendar, the time help, the read-only
// list search, header clicks, the margin, keys the grid leaves to its form and the
// filter bar's wait.
#include "common/Ansi.h"
#include "common/ErrorObject.h"
#include "grid/GridEditorWidgets.h"
#include "grid/TBrowseEdit.h"
#include "grid/TBrowseMemo.h"
#include "grid/TDropCalendar.h"
#include "grid/TDropList.h"
#include "grid/TEditBrowse.h"
#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QListWidget>
#include <QtTest/QTest>

namespace {

// A form that keeps the keys that reach it.
class RecordingForm : public QWidget
{
public:
    // Key codes of the presses the grid passed on to its parent.
    std::vector<int> keys;

protected:
    // The base handler is not called, so a recorded key goes no further.
    void keyPressEvent(QKeyEvent *event) override { keys.push_back(event->key()); }
};

// Builds a three-column grid on a shown, active RecordingForm with rows ("C<i>", "fila", i) for i
// = 1..rows, and gives the grid the focus.
struct GridOnForm
{
    RecordingForm form;
    TEditBrowse *grid;

    explicit GridOnForm(int rows)
    {
        form.resize(420, 260);
        // The grid is a child of the form, so the form deletes it.
        grid = new TEditBrowse(&form);
        grid->setGeometry(10, 10, 400, 240);
        grid->AddCol(Value(1), "", Value(utf8ToAnsi("Código")), 80);
        grid->AddCol(Value(2), "", Value("Nombre"), 160);
        grid->AddCol(Value(3), "", Value("Cantidad"), 80, XEditBrwCol::taRIGHT);
        // aColumns counts from 0: this is the Cantidad column, whose editor(3) shows 1 on a new
        // row.
        grid->aColumns[2]->uDefaultValue = Value(1);
        auto data = std::make_shared<List>();
        for (int i = 1; i <= rows; ++i)
            data->emplace_back(List{Value("C" + std::to_string(i)), Value("fila"), Value(i)});
        grid->SetData(data);
        grid->Create();
        form.show();
        form.activateWindow();
        // EXPECT, not ASSERT: a constructor cannot return out of the test.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        grid->setFocus();
    }

    // Column numbers here count from 1, as in editor(1) for Código; the cast assumes each column
    // is a TEditBrwCol.
    TBrowseEdit *editor(int column) const
    {
        return static_cast<TEditBrwCol *>(grid->Column(column))->oEdit;
    }
};

// When a popup such as a drop list or calendar is open, keys go to its focused child or to the
// popup itself; otherwise they go to the focused widget.
QWidget *keyTarget()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

// Processing events after the key runs what the key posted, such as the grid's Down arrow, before
// the checks.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = keyTarget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
    QCoreApplication::processEvents();
}

void type(const char *text)
{
    QTest::keyClicks(keyTarget(), QString::fromUtf8(text));
    QCoreApplication::processEvents();
}

TEST(GridEditing, TabPastTheLastEditorCommitsAndStartsANewRow)
{
    GridOnForm f(1);
    // With the grid focused and not editing, Return starts editing the current row in the first
    // editor.
    press(Qt::Key_Return);  // edits the row
    ASSERT_TRUE(f.grid->isEditing());
    EXPECT_EQ(QApplication::focusWidget(), f.editor(1));
    EXPECT_TRUE(f.editor(2)->isVisible());
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.editor(2));
    f.editor(2)->selectAll();
    type("otra");
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);  // past the last editor: the focus sink commits
    EXPECT_EQ(f.grid->aData->at(0).at(1).text(), "otra");
    // The posted Down arrow went past the last row: a new row in edit with the defaults.
    ASSERT_TRUE(f.grid->isEditing());
    // The new row is appended after the single row, at view position 2, with Cantidad's default
    // already in its editor.
    EXPECT_EQ(f.grid->nNewRecord, GridModel::newAppend);
    EXPECT_EQ(f.grid->FnRow, ViewPos(2));
    EXPECT_EQ(QApplication::focusWidget(), f.editor(1));
    EXPECT_EQ(f.editor(3)->xValue().number(), 1);
    // Esc removes the pending row and leaves the count as it was.
    press(Qt::Key_Escape);
    EXPECT_FALSE(f.grid->isEditing());
    // Both the row count and the data go back to one row.
    EXPECT_EQ(f.grid->nLen, 1);
    EXPECT_EQ(f.grid->aData->size(), 1u);
    EXPECT_TRUE(f.grid->hasFocus());
    EXPECT_FALSE(f.editor(1)->isVisible());
}

TEST(GridEditing, AnErrorInOnSaveKeepsTheRowInEdit)
{
    GridOnForm f(1);
    std::vector<std::string> reported;
    // setErrorHandler returns the previous handler, which is put back before the checks; the
    // lambda holds reported by reference.
    const ErrorHandler before = setErrorHandler([&reported](const ErrorObject &e) { reported.push_back(e.description); });
    f.grid->OnSave = [](GridModel &, int) -> Value { throw ErrorObject("test", 1, "Falta el nombre"); };
    press(Qt::Key_Return);
    type("X9");
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    setErrorHandler(before);
    EXPECT_EQ(reported, std::vector<std::string>{"Falta el nombre"});
    // After the OnSave error, the editor still holds "X9" and aData keeps "C1": nothing was
    // committed.
    EXPECT_TRUE(f.grid->isEditing());
    EXPECT_EQ(f.editor(1)->xValue().text(), "X9");
    EXPECT_EQ(f.grid->aData->at(0).at(0).text(), "C1");
}

TEST(GridEditing, KeysTheGridDoesNotHandleReachTheForm)
{
    GridOnForm f(3);
    press(Qt::Key_F5);
    press(Qt::Key_Down);
    // F5 passes through to the form; Down moves the grid from row 1 to 2 and never reaches it.
    EXPECT_EQ(f.form.keys, std::vector<int>{Qt::Key_F5});
    EXPECT_EQ(f.grid->FnRow, ViewPos(2));
}

TEST(GridEditing, DropListHeights)
{
    GridOnForm f(1);
    press(Qt::Key_Return);
    TBrowseEdit *edit = f.editor(2);
    edit->SetEditMode(TBrowseEdit::emLIST);
    for (const int count : {3, 100}) {
        SCOPED_TRACE(count);
        List items;
        for (int i = 1; i <= count; ++i)
            items.push_back(Value("Elemento " + std::to_string(i)));
        edit->aItems = Value(items);
        edit->ShowDropList();
        auto *drop = dynamic_cast<TDropList *>(edit->oDrop.data());
        ASSERT_NE(drop, nullptr);
        EXPECT_TRUE(edit->lDropped);
        const int itemHeight = drop->oLB->sizeHintForRow(0);
        if (count == 3) {
            // Three items fit with 4 pixels to spare and no scroll bar; a hundred items are capped
            // at 250 pixels with a scroll bar always on.
            EXPECT_EQ(drop->oLB->height(), 3 * itemHeight + 4);
            EXPECT_EQ(drop->oLB->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        } else {
            EXPECT_EQ(drop->oLB->height(), 250);
            EXPECT_EQ(drop->oLB->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        }
        // The frame adds 2 pixels to the list's height.
        EXPECT_EQ(drop->height(), drop->oLB->height() + 2);
        EXPECT_GE(drop->oLB->width(), edit->width() + 5);
        // Under the editor, on its monitor.
        EXPECT_EQ(drop->geometry().top(), edit->mapToGlobal(QPoint(0, edit->height() + 1)).y());
        press(Qt::Key_Escape);
        // The short wait lets the closed popup report back, so lDropped is false and the row is
        // still in edit.
        QTest::qWait(10);
        EXPECT_FALSE(edit->lDropped);
        EXPECT_TRUE(f.grid->isEditing());
    }
}

TEST(GridEditing, ChoosingFromTheListStoresTheBoundValue)
{
    GridOnForm f(1);
    press(Qt::Key_Return);
    TBrowseEdit *edit = f.editor(2);
    edit->SetEditMode(TBrowseEdit::emLIST);
    edit->aItems = Value(List{Value("Alfa"), Value("Beta")});
    edit->aItemsBound = Value(List{Value("A"), Value("B")});
    int selected = 0;
    edit->OnSelectItem = [&selected](TBrowseEdit *, int item) { selected = item; };
    edit->setFocus();
    press(Qt::Key_F4);
    ASSERT_TRUE(edit->lDropped);
    press(Qt::Key_Down);
    // Only Return chooses; the second item is reported as 2, so items count from 1, and the editor
    // takes its bound value "B".
    EXPECT_EQ(selected, 0);  // moving through the list chooses nothing
    press(Qt::Key_Return);
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(edit->xValue().text(), "B");
    EXPECT_FALSE(edit->lDropped);
}

TEST(GridEditing, ReadOnlyListSearchWrapsRound)
{
    GridOnForm f(1);
    press(Qt::Key_Return);
    TBrowseEdit *edit = f.editor(2);
    edit->SetEditMode(TBrowseEdit::emLIST);
    edit->aItems = Value(List{Value("Azul"), Value("blanco"), Value("Burdeos"), Value("Canela")});
    edit->setReadOnly(true);
    edit->SetValue(Value("Azul"));
    edit->setFocus();
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        press(Qt::Key_B);
        seen.push_back(edit->xValue().text());
    }
    // Each B jumps to the next item that starts with b or B, wrapping past the end: Azul, then
    // blanco, Burdeos, and back to blanco.
    EXPECT_EQ(seen, (std::vector<std::string>{"blanco", "Burdeos", "blanco"}));
    press(Qt::Key_Up);
    // Up steps to the previous item, from blanco to Azul.
    EXPECT_EQ(edit->xValue().text(), "Azul");
}

TEST(GridEditing, TimeHelpInTheEditor)
{
    GridOnForm f(1);
    press(Qt::Key_Return);
    TBrowseEdit *edit = f.editor(2);
    edit->SetEditMode(TBrowseEdit::emTIME);
    edit->SetPicture("99:99");
    struct Case
    {
        const char *typed;
        const char *shown;
    };
    for (const Case &c : {Case{"9.", "09:00"}, Case{"12.5", "12:05"}}) {
        SCOPED_TRACE(c.typed);
        edit->setFocus();
        QCoreApplication::processEvents();  // the selection on entry
        edit->SetValue(Value(std::string()));
        edit->setCursorPosition(0);
        type(c.typed);
        // The dot completes the time; a case that already ends in one gets no second dot.
        if (std::string(c.typed).back() != '.')
            type(".");
        EXPECT_EQ(edit->text().toStdString(), c.shown);
        // The cursor ends at position 3, just after the colon.
        EXPECT_EQ(edit->cursorPosition(), 3);
    }
}

TEST(GridEditing, CalendarsOfTwoGridsEachKeepTheirOwnState)
{
    GridOnForm first(1);
    GridOnForm second(1);
    TBrowseEdit *a = first.editor(2);
    TBrowseEdit *b = second.editor(2);
    for (TBrowseEdit *edit : {a, b})
        edit->SetEditMode(TBrowseEdit::emCALENDAR);
    // Date counts days from 1899-12-30, as the check below shows.
    a->SetValue(Value(Date{45000}));  // a date with a day: the calendar starts on it
    a->ShowDropList();
    auto *calendarA = dynamic_cast<TDropCalendar *>(a->oDrop.data());
    ASSERT_NE(calendarA, nullptr);
    EXPECT_EQ(calendarA->oCalendar->selectedDate(), QDate(1899, 12, 30).addDays(45000));
    b->ShowDropList();
    ASSERT_TRUE(b->lDropped);
    // An empty date shows the calendar's own default month.
    auto *calendarB = dynamic_cast<TDropCalendar *>(b->oDrop.data());
    ASSERT_NE(calendarB, nullptr);
    EXPECT_EQ(calendarB->oCalendar->selectedDate(), QDate::currentDate());
    // Ok picks the date and closes B's drop list.
    calendarB->Ok(QDate(2024, 2, 29));
    QTest::qWait(10);
    // Whatever the second owner did, the first editor's state is its own.
    EXPECT_FALSE(b->lDropped);
    EXPECT_EQ(b->xValue().date().day, QDate(1899, 12, 30).daysTo(QDate(2024, 2, 29)));
    EXPECT_EQ(a->xValue().date().day, 45000);
    // Closes any popup still open; A's drop must then report closed and release its widget.
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    QTest::qWait(10);
    EXPECT_FALSE(a->lDropped);
    EXPECT_EQ(a->oDrop, nullptr);
    a->ShowDropList();
    EXPECT_TRUE(a->lDropped);
    EXPECT_FALSE(b->lDropped);
    press(Qt::Key_Escape);
    QTest::qWait(10);
    EXPECT_FALSE(a->lDropped);
}

QPoint inHeader(const TEditBrowse &grid, int x)
{
    // Five pixels above the client area falls in the header row.
    return grid.clientRect().topLeft() + QPoint(x, -5);
}

TEST(GridEditing, HeaderReleaseOutsideClicksNothingAndTheMarginDoesNotEdit)
{
    GridOnForm f(3);
    f.grid->lAllowColClick = true;
    f.grid->nMarginWidth = 12;
    std::vector<int> headerClicks;
    f.grid->OnClick = [&headerClicks](GridModel &, int, ViewPos row, int col) {
        if (row.n == 0)
            headerClicks.push_back(col);
        return Value();
    };
    QTest::mousePress(f.grid, Qt::LeftButton, {}, inHeader(*f.grid, 100));
    // x = 100 lies past the first column's 80 pixels, in column 2.
    EXPECT_EQ(f.grid->nColPressed, 2);
    QTest::mouseRelease(f.grid, Qt::LeftButton, {}, f.grid->clientRect().topLeft() + QPoint(100, 40));
    // A press in the header and a release in the body make no click.
    EXPECT_TRUE(headerClicks.empty());
    QTest::mouseClick(f.grid, Qt::LeftButton, {}, inHeader(*f.grid, 100));
    EXPECT_EQ(headerClicks, std::vector<int>{2});

    // x = 4 lies inside the 12-pixel margin; double-clicking there selects row 2 without editing,
    // while the same row at x + 100 starts the edit.
    const QPoint margin = f.grid->clientRect().topLeft() + QPoint(4, 18 + 5);
    QTest::mouseDClick(f.grid, Qt::LeftButton, {}, margin);
    EXPECT_FALSE(f.grid->isEditing());
    EXPECT_EQ(f.grid->FnRow, ViewPos(2));
    QTest::mouseDClick(f.grid, Qt::LeftButton, {}, margin + QPoint(100, 0));
    EXPECT_TRUE(f.grid->isEditing());
}

TEST(GridEditing, AMemoColumnEditsSeveralLines)
{
    QWidget form;
    form.resize(420, 260);
    auto *grid = new TEditBrowse(&form);
    grid->setGeometry(10, 10, 400, 240);
    grid->AddCol(Value(1), "", Value("Código"), 80);
    // The last arguments make column 2 a memo shown three lines high, as the height check below
    // confirms.
    grid->AddCol(Value(2), "", Value("Notas"), 200, XEditBrwCol::taLEFT, -1, false, Value(true), 3);
    grid->SetData(std::make_shared<List>(List{Value(List{Value("C1"), Value(utf8ToAnsi("una\r\nlínea"))})}));
    grid->Create();
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    grid->setFocus();
    press(Qt::Key_Return);
    ASSERT_TRUE(grid->isEditing());
    auto *memo = static_cast<TEditBrwCol *>(grid->Column(2))->oMemo.data();
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isVisible());
    // The cell's "\r\n" appears in the memo as "\n" and is written back as "\r\n".
    EXPECT_EQ(memo->toPlainText(), QString::fromUtf8("una\nlínea"));
    // Three lines of "M" + 6, from one pixel above the row.
    EXPECT_EQ(memo->height(), 3 * memo->fontMetrics().boundingRect("M").height() + 6);
    EXPECT_EQ(memo->geometry().top(), grid->clientRect().top());
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), memo);
    press(Qt::Key_End);
    // Ctrl+End puts the cursor at the very end, so Return appends a line.
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    press(Qt::Key_Return);  // a new line, not the next editor
    type("dos");
    EXPECT_EQ(QApplication::focusWidget(), memo);
    press(Qt::Key_Tab);     // the focus sink: stored
    EXPECT_EQ(grid->aData->at(0).at(1).text(), utf8ToAnsi("una\r\nlínea\r\ndos"));
    // Esc in a memo cancels the row like any cell editor.
    ASSERT_TRUE(grid->isEditing());
    press(Qt::Key_Escape);
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(grid->aData->size(), 1u);
}

TEST(GridEditing, FilterBarWaitsHalfASecondAfterTheLastKey)
{
    GridOnForm f(3);
    int filters = 0;
    QElapsedTimer sinceLastKey;
    qint64 firstFilterAfterMs = -1;
    // Counts filter calls and times the first one from the last key.
    f.grid->OnFilter = [&](GridModel &, XEditBrwCol &) {
        if (++filters == 1)
            firstFilterAfterMs = sinceLastKey.elapsed();
        return Value();
    };
    f.grid->SetFilterBar(true);
    // The filter editor of the second column, Nombre.
    TBrowseEdit *filter = static_cast<TEditBrwCol *>(f.grid->Column(2))->oFilter;
    ASSERT_TRUE(filter->isVisible());
    EXPECT_EQ(filter->geometry().top(), f.grid->clientRect().top() + 1);
    filter->setFocus();
    type("fil");
    sinceLastKey.start();
    // The typing itself starts no filter.
    EXPECT_EQ(filters, 0);
    f.form.grab().save(TEST_BINARY_DIR "/grid_filter_bar.png");
    // Not before about half a second (a coarse timer may fire 5 % early), however late a busy
    // machine makes it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return filters == 1; }, hangGuardMs));
    // 450 ms leaves room for the 5 % early firing.
    EXPECT_GE(firstFilterAfterMs, 450);
    // Left before the wait is over: at once; left with no change: nothing.
    type("a");
    f.grid->setFocus();
    // Leaving the filter with a pending change filters at once, without the wait.
    EXPECT_EQ(filters, 2);
    filter->setFocus();
    f.grid->setFocus();
    QTest::qWait(600);
    // Entering and leaving with no change starts no filter, even after 600 ms.
    EXPECT_EQ(filters, 2);
}

}  // namespace
