// A person's road through a document form, keyboard only: lines typed into the grid are
// numbered as they are stored, one inserted with Insert between two others, one deleted
// with its question, and the save writes them in their order.
#include "DocumentFixture.h"

#include "common/Ansi.h"
#include "grid/TBrowseEdit.h"
#include "grid/TEditBrowse.h"

#include <QApplication>
#include <QPointer>
#include <QtTest/QTest>

namespace {

void settle()
{
    for (int round = 0; round < 4; ++round)
        QCoreApplication::processEvents();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
    settle();
}

void type(const char *text)
{
    QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(text));
    settle();
}

// One line: article, quantity and amount, Tab after each cell.
void typeLine(const char *article, const char *quantity, const char *net)
{
    type(article);
    press(Qt::Key_Tab);
    type(quantity);
    press(Qt::Key_Tab);
    type(net);
    press(Qt::Key_Tab);
}

class DocumentTyping : public DocumentFixture
{
};

TEST_F(DocumentTyping, LinesTypedIntoTheGridAreNumberedAndSaved)
{
    QPointer<EntryForm> form = new EntryForm;
    form->NewRecord();
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    form->oGrid->setFocus();
    settle();
    if (!form->oGrid->isEditing())
        press(Qt::Key_Down);
    ASSERT_TRUE(form->oGrid->isEditing());

    typeLine("ART1", "2", "4");
    typeLine("ART2", "3", "9");
    type("ART3");
    press(Qt::Key_Tab);
    type("1");
    form->grab().save(TEST_BINARY_DIR "/document_form_editing.png");
    press(Qt::Key_Tab);
    type("5");
    press(Qt::Key_Tab);
    press(Qt::Key_Escape);  // the fourth row, started by the advance, is given up
    EXPECT_EQ(form->numbers(), "-8/- -16/- -24/-");
    EXPECT_TRUE(form->oOk->isEnabled());
    ASSERT_TRUE(form->Guardar());
    EXPECT_EQ(form->numbers(), "8/8 16/16 24/24");

    // Insert a line before the second one, delete the third one after its question.
    form->oGrid->GoTo(DataIndex(2));
    form->oGrid->lCanInsert = true;
    form->oGrid->Insert();
    settle();
    ASSERT_TRUE(form->oGrid->isEditing());
    typeLine("ART3", "7", "35");
    press(Qt::Key_Escape);
    EXPECT_EQ(form->numbers(), "8/8 -12/- 16/16 24/24");
    form->oGrid->GoTo(DataIndex(3));
    form->oGrid->Delete();
    settle();
    ASSERT_FALSE(questions.empty());
    EXPECT_EQ(questions.back(), BaseFrmDocWords::deleteQuestion);
    EXPECT_EQ(form->numbers(), "8/8 -12/- 24/24");
    ASSERT_TRUE(form->Guardar());
    EXPECT_EQ(host.db().QueryValue("SELECT group_concat(NLinea || ':' || Articulo || 'x' || Cantidad, ' ') FROM "
                                   "(SELECT * FROM Lineas ORDER BY NLinea)")
                  .text(),
              "8:ART1x2.0 12:ART3x7.0 24:ART3x1.0");
    form->Close(true);
}

}  // namespace
