// Pictures of the record form, the document form with lines and its status bar, and the
// close question, for a person to look at; a few geometry and pixel checks with them.
#include "DocumentFixture.h"

#include "common/Ansi.h"
#include "forms/CloseQuestion.h"
#include "forms/TEdit.h"
#include "grid/TEditBrowse.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>

namespace {

class DocumentPictures : public DocumentFixture
{
protected:
    void TearDown() override
    {
        // The handler below captures locals, so it is cleared before the fixture's teardown.
        setCloseQuestionHandler({});
        DocumentFixture::TearDown();
    }
    // The pictures are written under TEST_BINARY_DIR and replaced on each run.
    static QString picturePath(const char *name) { return QString(TEST_BINARY_DIR "/") + name; }
};

TEST_F(DocumentPictures, RecordForm)
{
    host.db().Execute("INSERT INTO Clientes(Codigo, Nombre, Telefono) VALUES('CL0042', ?, '976 55 44 33')",
                      {"Ferretería Ruiz"_ansi});
    QPointer<CustomerForm> form = new CustomerForm;
    form->LoadRecord({"CL0042"});
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    form->oNombre->SetValue("Ferretería Ruiz e Hijos"_ansi);
    form->SetModificado();
    form->SetStatus(stInfo, "Cliente desde 2019");
    const QImage image = form->grab().toImage();
    image.save(picturePath("record_form.png"));
    // The status bar lies at the bottom of the client area, its icon drawn.
    const QRect bar = QRect(form->oStatusBar->mapTo(form.data(), QPoint(0, 0)), form->oStatusBar->size());
    // Both edges are mapped to form coordinates: the bar's last row must be the client area's last
    // row.
    EXPECT_EQ(bar.bottom(), form->client()->mapTo(form.data(), QPoint(0, form->client()->height() - 1)).y());
    EXPECT_FALSE(form->oStatusIcon->pixmap().isNull());
    EXPECT_TRUE(form->oOk->isEnabled());
    form->Close(true);
}

TEST_F(DocumentPictures, RecordFormTitleWithAndWithoutTheChangeHistoryClock)
{
    host.db().Execute("INSERT INTO Clientes(Codigo, Nombre) VALUES('CL0042', 'Ana')");
    registerFunction("RegistroDatos", [](const Arguments &) { return Value(); });
    QImage titles[2];
    for (const bool viewer : {false, true}) {
        if (viewer)
            registerFunction("VerRegistroDatos", [](const Arguments &) { return Value(); });
        QPointer<CustomerForm> form = new CustomerForm;
        form->LoadRecord({"CL0042"});
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        EXPECT_EQ(form->lClockIcon, viewer);
        // Indexed by the bool: 0 without the viewer, 1 with it.
        titles[viewer] = form->grab().toImage();
        titles[viewer].save(picturePath(viewer ? "record_form_clock.png" : "record_form_no_clock.png"));
        form->Close(true);
    }
    unregisterFunction("VerRegistroDatos");
    unregisterFunction("RegistroDatos");
    // The clock's place (80 to 60 pixels from the right edge of the caption) is drawn only
    // with the viewer.
    const int y = 15, width = titles[0].width();
    bool differs = false;
    for (int x = width - 80; x < width - 60; ++x)
        differs = differs || titles[0].pixel(x, y) != titles[1].pixel(x, y);
    EXPECT_TRUE(differs);
}

TEST_F(DocumentPictures, DocumentFormWithLinesAndTheCloseQuestion)
{
    QPointer<EntryForm> form = new EntryForm;
    form->NewRecord();
    form->appendLine("ART1", 12, 24);
    form->appendLine("ART2", 3, 9.75);
    form->appendLine("ART3", 1, 5);
    // The save leaves the record unmodified; the changed line and the notes that follow give the
    // close question something to ask about.
    ASSERT_TRUE(form->Guardar());
    form->changeLine(2, 4, 13);
    form->oNotas->setPlainText("Entrega parcial, falta una caja.");
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    form->SetStatus(stWarning, "Hay líneas sin guardar"_ansi);
    form->grab().save(picturePath("document_form.png"));
    form->oStatusBar->grab().save(picturePath("status_bar.png"));
    const QImage bar = form->oStatusBar->grab().toImage();
    // 20 pixels matches the bar's height at 100% scale in the status-bar test.
    EXPECT_EQ(bar.height(), 20);
    EXPECT_EQ(fromQt(form->oMessage->text()), "Hay líneas sin guardar"_ansi);

    bool asked = false;
    // The real box is shown only to picture it and check that Yes is its default. Answering Cancel
    // keeps the form open, so Close(true) then ends it.
    setCloseQuestionHandler([&](QWidget *parent, const std::string &text) {
        asked = true;
        QMessageBox *box = makeCloseQuestion(parent, text);
        box->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
        box->grab().save(picturePath("close_question.png"));
        EXPECT_EQ(static_cast<QAbstractButton *>(box->defaultButton()), box->button(QMessageBox::Yes));
        delete box;
        return QMessageBox::Cancel;
    });
    EXPECT_FALSE(form->Close());
    EXPECT_TRUE(asked);
    form->Close(true);
}

}  // namespace
