#pragma once
// The scanner's main window: four large buttons that start a document of each kind or
// reopen a pending one, and a side menu (settings, Wi-Fi renewal, catalogue update).
// Closing it closes the company database and ends the program.
#include "common/AnsiLiteral.h"
#include "touch/KeyUse.h"
#include "touch/TMetroForm.h"

#include <QPointer>
#include <functional>
#include <string>

class TBevel;
class TButtonEx;
class TMenuLateral;

class TPrincipal : public TMetroForm, public KeyUse
{
public:
    explicit TPrincipal(QWidget *parentForm = nullptr);
    // Esc opens the menu; a typed character means nothing here.
    bool usesKey(int vk) const override;

    // Shown maximised: the whole monitor.
    bool Show(int mode) override;
    void Show() override { Show(0); }

    TBevel *oBevel2 = nullptr;
    TButtonEx *oBtnInventario = nullptr;
    TButtonEx *oBtnAbrir = nullptr;
    TBevel *oBevel1 = nullptr;
    TButtonEx *oBtnMenu = nullptr;
    TBevel *oImage1 = nullptr;
    TButtonEx *oBtnEntrada = nullptr;
    TButtonEx *oBtnLista = nullptr;
    QPointer<TMenuLateral> oSideMenu;

    void FormInitialize() {}
    void FormSize() {}
    virtual void UpdateTasks() {}
    virtual void UpdateToolbar() {}
    bool FormClose();
    void BtnInventarioClick();
    void BtnEntradaClick();
    void BtnListaClick();
    void BtnAbrirClick();
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void BtnMenuClick();
    void ActualizarDatos();
    void Reconectar();

protected:
    // Every close of the window, forced or not, ends in FormClose.
    bool WMClose() override;

private:
    void CreateForm();
    void newDocument(const std::string &type);
};

// The capture form and the pending-documents dialog are reached through these, so the
// main window does not depend on them: the capture form's factory makes, loads and shows a
// new document of a type ("IN", "EN", "LR") for the given parent; the dialog's shows it.
// Without one, the button only closes the busy box.
struct MainWindowForms
{
    std::function<void(QWidget *parent, const std::string &type)> newDocument;
    std::function<void(QWidget *parent)> openPending;
};
MainWindowForms &mainWindowForms();

namespace MainWindowWords {
inline constexpr const char *inventory = "Nuevo inventario o exposición"_ansi;
inline constexpr const char *entry = "Nueva entrada de almacén o traspaso"_ansi;
inline constexpr const char *giftList = "Nueva lista de regalos";
inline constexpr const char *openPrevious = "Abrir documento anterior";
inline constexpr const char *settingsButton = "Ajustes";
inline constexpr const char *reconnectButton = "Reconectar\rWiFi";
inline constexpr const char *updateButton = "Actualizar\rdatos";
inline constexpr const char *reconnecting = "Intentando reconectar el WiFi. Por favor, espere...";
inline constexpr const char *settingsClass = "TAjustes";
}  // namespace MainWindowWords
