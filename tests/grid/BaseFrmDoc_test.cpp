// The document form: numbering lines as they are added and inserted, writing them in one
// transaction with the stock engine, two stations on one document, a document emptied of
// its lines, the change register's text, a save that fails, the check of a computed number,
// a form without a window and the focused control after a save.
#include "CountingEdit.h"
#include "DocumentFixture.h"

#include "common/Dates.h"
#include "data/Empresas.h"
#include "data/SQLDataset.h"
#include "forms/MsgNoWait.h"
#include "forms/TEdit.h"
#include "grid/LineNumbering.h"
#include "grid/TEditBrowse.h"
#include "stock/StockEngine.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QtTest/QTest>
#include <optional>

namespace {

// Adds helpers that read back what a save wrote: the stored lines of a document and every stock
// figure.
class BaseFrmDoc : public DocumentFixture
{
protected:
    // A form on a new document with the lines given, saved.
    std::string savedDocument(const std::vector<std::tuple<const char *, double, double>> &lines)
    {
        EntryForm form;
        form.NewRecord();
        for (const auto &[article, quantity, net] : lines)
            form.appendLine(article, quantity, net);
        // A failed save is recorded as a test failure, but the number shown on the form is still
        // returned.
        EXPECT_TRUE(form.Guardar());
        return form.number();
    }

    std::string storedLines(const std::string &number)
    {
        std::string text;
        // Only 'EN' lines are read, in NLinea order, as "NLinea:ArticuloxCantidad" joined by
        // spaces, e.g. "8:ART1x1 16:ART2x2". A document without lines gives "".
        for (const Row &row : host.db().QueryArray(
                 "SELECT NLinea, Articulo, Cantidad FROM Lineas WHERE Tipo='EN' AND Numero=? ORDER BY NLinea", {number}))
            text += (text.empty() ? "" : " ") + row[0].toString() + ":" + row[1].text() + "x" + row[2].toString();
        return text;
    }

    // Every stock figure the engine keeps, as text.
    std::string stockFigures()
    {
        std::string text;
        for (const char *sql : {"SELECT * FROM Articulos ORDER BY Codigo", "SELECT * FROM Stocks ORDER BY 1,2,3",
                                "SELECT Tipo,Numero,NLinea,Stock,Existencias,PMC,StockVar,StockTienda,StockTienda2 "
                                "FROM Lineas ORDER BY 1,2,3"}) {
            // Every cell is followed by '|' and every row by a newline. The ORDER BY clauses keep
            // two snapshots comparable text for text.
            for (const Row &row : host.db().QueryArray(sql)) {
                for (const Value &value : row)
                    text += value.toString() + "|";
                text += "\n";
            }
        }
        return text;
    }

    // The figures after the saves equal a recomputation of every article from its lines.
    void expectStockAgreesWithRecomputation()
    {
        const std::string saved = stockFigures();
        // Only the three articles the tests use are recomputed.
        for (const char *article : {"ART1", "ART2", "ART3"})
            STOCKARTICULO(article);
        EXPECT_EQ(saved, stockFigures());
    }
};

TEST_F(BaseFrmDoc, AppendedAndInsertedLinesAreNumberedAndSaved)
{
    EntryForm form;
    form.NewRecord();
    form.appendLine("ART1", 1, 2);
    form.appendLine("ART2", 2, 6);
    form.appendLine("ART3", 3, 15);
    // As these assertions read, an unsaved line shows its working number negated and "-" as its
    // stored number. New lines are numbered in steps of 8.
    EXPECT_EQ(form.numbers(), "-8/- -16/- -24/-");
    EXPECT_TRUE(form.Modificado());
    ASSERT_TRUE(form.Guardar());
    EXPECT_EQ(form.number(), "EN0001");
    EXPECT_EQ(form.numbers(), "8/8 16/16 24/24");
    EXPECT_FALSE(form.Modificado());
    EXPECT_EQ(storedLines("EN0001"), "8:ART1x1 16:ART2x2 24:ART3x3");

    // Inserting before the second line takes 12, halfway between 8 and 16.
    form.insertLine(2, "ART3", 4, 20);
    EXPECT_EQ(form.numbers(), "8/8 -12/- 16/16 24/24");
    ASSERT_TRUE(form.Guardar());
    EXPECT_EQ(storedLines("EN0001"), "8:ART1x1 12:ART3x4 16:ART2x2 24:ART3x3");

    // Between 8 and 9 the new line takes 9 and the old 9 moves on first.
    host.db().Execute("UPDATE Lineas SET NLinea=9 WHERE Numero='EN0001' AND NLinea=12");
    form.LoadRecord({"EN0001"});
    form.insertLine(2, "ART1", 5, 10);
    EXPECT_EQ(form.numbers(), "8/8 -9/- 13/9 16/16 24/24");
    ASSERT_TRUE(form.Guardar());
    EXPECT_EQ(storedLines("EN0001"), "8:ART1x1 9:ART1x5 13:ART3x4 16:ART2x2 24:ART3x3");
    expectStockAgreesWithRecomputation();
}

TEST_F(BaseFrmDoc, AnotherStationsNewLinesPushOursAfterTheLastStoredLine)
{
    const std::string number = savedDocument({{"ART1", 1, 2}, {"ART2", 1, 3}});
    EntryForm first, second;
    first.LoadRecord({number});
    second.LoadRecord({number});
    first.appendLine("ART3", 7, 35);
    second.appendLine("ART1", 4, 8);
    second.appendLine("ART2", 5, 15);
    ASSERT_TRUE(first.Guardar());
    ASSERT_TRUE(second.Guardar());
    // The first station stores ART3 as 24. The second station's two new lines, also numbered from
    // 24 on its form, are pushed after it to 32 and 40.
    EXPECT_EQ(storedLines(number), "8:ART1x1 16:ART2x1 24:ART3x7 32:ART1x4 40:ART2x5");
    // The second station shows the lines as stored after its save.
    EXPECT_EQ(second.numbers(), "8/8 16/16 24/24 32/32 40/40");
    expectStockAgreesWithRecomputation();
}

TEST_F(BaseFrmDoc, ChangingAndDeletingLinesKeepsTheStockRight)
{
    const std::string number = savedDocument({{"ART1", 10, 20}, {"ART2", 4, 12}, {"ART1", 3, 9}});
    expectStockAgreesWithRecomputation();
    EntryForm form;
    form.LoadRecord({number});
    form.changeLine(1, 6, 18);
    form.deleteLine(2);
    form.insertLine(1, "ART2", 2, 7);
    EXPECT_EQ(form.numbers(), "-4/- -8/8 24/24");
    EXPECT_EQ(form.aBorrados[0], std::vector<double>{16});
    ASSERT_TRUE(form.Guardar());
    EXPECT_EQ(storedLines(number), "4:ART2x2 8:ART1x6 24:ART1x3");
    EXPECT_TRUE(form.aBorrados[0].empty());
    expectStockAgreesWithRecomputation();
    // ART1 keeps 6 from the changed line plus 3, which is 9. ART2 keeps only the inserted 2,
    // because its line of 4 was deleted.
    EXPECT_EQ(figure("SELECT Stock FROM Articulos WHERE Codigo='ART1'"), 9);
    EXPECT_EQ(figure("SELECT Stock FROM Articulos WHERE Codigo='ART2'"), 2);
}

TEST_F(BaseFrmDoc, ASavedDocumentOpenedWithoutPermissionToModifyHasItsLinesLocked)
{
    const std::string number = savedDocument({{"ART1", 1, 2}, {"ART2", 2, 6}});
    struct Permissions
    {
        Permissions()
        {
            // A permission entry for "Entradas" with five unset levels refuses modification. The
            // destructor clears the list so later cases start without it.
            OEMPRESA->aPermisos.push_back(PermissionEntry{});
            OEMPRESA->aPermisos.back().name = "Entradas";
            OEMPRESA->aPermisos.back().levels.assign(5, std::nullopt);
        }
        ~Permissions() { OEMPRESA->aPermisos.clear(); }
    };
    const struct
    {
        bool granted;
    } cases[] = {{true}, {false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.granted ? "granted" : "refused");
        // Declared before the form, so each refused case destroys the form first and then removes
        // the permission.
        std::optional<Permissions> refused;
        if (!c.granted)
            refused.emplace();
        EntryForm form;
        form.LoadRecord({number});
        EXPECT_EQ(form.numbers(), "8/8 16/16");
        EXPECT_EQ(form.oGrid->lCanEdit, c.granted);
        EXPECT_EQ(form.oGrid->lCanAppend, c.granted);
        EXPECT_EQ(form.oGrid->lCanDelete, c.granted);
        if (!c.granted) {
            EXPECT_FALSE(form.oGrid->lCanInsert);
        }
        EXPECT_EQ(form.oTienda->isReadOnly(), !c.granted);
    }
}

TEST_F(BaseFrmDoc, DeletingEveryLineDeletesTheDocumentUnlessItMayBeEmpty)
{
    // Both rounds use the same fixture database, so the second round saves a document with a new
    // number.
    for (bool mayBeEmpty : {false, true}) {
        SCOPED_TRACE(mayBeEmpty ? "may be empty" : "may not be empty");
        const std::string number = savedDocument({{"ART1", 1, 2}, {"ART2", 1, 3}});
        EntryForm form;
        form.lCanBeEmpty = mayBeEmpty;
        form.LoadRecord({number});
        form.deleteLine(1);
        form.deleteLine(1);
        ASSERT_TRUE(form.Guardar());
        EXPECT_EQ(storedLines(number), "");
        // When the document may not be empty, deleting every line deletes its header too, and the
        // form goes back to a new record.
        EXPECT_EQ(figure("SELECT count(*) FROM Documentos WHERE Numero=?", {number}), mayBeEmpty ? 1 : 0);
        EXPECT_EQ(form.lNewRecord, !mayBeEmpty);
    }
    expectStockAgreesWithRecomputation();
    // A new document without lines is not saved.
    EntryForm empty;
    empty.NewRecord();
    empty.SetModificado();
    EXPECT_FALSE(empty.Guardar());
    // The one header left is the may-be-empty document from the loop.
    EXPECT_EQ(figure("SELECT count(*) FROM Documentos"), 1);
}

TEST_F(BaseFrmDoc, AFailedSaveKeepsEveryChangeForTheNextSave)
{
    const std::string number = savedDocument({{"ART1", 1, 2}, {"ART2", 1, 3}, {"ART3", 1, 5}});
    const std::string stockBefore = stockFigures();
    EntryForm form;
    form.LoadRecord({number});
    form.changeLine(1, 9, 18);
    form.deleteLine(2);
    form.appendLine("ART3", 2, 10);
    // The trigger aborts every insert into Lineas, so the save fails after changes have begun to
    // be written. An unchanged stock snapshot shows they were all undone.
    host.db().Execute("CREATE TRIGGER refuse BEFORE INSERT ON Lineas BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
    EXPECT_FALSE(form.Guardar());
    // The appended line was numbered 32, after the stored 24, and it stays unsaved.
    EXPECT_EQ(form.numbers(), "-8/8 24/24 -32/-");
    EXPECT_EQ(form.aBorrados[0], std::vector<double>{16});
    EXPECT_TRUE(form.Modificado());
    EXPECT_EQ(storedLines(number), "8:ART1x1 16:ART2x1 24:ART3x1");
    EXPECT_EQ(stockFigures(), stockBefore);

    host.db().Execute("DROP TRIGGER refuse");
    ASSERT_TRUE(form.Guardar());
    EXPECT_EQ(storedLines(number), "8:ART1x9 24:ART3x1 32:ART3x2");
    expectStockAgreesWithRecomputation();
}

TEST_F(BaseFrmDoc, AFailedSaveOfANewDocumentLeavesItNewWithItsTemplate)
{
    host.db().Execute("CREATE TRIGGER refuse BEFORE INSERT ON Lineas BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
    EntryForm form;
    form.NewRecord();
    form.appendLine("ART1", 1, 2);
    EXPECT_FALSE(form.Guardar());
    EXPECT_TRUE(form.lNewRecord);
    // The number template stays on the form, and a real number is only taken by the save that
    // succeeds.
    EXPECT_EQ(form.number(), "EN????");
    EXPECT_EQ(figure("SELECT count(*) FROM Documentos"), 0);
    host.db().Execute("DROP TRIGGER refuse");
    ASSERT_TRUE(form.Guardar());
    EXPECT_EQ(form.number(), "EN0001");
    EXPECT_EQ(storedLines("EN0001"), "8:ART1x1");
}

TEST_F(BaseFrmDoc, NumbersAndTheirFailures)
{
    // EN00A1 is not numeric and EN0050 belongs to type AL, so the next EN number follows EN0007.
    host.db().Execute("INSERT INTO Documentos(Tipo, Numero) VALUES('EN','EN0007'),('EN','EN00A1'),('AL','EN0050')");
    EXPECT_EQ(savedDocument({{"ART1", 1, 2}}), "EN0008");

    // A typed number that exists is refused with the alert.
    EntryForm typed;
    typed.NewRecord();
    typed.oNumero->SetValue("EN0008");
    typed.appendLine("ART1", 1, 2);
    EXPECT_FALSE(typed.Guardar());
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back(), BaseFrmDocWords::duplicateNumber);

    // No number left under the template.
    host.db().Execute("INSERT INTO Documentos(Tipo, Numero) VALUES('EN','EN9999')");
    EntryForm full;
    full.NewRecord();
    full.appendLine("ART1", 1, 2);
    EXPECT_FALSE(full.Guardar());
    EXPECT_EQ(alerts.back(), BaseFrmDocWords::noDocumentNumber);
    EXPECT_EQ(full.number(), "EN????");
}

TEST_F(BaseFrmDoc, TheChangeRegisterDescribesTheLines)
{
    const std::string number = savedDocument({{"ART1", 1, 2}, {"ART2", 1, 3}});
    EntryForm form;
    form.LoadRecord({number});
    form.changeLine(1, 3, 6);
    form.deleteLine(2);
    form.appendLine("ART3", 2, 10);
    // The register text has a header, then "+" for added lines, "<" and ">" for the old and new
    // sides of a changed line, and "-" for deleted lines, separated by CRLF.
    EXPECT_EQ(form.ResumenLineas(),
              "Lineas (Artículo|Cantidad|Importe):\r\n+|ART3|2|10\r\n<|ART1|1|2\r\n>|ART1|3|6\r\n-|ART2|1|3"_ansi);
    ASSERT_TRUE(form.Guardar());
    EXPECT_EQ(host.db().QueryValue("SELECT Info FROM RegistroDatos WHERE Op='Upd'").text(),
              "Lineas (Artículo|Cantidad|Importe):\r\n+|ART3|2|10\r\n<|ART1|1|2\r\n>|ART1|3|6\r\n-|ART2|1|3"_ansi);
    EXPECT_EQ(form.ResumenLineas(), "");
}

}  // namespace

namespace {

// Records whether the please-wait window is up while the lines are written.
class WatchedEntryForm : public EntryForm
{
public:
    bool waitShown = false;
    bool SaveLine(int g, const List &row, double number) override
    {
        // Checked at every line written, so a window shown at any point during the write is
        // noticed.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (dynamic_cast<TMsgNoWait *>(window) && window->isVisible())
                waitShown = true;
        return EntryForm::SaveLine(g, row, number);
    }
};

TEST_F(BaseFrmDoc, ThePleaseWaitWindowShowsAboveAHundredRows)
{
    // 100 rows is the last count written without the window; 101 must show it.
    for (int rows : {100, 101}) {
        SCOPED_TRACE(rows);
        QPointer<WatchedEntryForm> form = new WatchedEntryForm;
        form->NewRecord();
        for (int i = 0; i < rows; ++i)
            form->appendLine("ART1", 1, 2);
        form->Show();
        // Showing the form keeps its one save button, enabled by the changes.
        EXPECT_EQ(form->oToolbar->buttons().size(), 1);
        EXPECT_TRUE(form->oOk->isEnabled());
        ASSERT_TRUE(form->Guardar());
        EXPECT_EQ(form->waitShown, rows > 100);
        form->Close(true);
    }
}

TEST_F(BaseFrmDoc, GoingToALineByItsStoredNumber)
{
    const std::string number = savedDocument({{"ART1", 1, 2}, {"ART2", 2, 6}, {"ART3", 3, 15}});
    EntryForm form;
    form.LoadRecord({number});
    // The one grid is put in the place of the first, second or third grid in turn; the
    // other places stay empty, so a code that addresses another grid moves nothing.
    const struct { int place; double code; long row; } cases[] = {
        {0, 16, 2}, {0, 8, 1}, {0, 24, 3},
        {0, -16, 3}, {1, -16, 2}, {1, 16, 3},                      // negative: the second grid
        {2, 1000000016, 2}, {0, 1000000016, 3}, {1, 1000000016, 3},  // the third, less 1000000000
        {0, 0, 3}, {0, 99, 3},                                      // nothing; no such line
    };
    TEditBrowse *grid = form.oGrid;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.place) + " " + std::to_string(c.code));
        form.oLineas = c.place == 0 ? grid : nullptr;
        form.oLineas2 = c.place == 1 ? grid : nullptr;
        form.oLineas3 = c.place == 2 ? grid : nullptr;
        // Each case starts on row 3, so a code that moves nothing leaves row 3.
        grid->GoTo(DataIndex(3));
        form.GotoLinea(c.code);
        EXPECT_EQ(grid->nRow().n, c.row);
    }
    // The grid goes back to the first place so the form ends as it was built.
    form.oLineas = grid;
    form.oLineas2 = form.oLineas3 = nullptr;
}

// A number edit that notes each value it is asked to check.
class CheckedNumberEdit : public TEdit
{
public:
    using TEdit::TEdit;
    std::vector<std::string> checked;
    bool Valid() override
    {
        // Notes the value before validating, so a refused value is recorded too.
        checked.push_back(xValue().text());
        return TEdit::Valid();
    }
};

TEST_F(BaseFrmDoc, TheComputedNumberIsCheckedBeforeTheHeaderIsWritten)
{
    EntryForm form;
    auto *edit = new CheckedNumberEdit(form.oNumero->parentWidget());
    edit->setGeometry(form.oNumero->geometry());
    delete form.oNumero;
    form.oNumero = edit;
    // The new edit also replaces the first key control, the one the form checks, not only the
    // oNumero field.
    form.aKeyControls.front() = edit;
    form.NewRecord();
    form.appendLine("ART1", 1, 2);
    ASSERT_TRUE(form.Guardar());
    ASSERT_FALSE(edit->checked.empty());
    EXPECT_EQ(edit->checked.back(), "EN0001");
}

// A document form whose window was never made.
class WindowlessDocument : public TBaseFrmDoc
{
public:
    WindowlessDocument() : TBaseFrmDoc(EntryForm::makeOwner())
    {
        oTable = std::make_shared<TSQLQuery>(*ODB, "SELECT * FROM Documentos WHERE 0", Params{}, "Documentos");
        oTable->Open();
    }
    int started = 0;
    // Counts calls to Nuevo, which must not run while the form has no window.
    void Nuevo(const List &) override { ++started; }
};

TEST_F(BaseFrmDoc, ANewDocumentNeedsTheFormsWindow)
{
    WindowlessDocument form;
    form.NewRecord();
    // Before Create, NewRecord does not start a document.
    EXPECT_EQ(form.started, 0);
    form.Create();
    form.NewRecord();
    EXPECT_EQ(form.started, 1);
}

TEST_F(BaseFrmDoc, AfterASaveTheFocusedControlStartsItsEditingAfresh)
{
    QPointer<EntryForm> form = new EntryForm;
    auto *edit = new CountingEdit(form->client());
    edit->setGeometry(104, 20, 100, 24);
    form->NewRecord();
    form->Show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    edit->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    const int before = edit->started;
    form->appendLine("ART1", 1, 2);
    ASSERT_TRUE(form->Guardar());
    // Exactly one fresh editing start follows the save, not one per written line.
    EXPECT_EQ(edit->started, before + 1);
    form->Close(true);
}

}  // namespace
