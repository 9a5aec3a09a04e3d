#pragma once
// TBaseFrm: the base of the desktop forms that edit one record of a table of the company
// database. It tracks whether the user changed the record, saves it in one transaction
// (numbering a new key from a template), records the change in the change register and
// the log, asks before closing a modified record and shows a status bar with a message
// line. Subclasses build their controls, then call New(), and fill the virtual steps.
//
//   class TClienteFrm : public TBaseFrm {
//       TClienteFrm(std::shared_ptr<TBaseFrmOwner> owner) : TBaseFrm(owner) {
//           nClientWidth = 400; nClientHeight = 200; Create();
//           oCodigo = new TEdit(client()); oCodigo->setObjectName("oCodigo"); ...
//           New();
//       }
//       void Save() override { oTable->FieldPut("Nombre", oNombre->xValue()); }
//   };
//
// The tasks class is reached by name: FUNCEXECUTETX("Tareas", {"Crear", type, number}) and
// FUNCEXECUTETX("Tareas", {"Editar", task number}).
#include "common/AnsiLiteral.h"
#include "forms/TBaseFrmOwner.h"
#include "forms/TForm.h"
#include "forms/TToolBar.h"

#include <QPointer>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class TSQLQuery;
class TToolButton;
class XEdit;

namespace BaseFrmWords {
inline constexpr const char *saveCaption = "Guardar";
inline constexpr const char *savePicture = "Save";
inline constexpr int saveKey = 123;  // F12
inline constexpr const char *noPermission = "No se puede modificar. No tiene permiso.";
inline constexpr const char *noKeyValue =
    "No se ha podido calcular automáticamente el valor del campo.\r\nNo se puede guardar el registro."_ansi;
// The subsystem of a failed save's error that the user was already told about.
inline constexpr const char *shownError = "ALERT";
// How often a new key is numbered again after another station took it.
inline constexpr int keyRetries = 50;
// The widget property that keeps an edit's changes from marking the record modified.
inline constexpr const char *noModifyProperty = "lNoModify";
}  // namespace BaseFrmWords

// Status codes: the first character of a message may select the status bar's icon.
enum StatusCode { stNone = 0, stInfo = 1, stWarning = 2, stStop = 3 };

class TBaseFrm : public TForm
{
public:
    explicit TBaseFrm(std::shared_ptr<TBaseFrmOwner> owner, QWidget *parent = nullptr);
    ~TBaseFrm() override;

    QPointer<TToolButton> oOk;
    QPointer<QWidget> oCancel;
    QPointer<QWidget> oStatusBar;
    QPointer<QLabel> oStatusIcon;
    QPointer<QLabel> oMessage;
    QPointer<QWidget> oLineas, oLineas2, oLineas3;
    std::vector<std::string> aKeyFields;
    std::vector<QPointer<QWidget>> aKeyControls;
    std::string cPeriodo;
    std::shared_ptr<TBaseFrmOwner> oOwner;
    Value oCaller;
    std::shared_ptr<TSQLQuery> oTable;
    bool lNewRecord = false;
    bool lModificado = false;
    std::string cKeyField;
    bool lRefresh = false;
    bool lSaving = false;
    List aTasks;
    int nHelp = 0;

    // The form's fixed message; setting it shows it.
    const std::string &cMessage() const { return m_message; }
    void SetMessage(const std::string &message);

    // Builds the toolbar's save button (after the settings, before the controls).
    void Create() override;
    // Completes the form once the subclass built its controls: the status bar, the key
    // controls, the focus tracking and the title buttons.
    void New();

    // --- Modification ---------------------------------------------------------------
    virtual bool Modificado() const { return lModificado; }
    virtual void SetModificado();
    // A control lost the focus (from) to another (to): a changed edit marks the record.
    void ChangeFocus(QWidget *from, QWidget *to);

    // --- Status bar -------------------------------------------------------------------
    // A text of code 0..3, or a text whose first character is the code. While a sticky
    // message is shown, a call without a text leaves it.
    void SetStatus(const Value &code = 0, const std::string &text = {}, bool sticky = false);
    static bool lStickyStatus;
    int statusCode() const { return m_statusCode; }
    std::string statusText() const;

    // --- Loading and saving -------------------------------------------------------------
    virtual void NewRecord(const List &args = {});
    virtual void LoadRecord(const List &args = {});
    void Cargar(const List &args = {});
    virtual bool Guardar();
    void CallGuardar();
    void NoEditar(const std::vector<QWidget *> &controls);
    std::vector<QWidget *> formControls() const;

    // --- Change register and publication ---------------------------------------------------
    void RegistrarCambios(const std::string &changes = {});
    std::string CompararCampos(TSQLQuery *table = nullptr) const;
    virtual std::string ResumenLineas() { return {}; }
    List KeyValues() const;
    void SaveDatosOnline(bool isNew, bool deleted = false);

    // --- Tasks, history and notes ----------------------------------------------------------
    void CheckTasks();
    void TaskButtonClick();
    void ClockButtonClick();
    void CheckNotas();
    void NotesButtonClick();

    // --- Steps of the subclass -------------------------------------------------------------
    virtual void Nuevo(const List &args) { (void)args; }
    virtual void Load(const List &args) { (void)args; }
    virtual void AfterLoad() {}
    virtual void Save() {}
    virtual void AfterSave() {}
    virtual void Validar() {}
    virtual void Readonly(bool on) { (void)on; }
    virtual void MessageClick(const std::string &link) { (void)link; }
    // {document type, number} for tasks, or none.
    virtual Value TareasParams() { return {}; }
    // {type, code} or {type, code, document type, number} for notes, or none.
    virtual Value NotasParams() { return {}; }
    // "documento" for document forms.
    virtual const char *recordWord() const { return "registro"; }

    bool WMKeyDown(int key, Qt::KeyboardModifiers modifiers) override;

protected:
    bool WMClose() override;
    void resizeEvent(QResizeEvent *event) override;

    // The period of the record: a new one's from its number and the configuration's
    // template, a stored one's as stored.
    void computePeriod(const std::string &keyValue);
    // The condition that limits the table to the owner's rows and the record's other keys.
    std::string keyFilter(const std::string &except) const;
    bool keyControlHasFocus() const;
    void moveFocusOn();
    void placeStatusBar();
    void makeStatusBar();
    bool isInLineGrid(QWidget *control) const;
    std::string joinedKeys() const;
    Value configValue(const std::string &column) const;

private:
    void focusChanged(QWidget *old, QWidget *now);

    std::string m_message;
    int m_statusCode = 0;
    Value m_original;
    QPointer<XEdit> m_originalOf;
    bool m_built = false;
};
