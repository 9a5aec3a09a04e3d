// The open-company and create-company dialogs: selection by typed code, the default company,
// refusing an existing code; both grabbed to PNG in the build folder for a person to look at.
#include "OwnProgramFolder.h"
#include "common/AnsiLiteral.h"
#include "common/IniFile.h"
#include "common/Parametros.h"
#include "common/ProgramName.h"
#include "common/UserMessages.h"
#include "forms/DesktopMessages.h"
#include "forms/TBaseAbrirEmpresa.h"
#include "forms/TBaseCrearEmpresa.h"
#include "forms/TBtnBmp.h"
#include "forms/TListBox.h"
#include "forms/TMaskEdit.h"
#include "kit/Pictures.h"

#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Four companies whose codes leave gaps: no code begins with 7 and there is no 13, which the
// no-match rows of the typed-code test rely on.
List sampleCompanies()
{
    return {Value(List{"01", "Ferretería Central"_ansi}), Value(List{"03", "Almacén Norte"_ansi}),
            Value(List{"05", "Tienda del Puerto"}), Value(List{"12", "Outlet Sur"})};
}

// Gives the text of the first selected row, or an empty string when no row is selected, so the
// tests can write "" for no selection.
std::string selectedText(const TBaseAbrirEmpresa &dialog)
{
    const auto items = dialog.oEmpresas->selectedItems();
    return items.isEmpty() ? std::string() : items.front()->text().toStdString();
}

// The dialogs' pictures, from the program's resource folder.
void registerDialogPictures()
{
    // Each name maps to the SVG of the same name, e.g. "Abrir" to resources/pictures/Abrir.svg
    // under PROJECT_SOURCE_DIR.
    for (const char *name : {"Abrir", "Crear", "Ejecutar"})
        registerPicture(name, QPixmap(QString(PROJECT_SOURCE_DIR) + "/resources/pictures/" + name + ".svg"));
}

void grab(QWidget *window, const char *name)
{
    // QPixmap::save picks the format from the file name's suffix. Its result is ignored, so a
    // failed save does not fail the test.
    window->grab().save(QString(TEST_BINARY_DIR) + "/" + name);
}

// Records stop boxes for one test.
struct StopBoxes
{
    // The text of each stop box shown while the object lives, in the order shown. The handler's
    // second argument is dropped.
    std::vector<std::string> texts;
    // The handler that was installed before this one. The destructor puts it back, so later tests
    // do not write into a destroyed object.
    StopBoxHandler previous;
    StopBoxes()
    {
        previous = setStopBoxHandler([this](const std::string &text, const std::string &) { texts.push_back(text); });
    }
    ~StopBoxes() { setStopBoxHandler(previous); }
};

}  // namespace

TEST(OpenCompanyDialog, TypedCodeSelectsTheCompany)
{
    OwnProgramFolder folder;
    registerDialogPictures();
    auto *dialog = new TBaseAbrirEmpresa;
    // Assigned before Show. The empty-list test counts the rows right after Show, so the list is
    // expected to be filled by then.
    dialog->companies = sampleCompanies;
    dialog->Show();
    // Before anything is typed, no row is selected and Abrir is disabled.
    EXPECT_FALSE(dialog->oBtnAbrir->isEnabled());
    EXPECT_EQ(selectedText(*dialog), "");

    // Each row gives the typed text, the row text expected to be selected ("code - name") and
    // whether Abrir is enabled. For example, "5" finds code 05, while "7" and "13" match no code
    // and leave nothing selected.
    const struct { const char *typed; std::string selected; bool enabled; } cases[] = {
        {"5", "05 - Tienda del Puerto", true},
        {"12", "12 - Outlet Sur", true},
        {"0", "01 - Ferretería Central", true},  // a lone 0: the first code beginning with 0
        {"3", "03 - Almacén Norte", true},
        {"7", "", false},
        {"13", "", false},
    };
    for (const auto &c : cases) {
        dialog->oCodigo->setFocus();
        // Emptying the field first makes each case start from no code rather than from the
        // previous case's text.
        dialog->oCodigo->SetValue(std::string());
        dialog->oCodigo->SetValue(std::string(c.typed));
        // The change handler is called directly after every SetValue; the test does not count on
        // SetValue to run it.
        dialog->CodigoChange();
        EXPECT_EQ(selectedText(*dialog), c.selected) << c.typed;
        EXPECT_EQ(dialog->oBtnAbrir->isEnabled(), c.enabled) << c.typed;
    }
    dialog->oCodigo->SetValue(std::string("5"));
    dialog->CodigoChange();
    EXPECT_EQ(dialog->oNombre->xValue().text(), "Tienda del Puerto");
    // code() gives the two-character code of the selected company ("05" for typed "5"), and the
    // name field shows that company's name.
    EXPECT_EQ(dialog->code(), "05");
    grab(dialog, "open_company_dialog.png");
    dialog->Close(true);
}

TEST(OpenCompanyDialog, ListKeysAndDigitsReachTheCodeField)
{
    OwnProgramFolder folder;
    auto *dialog = new TBaseAbrirEmpresa;
    dialog->companies = sampleCompanies;
    dialog->Show();
    // Row 2 counts from 0, so it is the third company. Selecting it copies its code into the code
    // field and enables Abrir.
    dialog->oEmpresas->setCurrentRow(2);
    EXPECT_EQ(dialog->oCodigo->xValue().text(), "05");
    EXPECT_TRUE(dialog->oBtnAbrir->isEnabled());
    // A digit typed on the list is handled (true) and reaches the code field, here selecting
    // company 01. A letter is not handled. In the code field, Down is taken and Left is passed on.
    EXPECT_TRUE(dialog->EmpresasChar('1'));
    EXPECT_EQ(selectedText(*dialog), "01 - Ferretería Central");
    EXPECT_FALSE(dialog->EmpresasChar('x'));
    EXPECT_TRUE(dialog->CodigoKeyDown(Qt::Key_Down));
    EXPECT_FALSE(dialog->CodigoKeyDown(Qt::Key_Left));
    dialog->Close(true);
}

TEST(OpenCompanyDialog, WithoutCompaniesNothingCanBeOpened)
{
    OwnProgramFolder folder;
    auto *dialog = new TBaseAbrirEmpresa;
    dialog->companies = [] { return List(); };
    dialog->Show();
    // With no companies the list is empty, and no typed code can enable Abrir.
    EXPECT_EQ(dialog->oEmpresas->count(), 0);
    dialog->oCodigo->SetValue(std::string("1"));
    dialog->CodigoChange();
    EXPECT_FALSE(dialog->oBtnAbrir->isEnabled());
    dialog->Close(true);
}

TEST(OpenCompanyDialog, DefaultCompanyStoredAndRemoved)
{
    OwnProgramFolder folder;
    // Opens a dialog, types the code and notes whether the default box was already ticked. It then
    // sets the box and clicks Abrir. OnAbrir must receive the code padded to two characters: "3"
    // gives one '0' plus "3", which is "03", and "03" gets no padding.
    const auto open = [](const char *typed, bool tick) {
        auto *dialog = new TBaseAbrirEmpresa;
        dialog->companies = sampleCompanies;
        dialog->Show();
        dialog->oCodigo->SetValue(std::string(typed));
        dialog->CodigoChange();
        const bool wasTicked = dialog->oAbrirPorDefecto->isChecked();
        dialog->oAbrirPorDefecto->setChecked(tick);
        std::string chosen;
        dialog->OnAbrir = [&chosen](const std::string &code) { chosen = code; };
        dialog->BtnAbrirClick();
        EXPECT_EQ(chosen, std::string(2 - std::string(typed).size(), '0') + typed);
        return wasTicked;
    };
    // The first open finds no default yet, so the box is clear. Ticking it stores "03" under
    // EMPRESAS/Default in SELFINI.
    EXPECT_FALSE(open("3", true));
    EXPECT_EQ(SELFINI().GetEntry("EMPRESAS", "Default"), "03");
    EXPECT_TRUE(open("03", false));  // the box shows the default, then is cleared
    // With "missing" as the fallback, the expected empty text means the entry reads as empty
    // rather than falling back.
    EXPECT_EQ(SELFINI().GetEntry("EMPRESAS", "Default", "missing"), "");
    EXPECT_FALSE(open("5", false));  // another company, box clear: nothing changes
    EXPECT_EQ(SELFINI().GetEntry("EMPRESAS", "Default", "missing"), "");
}

TEST(CreateCompanyDialog, ExistingCodeRefused)
{
    OwnProgramFolder folder;
    registerDialogPictures();
    StopBoxes boxes;
    auto *dialog = new TBaseCrearEmpresa;
    dialog->companies = sampleCompanies;
    // No modifiers are reported as held, so leaving the code field never takes the Shift+Ctrl
    // rebuild path of the next test.
    dialog->heldModifiers = [] { return Qt::KeyboardModifiers(); };
    dialog->setNombre("");
    dialog->Show();
    EXPECT_FALSE(dialog->oBtnCrear->isEnabled());

    dialog->oCodigo->SetValue(std::string("7"));
    dialog->CodigoChange();
    EXPECT_FALSE(dialog->oBtnCrear->isEnabled());  // no name yet
    dialog->oNombre->SetValue(std::string("Nueva"));
    dialog->NombreChange();
    EXPECT_TRUE(dialog->oBtnCrear->isEnabled());
    // Code 7 belongs to no company, so leaving the field raises no stop box.
    dialog->CodigoExit();
    EXPECT_TRUE(boxes.texts.empty());

    dialog->oCodigo->SetValue(std::string("5"));
    dialog->CodigoChange();
    // Code 5 exists: the name field shows that company's name, Crear stays disabled, and leaving
    // the field raises exactly one stop box.
    EXPECT_EQ(dialog->oNombre->xValue().text(), "Tienda del Puerto");
    EXPECT_FALSE(dialog->oBtnCrear->isEnabled());
    dialog->CodigoExit();
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"La empresa ya existe."});
    grab(dialog, "create_company_dialog.png");

    dialog->oCodigo->SetValue(std::string("8"));
    dialog->CodigoChange();
    dialog->oNombre->SetValue(std::string("Tienda de la Playa"));
    dialog->NombreChange();
    Value result;
    // Storing both arguments as a List lets one comparison check the padded code ("08") and the
    // name together.
    dialog->OnCrear = [&result](const std::string &code, const std::string &name) { result = List{code, name}; };
    dialog->oBtnCrear->click();
    EXPECT_EQ(result, Value(List{"08", "Tienda de la Playa"}));
}

// Rebuilding an existing company is offered only with Shift and Ctrl held together when the
// code field is left, and only after the question is answered yes.
TEST(CreateCompanyDialog, RebuildingAnExistingCompanyNeedsShiftAndCtrlTogether)
{
    OwnProgramFolder folder;
    registerDialogPictures();
    StopBoxes boxes;
    // Each row gives the modifiers held, the answer to the question, whether the question is asked
    // and whether OnCrear runs. Only Shift and Ctrl together, with nothing else, ask. Shift with
    // Alt does not.
    const struct { Qt::KeyboardModifiers held; bool yes; bool asked, rebuilt; } cases[] = {
        {Qt::NoModifier, true, false, false},
        {Qt::ShiftModifier, true, false, false},
        {Qt::ControlModifier, true, false, false},
        {Qt::ShiftModifier | Qt::AltModifier, true, false, false},
        {Qt::ShiftModifier | Qt::ControlModifier, false, true, false},
        {Qt::ShiftModifier | Qt::ControlModifier, true, true, true},
    };
    for (const auto &c : cases) {
        // The held modifiers plus 0 or 1 for the answer tell the two Shift+Ctrl rows apart in
        // failure output.
        SCOPED_TRACE(int(c.held) + c.yes);
        int questions = 0;
        const DesktopMessageHandler previous = setDesktopMessageHandler(
            [&](DesktopMessageKind, const std::string &, const std::string &) { return ++questions, c.yes; });
        auto *dialog = new TBaseCrearEmpresa;
        dialog->companies = sampleCompanies;
        // Captures the case's modifiers by value, so the stub does not refer to the loop variable.
        dialog->heldModifiers = [held = c.held] { return held; };
        dialog->setNombre("");
        dialog->Show();
        // Stays an empty Value unless OnCrear runs, which is what the rows without a rebuild
        // expect.
        Value rebuilt;
        dialog->OnCrear = [&rebuilt](const std::string &code, const std::string &) { rebuilt = code; };
        dialog->oCodigo->SetValue(std::string("5"));
        dialog->CodigoChange();
        dialog->CodigoExit();
        EXPECT_EQ(questions, c.asked ? 1 : 0);
        EXPECT_EQ(rebuilt, c.rebuilt ? Value("05") : Value());
        setDesktopMessageHandler(previous);
        if (!c.rebuilt)
            dialog->Close();
    }
}
