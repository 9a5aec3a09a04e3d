#pragma once
// The settings form: the device's preferences (effects, English-layout scanner, price list
// for inventories) on the first tab and the server connection (server, user, password,
// scanner number, shop) on the second. OK stores both and tries the connection at once.
#include "common/AnsiLiteral.h"
#include "touch/TMetroForm.h"

#include <QPointer>
#include <functional>
#include <string>

class TBevel;
class TButtonEx;
class TKB;
class TLabel;
class TSwitch;
class TTabsFolder;
class TTabsFolderPage;
class TEdit;
class XEdit;

class TAjustes : public TMetroForm
{
public:
    explicit TAjustes(QWidget *parentForm = nullptr);

    QPointer<TKB> oKB;
    bool lClick = true;

    TBevel *oBevel6 = nullptr;
    TButtonEx *oBtnOk = nullptr;
    TButtonEx *oBtnCancel = nullptr;
    TTabsFolder *oTabsFolder1 = nullptr;
    TTabsFolderPage *oTabsFolderPage1 = nullptr;
    TTabsFolderPage *oTabsFolderPage2 = nullptr;
    TBevel *oBevel10 = nullptr, *oBevel1 = nullptr, *oBevel11 = nullptr;
    TLabel *oLabel8 = nullptr, *oLabel1 = nullptr, *oLabel9 = nullptr;
    TSwitch *oEfectos = nullptr, *oScanner = nullptr, *oTarifas = nullptr;
    TBevel *oBevel3 = nullptr, *oBevel4 = nullptr, *oBevel5 = nullptr, *oBevel9 = nullptr, *oBevel12 = nullptr;
    TLabel *oLabel2 = nullptr, *oLabel3 = nullptr, *oLabel4 = nullptr, *oLabel7 = nullptr, *oLabel10 = nullptr;
    TLabel *oScannerNote = nullptr;  // beside the scanner number: each device needs its own
    TEdit *oServer = nullptr, *oUser = nullptr, *oPassword = nullptr, *oIdScanner = nullptr, *oTienda = nullptr;

    void FormInitialize();
    void BtnOkClick();
    void BtnCancelClick();
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void ServerEnter(XEdit *edit);
    void ServerExit(XEdit *edit, QWidget *next);
    void ServerClick(XEdit *edit);
    void FormShow();
    void Label8Click();
    void Label1Click();
    void Label9Click();

private:
    void CreateForm();
    // While the docked keyboard is open the form sits above it, shorter when it must be, so
    // that "Aceptar" and "Cancelar" stay in sight; it takes its place back when the
    // keyboard closes.
    void keepAboveKeyboard();
    void closeKeyboard();
    // The focus left the edits on a press: the keyboard closes, and the form moves back
    // down, once the press is released, so that the release lands on the control pressed.
    void closeKeyboardAfterRelease();
    bool m_keyboardCloseOwed = false;
    QRect m_placeWithoutKeyboard;
    TBevel *addRow(TTabsFolderPage *page, int top, int height, int topMargin);
    TEdit *addEditRow(TTabsFolderPage *page, TBevel *&row, TLabel *&label, const char *caption, int top);
    TSwitch *addSwitchRow(TTabsFolderPage *page, TBevel *&row, TLabel *&label, const char *caption, int top,
                          int switchWidth, const char *onText, const char *offText);
};

// The stored password after the settings are accepted: empty when the edit is empty, the
// stored digest when the edit still holds it, otherwise the digest of the typed text.
std::string settingsPasswordToStore(const std::string &edited, const std::string &stored,
                                    const std::function<std::string(const std::string &)> &digest);

namespace SettingsWords {
// The fixed salt of the digest the scanner server compares at login.
inline constexpr const char *passwordSalt = "MVX1";
// IdScanner holds at most four digits (the width of its column).
inline constexpr int scannerNumberDigits = 4;
// After "Aceptar", once the connection test has logged in.
inline constexpr const char *connectionWorks =
    "La conexión con el servidor funciona: el usuario y la contraseña son correctos."_ansi;
// Beside the scanner number: documents are kept on the server by user, scanner and number.
inline constexpr const char *scannerNumberNote = "Cada lector necesita su propio número."_ansi;
}  // namespace SettingsWords

// Makes the settings form known by its class name (the side menu opens it so).
void registerSettingsForm();
