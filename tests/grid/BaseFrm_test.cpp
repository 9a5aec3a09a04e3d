// The record form: a numbered key on save (with another station taking the number), the
// change register, the close question, the status bar and the permission to edit.
#include "CountingEdit.h"
#include "DocumentFixture.h"

#include "data/Empresas.h"
#include "data/SQLDataset.h"
#include "data/SQLiteDataSource.h"
#include "forms/CloseQuestion.h"
#include "forms/TBtnBmp.h"
#include "kit/Layout.h"
#include "tests/kit/ScaleGuard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QtTest/QTest>
#include <QEvent>
#include <QLabel>

namespace {

// A company connection on which another station adds customer CL0009 just before our
// first write of a new customer.
class StationSource : public TSQLiteDataSource
{
public:
    using TSQLiteDataSource::TSQLiteDataSource;
    // Counts every WriteDatasetRow call on this connection; the test expects 2 when the first
    // write meets the station's row and the save counts again.
    int writes = 0;
    bool WriteDatasetRow(const std::string &table, int64_t &rowId, const ColumnNames &names, const Row &values,
                         const std::vector<bool> &changed) override
    {
        // Only the first write inserts CL0009. After CL0008:Ana the form's count gives CL0009, so
        // that attempt collides, and the retry runs with no further interference.
        if (++writes == 1)
            Execute("INSERT INTO Clientes(Codigo, Nombre) VALUES('CL0009', 'Otra')");
        // The competing insert has already run on this same connection, so the base write meets
        // CL0009 in place.
        return TSQLiteDataSource::WriteDatasetRow(table, rowId, names, values, changed);
    }
};

class BaseFrm : public DocumentFixture
{
protected:
    // The close-question handler captures a test's locals, so it is cleared before the fixture's
    // own teardown and is not left installed for the next test.
    void TearDown() override
    {
        setCloseQuestionHandler({});
        DocumentFixture::TearDown();
    }
    // Lists customers as Codigo:Nombre in key order, separated by spaces; a customer with no name
    // gives "CL0007:", as in the expectations.
    std::string customers()
    {
        std::string text;
        for (const Row &row : host.db().QueryArray("SELECT Codigo, Nombre FROM Clientes ORDER BY Codigo"))
            text += (text.empty() ? "" : " ") + row[0].text() + ":" + row[1].text();
        return text;
    }
    // A new customer typed and saved; the form's answer.
    bool saveNewCustomer(const std::string &name)
    {
        // The form is closed with Close(true) whatever Guardar answered, so a failed save still
        // ends the form.
        auto *form = new CustomerForm;
        form->NewRecord();
        form->oNombre->SetValue(name);
        // SetValue alone does not mark the record changed; without SetModificado, Guardar would
        // find nothing to save.
        form->SetModificado();
        const bool saved = form->Guardar();
        form->Close(true);
        return saved;
    }
};

TEST_F(BaseFrm, ANewRecordTakesTheNextNumberOfItsTemplate)
{
    // The test expects the count to ignore CL00A1: the next number after CL0007 is CL0008, and
    // CL00A1 stays last in key order.
    host.db().Execute("INSERT INTO Clientes(Codigo) VALUES('CL0007'),('CL00A1')");
    ASSERT_TRUE(saveNewCustomer("Ana"));
    EXPECT_EQ(customers(), "CL0007: CL0008:Ana CL00A1:");

    // Another station takes the number between our count and our write: the save counts again.
    {
        // A second connection to the host's file is installed as both ODB and the company's oDb,
        // so the form writes through it.
        auto station = std::make_shared<StationSource>(folder.file("retail.db"));
        ASSERT_TRUE(station->Connect());
        // The company connection is restored before any assertion, so a failed save cannot end the
        // test with the station connection still installed.
        const auto company = ODB;
        ODB = OEMPRESA->oDb = station;
        const bool saved = saveNewCustomer("Eva");
        ODB = OEMPRESA->oDb = company;
        station->Disconnect();
        ASSERT_TRUE(saved);
        // Two writes: the first with CL0009, taken by the station, then a fresh count and a second
        // write with CL0010.
        EXPECT_EQ(station->writes, 2);
    }
    EXPECT_EQ(customers(), "CL0007: CL0008:Ana CL0009:Otra CL0010:Eva CL00A1:");

    // No number left: the alert, nothing saved.
    host.db().Execute("INSERT INTO Clientes(Codigo) VALUES('CL9999')");
    // With CL9999 present the four-digit template has no next number; the fixture records the
    // noKeyValue alert raised through METROMSGALERT.
    EXPECT_FALSE(saveNewCustomer("Luis"));
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back(), BaseFrmWords::noKeyValue);
    EXPECT_EQ(host.db().QueryValue("SELECT count(*) FROM Clientes WHERE Nombre='Luis'", -1).number(), 0);
    // The register and the log keep the new records.
    EXPECT_EQ(host.db().QueryValue("SELECT group_concat(Registro, ' ') FROM RegistroDatos WHERE Op='New'").text(),
              "CL0008 CL0010");
    // Two logged inserts, Ana and Eva; neither the refused Luis nor the station's direct CL0009
    // insert counts.
    EXPECT_EQ(host.db().QueryValue("SELECT count(*) FROM Logging WHERE Op='New' AND Tabla='Clientes'", -1).number(), 2);
}

TEST_F(BaseFrm, AChangeIsRegisteredFieldByField)
{
    host.db().Execute("INSERT INTO Clientes(Codigo, Nombre, Telefono) VALUES('CL0001', 'Ana', '555')");
    CustomerForm form;
    // LoadRecord fills the edits but leaves the record unmodified.
    form.LoadRecord({"CL0001"});
    EXPECT_FALSE(form.Modificado());
    form.oNombre->SetValue("Eva");
    form.SetModificado();
    // OK follows Modificado through CustomerForm::Validar.
    EXPECT_TRUE(form.oOk->isEnabled());
    ASSERT_TRUE(form.Guardar());
    EXPECT_FALSE(form.Modificado());
    EXPECT_FALSE(form.oOk->isEnabled());
    EXPECT_EQ(customers(), "CL0001:Eva");
    // Only changed fields are registered, as "field: old -> new" ending in CR LF; Telefono stays
    // 555 and is absent.
    EXPECT_EQ(host.db().QueryValue("SELECT Info FROM RegistroDatos WHERE Op='Upd'").text(), "Nombre: Ana -> Eva\r\n");
    // Saving without a change has nothing to do.
    EXPECT_TRUE(form.Guardar());
}

// Cancel keeps the form open with modal result 0 and the old name; No closes and discards with 2;
// Yes saves and closes with 1.
TEST_F(BaseFrm, TheCloseQuestionDecidesWhatHappensToAChangedRecord)
{
    host.db().Execute("INSERT INTO Clientes(Codigo, Nombre) VALUES('CL0001', 'Ana')");
    struct Case
    {
        QMessageBox::StandardButton answer;
        bool closes;
        int modalResult;
        const char *stored;
    };
    const Case cases[] = {
        {QMessageBox::Cancel, false, 0, "CL0001:Ana"},
        {QMessageBox::No, true, 2, "CL0001:Ana"},
        {QMessageBox::Yes, true, 1, "CL0001:Eva"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.answer));
        std::vector<std::string> asked;
        setCloseQuestionHandler([&](QWidget *, const std::string &text) {
            asked.push_back(text);
            return c.answer;
        });
        // The QPointer turns null if the form is deleted on closing, so the checks below only
        // touch a form that still exists.
        QPointer<CustomerForm> form = new CustomerForm;
        form->LoadRecord({"CL0001"});
        form->Show();
        form->oNombre->SetValue("Eva");
        form->SetModificado();
        const bool closed = form->Close();
        EXPECT_EQ(closed, c.closes);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], "El registro ha sido modificado. ¿Desea guardarlo?"_ansi);
        if (form) {
            EXPECT_EQ(form->nModalResult, c.modalResult);
        }
        EXPECT_EQ(customers(), c.stored);
        if (form)
            form->Close(true);
        // Pending deferred deletes run so a closed form is gone before the next case installs its
        // handler.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(BaseFrm, StatusBarShowsCodedMessagesAndKeepsAStickyOne)
{
    CustomerForm form;
    // The test expects the leading \x02 byte to be read as stWarning and removed from the text.
    form.SetStatus("\x02" "Falta el nombre");
    EXPECT_EQ(form.statusCode(), stWarning);
    EXPECT_EQ(form.statusText(), "Falta el nombre");
    // The third argument makes the message sticky.
    form.SetStatus(stStop, "Sin permiso", true);
    EXPECT_EQ(form.statusCode(), stStop);
    // While a message is sticky, a code byte in a single string replaces neither its text nor its
    // code.
    form.SetStatus("\x01" "Otro");  // a message in the first argument leaves it too
    EXPECT_EQ(form.statusText(), "Sin permiso");
    EXPECT_EQ(form.statusCode(), stStop);
    form.SetStatus(stStop, "Sin permiso", true);
    // A call with no arguments does not clear a sticky message either.
    form.SetStatus();
    EXPECT_EQ(form.statusText(), "Sin permiso");
    // A code and a text passed apart do replace the sticky message.
    form.SetStatus(stInfo, "Guardado");
    EXPECT_EQ(form.statusText(), "Guardado");
    // Without a leading code byte the code falls to stNone.
    form.SetStatus("Sin icono");
    EXPECT_EQ(form.statusCode(), stNone);
    // A sticky message yields to the next message that comes with a text.
    form.SetStatus(stStop, "Sin permiso", true);
    form.SetStatus(stWarning, "Revise el nombre");
    EXPECT_EQ(form.statusText(), "Revise el nombre");
    EXPECT_EQ(form.statusCode(), stWarning);
    // lStickyStatus belongs to TBaseFrm itself rather than to one form, so the test checks it ends
    // false.
    EXPECT_FALSE(TBaseFrm::lStickyStatus);
}

TEST_F(BaseFrm, WithoutPermissionTheRecordIsLockedAndAChangeUndone)
{
    host.db().Execute("INSERT INTO Clientes(Codigo, Nombre) VALUES('CL0001', 'Ana')");
    // A Clientes entry whose five levels are all empty; the test expects it to deny editing.
    OEMPRESA->aPermisos.push_back(PermissionEntry{});
    OEMPRESA->aPermisos.back().name = "Clientes";
    OEMPRESA->aPermisos.back().levels.assign(5, std::nullopt);
    CustomerForm form;
    form.LoadRecord({"CL0001"});
    EXPECT_TRUE(form.oNombre->isReadOnly());
    EXPECT_TRUE(form.oOk->isEnabled() == false);
    form.oNombre->SetValue("Eva");
    form.SetModificado();
    // The change is undone: the record stays unmodified, the name returns to Ana and a stop status
    // explains why.
    EXPECT_FALSE(form.Modificado());
    EXPECT_EQ(form.oNombre->xValue(), Value("Ana"));
    EXPECT_EQ(form.statusCode(), stStop);
    EXPECT_EQ(form.statusText(), BaseFrmWords::noPermission);
    // The permissions live on the shared company object, so they are emptied for the tests that
    // follow.
    OEMPRESA->aPermisos.clear();
}

TEST_F(BaseFrm, AFailedRowOpenIsNotReportedAsSuccess)
{
    // No such customer: the dataset has no row to edit.
    CustomerForm form;
    // CL0404 does not exist, so the query opens with no row; Guardar must fail and leave
    // nModalResult at 0.
    form.LoadRecord({"CL0404"});
    form.oNombre->SetValue("Eva");
    form.SetModificado();
    EXPECT_FALSE(form.Guardar());
    EXPECT_EQ(form.nModalResult, 0);
}

// A record form that counts the read-only switches asked of it.
class SwitchingForm : public CustomerForm
{
public:
    int readonlyCalls = 0;
    // Switching on adds 100 and switching off adds 1, so the total shows both count and direction:
    // 1 means exactly one switch off.
    void Readonly(bool on) override { readonlyCalls += on ? 100 : 1; }
};

TEST_F(BaseFrm, CtrlF12ClicksTheBandsFirstAddedButtonOrSwitchesOffReadOnly)
{
    // With no button, or a button without OnClick, Ctrl+F12 switches read-only off. Only a button
    // with a handler is clicked, and then no switch happens.
    const struct { bool button, handler; int clicks, readonlyCalls; } cases[] = {
        {false, false, 0, 1},
        {true, false, 0, 1},  // a button that does nothing: the switch instead
        {true, true, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + std::to_string(c.handler));
        SwitchingForm form;
        int clicks = 0;
        if (c.button) {
            XBtnBmp *button = form.AddButton("", "Editar");
            ASSERT_NE(button, nullptr);
            if (c.handler)
                button->OnClick = [&clicks](XBtnBmp *) { ++clicks; };
        }
        // A second toolbar button is not the band's second control.
        form.oToolbar->AddButton("Otro", {}, Value(), [&clicks](TToolButton *) { clicks += 10; });
        // Ctrl+F12 is handled in every case; the toolbar button's 10 never shows in clicks.
        EXPECT_TRUE(form.WMKeyDown(Qt::Key_F12, Qt::ControlModifier));
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(form.readonlyCalls, c.readonlyCalls);
    }
}

TEST_F(BaseFrm, TheClockShowsOnlyWhenTheChangeHistoryCanBeShown)
{
    host.db().Execute("INSERT INTO Clientes(Codigo, Nombre) VALUES('CL0001', 'Ana')");
    // The program registers the register itself, never a viewer of it.
    registerFunction("RegistroDatos", [](const Arguments &) { return Value(); });
    // Receives the viewer's arguments: the table name, then the list of key values.
    Arguments shown;
    const struct { bool viewer; bool clock; } cases[] = {{false, false}, {true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.viewer);
        // Registered only in the second case, and kept until the end of the test.
        if (c.viewer)
            registerFunction("VerRegistroDatos", [&shown](const Arguments &args) {
                shown = args;
                return Value();
            });
        CustomerForm form;
        form.LoadRecord({"CL0001"});
        EXPECT_EQ(form.lClockIcon, c.clock);
        // Ctrl+Alt+R is handled only when the clock shows, and it passes "Clientes" with the key
        // CL0001.
        EXPECT_EQ(form.WMKeyDown('R', Qt::ControlModifier | Qt::AltModifier), c.clock);
        if (c.clock) {
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[0].text(), "Clientes");
            EXPECT_EQ(shown[1].at(0).text(), "CL0001");
        }
    }
    unregisterFunction("VerRegistroDatos");
    unregisterFunction("RegistroDatos");
}

TEST_F(BaseFrm, AfterASaveTheFocusedControlStartsItsEditingAfresh)
{
    host.db().Execute("INSERT INTO Clientes(Codigo, Nombre) VALUES('CL0001', 'Ana')");
    QPointer<CustomerForm> form = new CustomerForm;
    auto *edit = new CountingEdit(form->client());
    // Placed below the form's three fields, in the same column as their edits.
    edit->setGeometry(104, 130, 100, 24);
    form->LoadRecord({"CL0001"});
    form->Show();
    // The window must be active for setFocus to make the edit the focus widget; processEvents
    // delivers the focus change.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    edit->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    // The count already includes the GotFocus from setFocus; the save must add exactly one more.
    const int before = edit->started;
    form->oNombre->SetValue("Eva");
    form->SetModificado();
    ASSERT_TRUE(form->Guardar());
    EXPECT_EQ(edit->started, before + 1);
    form->Close(true);
}

// A bare record form whose second control, after the toolbar, fills the client area or not.
class PagedRecordForm : public TBaseFrm
{
public:
    // It borrows the customer owner but has no fields or table; only the page decides whether a
    // status bar appears.
    explicit PagedRecordForm(bool filled) : TBaseFrm(CustomerForm::makeOwner())
    {
        nClientWidth = 420;
        nClientHeight = 150;
        lMaxButton = lMinButton = false;
        // The page is added after Create, and heightBefore is taken before New, so the growth
        // measured is what New adds for the page.
        Create();
        page = new QWidget(client());
        if (filled)
            setAlign(page, alCLIENT);
        heightBefore = height();
        New();
    }
    QWidget *page = nullptr;
    int heightBefore = 0;
};

TEST_F(BaseFrm, TheStatusBarComesWithAPageThatFillsTheForm)
{
    struct Case
    {
        int scale;
        bool filled;
        int growth;
    };
    // A filled page grows the form by the status bar, 20 pixels at 100% and 25 at 125%. With no
    // filled page the form gets no bar, no growth, and SetStatus shows nothing.
    for (const Case &c : {Case{100, true, 20}, Case{125, true, 25}, Case{125, false, 0}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << (c.filled ? ", filled" : ", not filled"));
        ScaleGuard scale(c.scale);
        PagedRecordForm form(c.filled);
        EXPECT_EQ(form.height() - form.heightBefore, c.growth);
        ASSERT_EQ(form.oStatusBar != nullptr, c.filled);
        form.SetStatus(stInfo, "Guardado");
        EXPECT_EQ(form.statusText(), c.filled ? "Guardado" : "");
        if (c.filled) {
            // The page ends above the bar, and the bar ends on the client area's last pixel row.
            EXPECT_LT(form.page->geometry().bottom(), form.oStatusBar->y());
            EXPECT_EQ(form.oStatusBar->geometry().bottom(), form.client()->height() - 1);
        }
    }
}

}  // namespace
