/*
 * Provides the base form for editing one record of the owner's table. The owner gives the table,
 * key fields, filter, numbering column and logging flags, and a default owner is made when none is
 * given. New, called after the form is built, adds the status bar, finds the key controls and
 * starts following application focus changes. When an edit control is entered, its value is
 * remembered. When the control is left with a different value, SetModificado checks permission and
 * marks the record modified. Guardar writes the record in a transaction, numbering keys and
 * retrying on duplicates, logs the changes and reloads. Closing asks whether to save a modified
 * record, and title buttons give tasks, change history and notes.
 */
#include "forms/TBaseFrm.h"

#include "common/Ansi.h"
#include "common/CallByName.h"
#include "common/Dates.h"
#include "common/DebugLog.h"
#include "common/DocumentNumbering.h"
#include "common/ErrorObject.h"
#include "common/TextProcs.h"
#include "data/Empresas.h"
#include "data/NextValue.h"
#include "data/SQLDataset.h"
#include "forms/CloseQuestion.h"
#include "forms/EditableGrid.h"
#include "forms/TEdit.h"
#include "forms/TToolBar.h"
#include "kit/Pictures.h"
#include "kit/Application.h"
#include "kit/Layout.h"
#include "kit/TBevel.h"
#include "kit/XBtnBmp.h"
#include "kit/XEdit.h"
#include "kit/XNoEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QStyle>

// Shared by every form. After a sticky status is set, the next SetStatus with empty text leaves
// the shown status in place.
bool TBaseFrm::lStickyStatus = false;

namespace {

QPixmap statusPicture(int code)
{
    // Codes 1 to 3 pick the info, warning or stop picture, falling back to the style's icon; any
    // other code gives a null pixmap, which clears the icon.
    static const char *const names[] = {"Info", "Warning", "Stop"};
    static const QStyle::StandardPixmap standard[] = {QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxWarning,
                                                      QStyle::SP_MessageBoxCritical};
    if (code < 1 || code > 3)
        return {};
    QPixmap pixmap = picture(names[code - 1]);
    if (pixmap.isNull())
        pixmap = QApplication::style()->standardIcon(standard[code - 1]).pixmap(16, 16);
    return pixmap.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

bool isAncestor(const QWidget *ancestor, const QWidget *widget)
{
    // Counts a widget as its own ancestor; a null argument gives false.
    return ancestor && widget && (ancestor == widget || ancestor->isAncestorOf(widget));
}

}  // namespace

TBaseFrm::TBaseFrm(std::shared_ptr<TBaseFrmOwner> owner, QWidget *parent) : TForm(parent), oOwner(std::move(owner))
{
    lToolbar = true;
    cClassName = "TBaseFrm";
    TaskClick = [this](TForm *) { TaskButtonClick(); };
    ClockClick = [this](TForm *) { ClockButtonClick(); };
    NotesClick = [this](TForm *) { NotesButtonClick(); };
    // From here on, oOwner is never null.
    if (!oOwner)
        oOwner = std::make_shared<TBaseFrmOwner>();
}

TBaseFrm::~TBaseFrm() = default;

void TBaseFrm::Create()
{
    TForm::Create();
    // Showing the form creates it again, which the form class answers by doing nothing.
    if (lToolbar && oToolbar && !oOk) {
        const std::string tip = std::string("Guardar el ") + recordWord() + "  (F12)";
        oOk = oToolbar->AddButton(BaseFrmWords::saveCaption, BaseFrmWords::savePicture, BaseFrmWords::saveKey,
                                  [this](TToolButton *) { CallGuardar(); }, tip, false);
        if (oOk->icon().isNull())
            oOk->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    }
}

// The status bar with its icon and message line, along the bottom of the client area.
void TBaseFrm::makeStatusBar()
{
    auto *bar = new QFrame(client());
    bar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bar->setObjectName("oStatusBar");
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    bar->setPalette(palette);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 1, 4, 1);
    layout->setSpacing(4);
    oStatusIcon = new QLabel(bar);
    oStatusIcon->setFixedSize(16, 16);
    oMessage = new QLabel(bar);
    QFont font = oMessage->font();
    font.setBold(true);
    oMessage->setFont(font);
    oMessage->setTextFormat(Qt::AutoText);
    connect(oMessage, &QLabel::linkActivated, this, [this](const QString &link) { MessageClick(fromQt(link)); });
    layout->addWidget(oStatusIcon);
    layout->addWidget(oMessage, 1);
    oStatusBar = bar;
    placeStatusBar();
}

void TBaseFrm::New()
{
    // A form whose second control fills the client area gets a status bar under it.
    const std::vector<QWidget *> controls = formControls();
    // The page becomes a top band while the form grows by mulDiv(20, nScale, 100) pixels (30 at
    // nScale 150) and the bar is placed. The page is then anchored on all sides at its new size,
    // so it keeps its place above the bar.
    if (controls.size() > 1 && alignOf(controls[1]) == alCLIENT) {
        QWidget *page = controls[1];
        setAlign(page, alTOP);
        resize(width(), height() + mulDiv(20, Application().nScale(), 100));
        placeClient();
        makeStatusBar();
        setAlign(page, alNONE);
        setAnchors(page, akLEFT | akTOP | akRIGHT | akBOTTOM);
    }

    if (aKeyFields.empty()) {
        // Only fields that have a child named "o" plus the field name are kept, so aKeyFields and
        // aKeyControls stay parallel and of equal length.
        for (const std::string &name : splitKeyFields(oOwner->cField)) {
            if (auto *control = findChild<QWidget *>(QString::fromStdString("o" + name))) {
                aKeyFields.push_back(name);
                aKeyControls.push_back(control);
            }
        }
    }
    // The signal covers the whole application; focusChanged keeps only the moves into or out of
    // this form.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) { focusChanged(old, now); });

    lTaskButton = !TareasParams().isNil() && FUNCEXISTS("XTareas");
    lClockIcon = oOwner->lRegistrarCambios && FUNCEXISTS("RegistroDatos");
    lNotesIcon = !NotasParams().isNil();
    keepAvailableTitleButtons();
    // focusChanged does nothing until this point.
    m_built = true;
}

void TBaseFrm::placeStatusBar()
{
    if (!oStatusBar)
        return;
    const QRect area = client()->rect();
    // The bar is 20 pixels high across the full width at the bottom, and is raised above the
    // form's controls.
    oStatusBar->setGeometry(0, area.height() - 20, area.width(), 20);
    oStatusBar->raise();
}

void TBaseFrm::resizeEvent(QResizeEvent *event)
{
    TForm::resizeEvent(event);
    placeStatusBar();
}

// --- Modification -------------------------------------------------------------------------

void TBaseFrm::SetModificado()
{
    // Adding asks for right "A" and editing asks for "M"; with no company object, access is
    // granted.
    const bool granted = !OEMPRESA || OEMPRESA->Acceder(oOwner->cName, lNewRecord ? "A" : "M");
    if (granted) {
        lModificado = true;
        Validar();
        return;
    }
    // The message starts with the stop code character, which SetStatus turns into the icon; Cargar
    // then reloads the record, so the edit is discarded.
    SetMessage(std::string(1, char(stStop)) + BaseFrmWords::noPermission);
    Cargar();
}

void TBaseFrm::focusChanged(QWidget *old, QWidget *now)
{
    // Ignored while saving, since Guardar moves the focus itself.
    if (!m_built || lSaving)
        return;
    const bool fromHere = isAncestor(this, old), toHere = isAncestor(this, now);
    if (fromHere || toHere)
        ChangeFocus(fromHere ? old : nullptr, toHere ? now : nullptr);
    if (auto *edit = dynamic_cast<XEdit *>(now); edit && toHere) {
        m_originalOf = edit;
        m_original = edit->xValue();
    }
}

void TBaseFrm::ChangeFocus(QWidget *from, QWidget *to)
{
    if (auto *edit = dynamic_cast<XEdit *>(from); edit && edit == m_originalOf) {
        // A change counts only when the control lacks the no-modify property, its value differs
        // from the remembered one and it is not inside a lines grid. The remembered value is then
        // updated, so the same edit is not counted twice.
        if (!edit->property(BaseFrmWords::noModifyProperty).toBool() && !(edit->xValue() == m_original) &&
            !isInLineGrid(edit)) {
            m_original = edit->xValue();
            SetModificado();
        }
    }
    silentBlock([&] {
        // The order is: a message set by SetMessage, then the target's cMessage property. A move
        // between grid controls leaves the status as it is, and anything else clears the status.
        if (!m_message.empty()) {
            SetStatus(m_message);
            return;
        }
        if (to && to->property("cMessage").isValid()) {
            SetStatus(fromQt(to->property("cMessage").toString()));
            return;
        }
        const bool fromGrid = from && (dynamic_cast<EditableGrid *>(from) || isInLineGrid(from));
        if (fromGrid && to && (dynamic_cast<EditableGrid *>(to) || isInLineGrid(to)))
            return;
        SetStatus();
    });
}

bool TBaseFrm::isInLineGrid(QWidget *control) const
{
    // Any control inside one of the three line grids counts, but not a grid itself; so does any
    // control with an EditableGrid among its parents.
    for (const QPointer<QWidget> &grid : {oLineas, oLineas2, oLineas3})
        if (grid && control != grid && isAncestor(grid, control))
            return true;
    for (QWidget *w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget())
        if (dynamic_cast<EditableGrid *>(w))
            return true;
    return false;
}

// --- Status bar ---------------------------------------------------------------------------

void TBaseFrm::SetMessage(const std::string &message)
{
    SetStatus(message);
    // The stored message is shown again on every later focus change, until SetMessage is called
    // with empty text.
    m_message = message;
}

void TBaseFrm::SetStatus(const Value &code, const std::string &text, bool sticky)
{
    if (!oStatusBar)
        return;
    const bool keep = lStickyStatus && text.empty();
    if (!keep) {
        int shownCode = 0;
        std::string shownText = text;
        if (code.isText()) {
            const std::string message = code.text();
            // A text code whose first character is 1, 2 or 3 gives the icon code, and the rest is
            // shown. Any other text is shown whole with no icon, and the text argument is then
            // ignored.
            if (!message.empty() && message[0] >= 1 && message[0] <= 3) {
                shownCode = message[0];
                shownText = message.substr(1);
            } else {
                shownText = message;
            }
        } else {
            shownCode = int(code.number());
        }
        m_statusCode = shownCode;
        oStatusIcon->setPixmap(statusPicture(shownCode));
        oMessage->setText(toQt(shownText));
    }
    // The sticky flag is taken from this call even when the shown status was kept.
    lStickyStatus = sticky;
}

std::string TBaseFrm::statusText() const
{
    return oMessage ? fromQt(oMessage->text()) : std::string();
}

// --- Loading -------------------------------------------------------------------------------

void TBaseFrm::NewRecord(const List &args)
{
    Nuevo(args);
}

void TBaseFrm::LoadRecord(const List &args)
{
    // Load, AfterLoad and Validar run in that order. Without "M" right every control is made
    // read-only, and the task and notes buttons are refreshed.
    Load(args);
    AfterLoad();
    Validar();
    if (OEMPRESA && !OEMPRESA->Acceder(oOwner->cName, "M"))
        NoEditar(formControls());
    CheckTasks();
    CheckNotas();
}

void TBaseFrm::Cargar(const List &args)
{
    // The owner's data is reloaded before the record is loaded again.
    oOwner->Recargar();
    LoadRecord(args);
}

std::vector<QWidget *> TBaseFrm::formControls() const
{
    std::vector<QWidget *> controls;
    // The status bar is left out, and the order is the order in which the children were created,
    // which New relies on for its "second control".
    for (QObject *child : client()->children())
        if (auto *widget = qobject_cast<QWidget *>(child); widget && widget != oStatusBar)
            controls.push_back(widget);
    return controls;
}

void TBaseFrm::NoEditar(const std::vector<QWidget *> &controls)
{
    for (QWidget *control : controls) {
        // Grids stop editing, edits become read-only and the toolbar is skipped. Containers other
        // than combo boxes are walked through their direct children, and any other control is
        // disabled.
        if (auto *grid = dynamic_cast<EditableGrid *>(control)) {
            grid->forbidEditing();
        } else if (auto *edit = dynamic_cast<XEdit *>(control)) {
            edit->setReadOnly(true);
        } else if (control == oToolbar || isAncestor(control, oToolbar)) {
            continue;
        } else if (!control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty() &&
                   !qobject_cast<QComboBox *>(control)) {
            std::vector<QWidget *> children;
            for (QWidget *child : control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                children.push_back(child);
            NoEditar(children);
        } else {
            control->setEnabled(false);
        }
    }
}

// --- Saving --------------------------------------------------------------------------------

Value TBaseFrm::configValue(const std::string &column) const
{
    // Nil is returned unless the column is named, the configuration exists and has that column
    // (FieldPos 0 means it is missing).
    if (column.empty() || !OEMPRESA || !OEMPRESA->oConfig || OEMPRESA->oConfig->FieldPos(column) == 0)
        return {};
    return OEMPRESA->oConfig->FieldGet(column);
}

bool TBaseFrm::keyControlHasFocus() const
{
    if (aKeyControls.empty() || !aKeyControls.front())
        return false;
    QWidget *focus = QApplication::focusWidget();
    return isAncestor(aKeyControls.front(), focus);
}

void TBaseFrm::moveFocusOn()
{
    // The first key control is validated before the focus moves on; Guardar calls this while
    // lSaving is set, so focusChanged ignores the move.
    if (auto *edit = dynamic_cast<XEdit *>(aKeyControls.front().data()))
        edit->Valid();
    focusNextChild();
}

std::string TBaseFrm::keyFilter(const std::string &except) const
{
    // The owner's fixed filter wins over the key fields.
    if (!oOwner->cFilter.empty())
        return oOwner->cFilter;
    std::string filter;
    const List keys = KeyValues();
    for (size_t i = 0; i < aKeyFields.size(); ++i) {
        if (aKeyFields[i] == except)
            continue;
        // Values come from the table while it is editing, and otherwise from the key controls. For
        // fields Serie and Numero with except "Numero" and Serie "A", the filter is "Serie='A'",
        // with the text passed through StrSql.
        Value value = oTable && oTable->Editing() ? oTable->FieldGet(aKeyFields[i]) : Value();
        if (value.isNil() && i < keys.size())
            value = keys[i];
        if (!filter.empty())
            filter += " AND ";
        const std::string text = value.isText() ? value.text() : value.toString();
        filter += aKeyFields[i] + "='" + ODB->StrSql(text) + "'";
    }
    return filter;
}

void TBaseFrm::computePeriod(const std::string &keyValue)
{
    // For a new record, cPeriodo comes from PERDOC only when the configuration has the numbering
    // column; otherwise it keeps its value.
    if (lNewRecord) {
        const Value numbering = configValue(oOwner->cDocNum);
        if (!oOwner->cDocNum.empty() && OEMPRESA && OEMPRESA->oConfig &&
            OEMPRESA->oConfig->FieldPos(oOwner->cDocNum) > 0)
            cPeriodo = PERDOC(keyValue, numbering.text());
        return;
    }
    if (!oTable || oTable->FieldPos("Periodo") == 0)
        return;
    // For a stored record, Periodo is read from the row matched by the owner's filter and the key
    // fields, with every key value passed as text.
    std::string where = oOwner->cFilter;
    Params params;
    const List keys = KeyValues();
    for (size_t i = 0; i < aKeyFields.size(); ++i) {
        where += std::string(where.empty() ? "" : " AND ") + aKeyFields[i] + "=?";
        const Value value = i < keys.size() ? keys[i] : Value();
        params.push_back(value.isText() ? value : Value(value.toString()));
    }
    cPeriodo = ODB->QueryValue("SELECT Periodo FROM " + oOwner->cTable + (where.empty() ? "" : " WHERE " + where),
                               "", params)
                   .text();
}

bool TBaseFrm::Guardar()
{
    // With no enabled save button there is nothing to write, so success means the record is not
    // modified.
    if (!oOk || !oOk->isEnabled())
        return !Modificado();
    if (lSaving)
        return false;
    // lSaving is cleared again on every exit, exceptions included.
    const QScopedValueRollback<bool> saving(lSaving, true);

    bool saved = false;
    // lNewRecord is cleared before the commit, but the online copy and the log need the value from
    // before the save.
    const bool wasNew = lNewRecord;
    protectedBlock(
        [&] {
            if (!ODB || !oTable)
                throw ErrorObject("DATA", 0, "No hay ninguna empresa abierta.", "Guardar");
            ODB->BeginTrans();
            if (lNewRecord && keyControlHasFocus())
                moveFocusOn();
            const List keys = KeyValues();
            computePeriod(keys.empty() ? std::string() : keys.front().toString());
            // When the record cannot be added or edited, the transaction is rolled back and saved
            // stays false.
            if (!(lNewRecord ? oTable->FastAddNew() : oTable->FastEdit())) {
                ODB->RollBackTrans();
                return;
            }
            Save();
            const Value keyTemplate = oTable->FieldPos(cKeyField) ? oTable->FieldGet(cKeyField) : Value();
            // On a new record, a key value that is text containing '?' is a template. NEXTVALUE
            // fills it in, using the other key fields as the filter.
            const bool numbered = lNewRecord && keyTemplate.isText() && keyTemplate.text().find('?') != std::string::npos;
            const std::string changes = CompararCampos();
            for (int attempt = 0;; ++attempt) {
                if (numbered) {
                    const std::string value =
                        NEXTVALUE(oOwner->cTable, cKeyField, keyTemplate.text(), keyFilter(cKeyField));
                    // A value still holding '?' means no number could be found. The alert is shown
                    // here, and the shownError subsystem keeps the handler from passing the error
                    // on.
                    if (value.find('?') != std::string::npos) {
                        companyAlert(BaseFrmWords::noKeyValue);
                        throw ErrorObject(BaseFrmWords::shownError, 0, BaseFrmWords::noKeyValue, "Guardar");
                    }
                    oTable->FieldPut(cKeyField, value);
                }
                try {
                    oTable->FastUpdate();
                    break;
                } catch (const ErrorObject &error) {
                    // Only a duplicate key on a numbered key is retried with a fresh number, up to
                    // keyRetries attempts in all; any other error is thrown again.
                    if (!numbered || !isDuplicateKeyError(error.description) || attempt + 1 >= BaseFrmWords::keyRetries)
                        throw;
                }
            }
            AfterSave();
            if (oOwner->lRegistrarCambios)
                RegistrarCambios(changes);
            // RegistrarCambios above still saw the record as new and logged "New"; from here on
            // the record counts as stored.
            lNewRecord = false;
            ODB->CommitTrans();
            saved = true;
        },
        [&](const ErrorObject &error) {
            // Errors that were not shown already go to the handler; the record is then cancelled
            // and the transaction rolled back.
            if (error.subsystem != BaseFrmWords::shownError)
                raiseToHandler(error);
            if (oTable)
                oTable->FastCancel();
            if (ODB)
                silentBlock([] { ODB->RollBackTrans(); });
        });
    if (!saved)
        return false;
    if (oOk)
        oOk->setEnabled(false);
    lModificado = false;
    // The save button is disabled and the modified flag cleared before the reload, so the reload
    // starts from a clean state.
    LoadRecord();
    // The reloaded record's control with the focus starts its editing afresh.
    if (auto *edit = dynamic_cast<XEdit *>(QApplication::focusWidget()); edit && isAncestor(this, edit)) {
        QFocusEvent focusIn(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(edit, &focusIn);
    }
    SaveDatosOnline(wasNew);
    if (OEMPRESA)
        OEMPRESA->SaveLog(wasNew ? "New" : "Upd", oOwner->cName, joinedKeys());
    nModalResult = 1;
    return true;
}

void TBaseFrm::CallGuardar()
{
    // An invalid value in the focused edit stops the save.
    if (auto *edit = dynamic_cast<XEdit *>(QApplication::focusWidget()); edit && isAncestor(this, edit))
        if (!edit->Valid())
            return;
    if (oOk && oOk->isEnabled())
        Guardar();
}

// --- Register ------------------------------------------------------------------------------

std::string TBaseFrm::joinedKeys() const
{
    std::string joined;
    // The keys come from the table, comma-joined, for example "A,15".
    const List keys = oTable ? oOwner->KeyValues(*oTable) : List();
    for (size_t i = 0; i < keys.size(); ++i)
        joined += (i ? "," : "") + (keys[i].isText() ? keys[i].text() : keys[i].toString());
    return joined;
}

void TBaseFrm::RegistrarCambios(const std::string &precomputed)
{
    if (!oOwner->lRegistrarCambios || !OEMPRESA || !oTable)
        return;
    // A new record logs "New" with no field changes. Otherwise the field changes and the line
    // summary are joined by CRLF, and "Upd" is logged only when there is something to log.
    if (lNewRecord) {
        OEMPRESA->Registrar("New", oOwner->cRegistroDatos, joinedKeys());
        return;
    }
    std::string changes = precomputed.empty() ? CompararCampos() : precomputed;
    if (!changes.empty())
        changes += "\r\n";
    changes += ResumenLineas();
    if (!changes.empty())
        OEMPRESA->Registrar("Upd", oOwner->cRegistroDatos, joinedKeys(), changes);
}

std::string TBaseFrm::CompararCampos(TSQLQuery *table) const
{
    TSQLQuery *dataset = table ? table : oTable.get();
    // Empty for a new record or a dataset that is not editing.
    if (lNewRecord || !dataset || !dataset->Editing())
        return {};
    std::string lines;
    const ColumnNames &fields = dataset->AFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        // Field positions start at 1. Each changed field gives a line such as "Precio: 10 -> 12",
        // and the lines are joined by CRLF.
        const int position = int(i + 1);
        if (!dataset->FieldModified(position))
            continue;
        const Value before = dataset->FieldOriginal(position), after = dataset->FieldGet(position);
        if (before == after)
            continue;
        if (!lines.empty())
            lines += "\r\n";
        lines += fields[i] + ": " + TOSTR(before) + " -> " + TOSTR(after);
    }
    return lines;
}

List TBaseFrm::KeyValues() const
{
    List values;
    for (const QPointer<QWidget> &control : aKeyControls) {
        if (auto *combo = qobject_cast<QComboBox *>(control.data())) {
            // A combo box gives the first character of its text, so "V - Venta" gives "V".
            values.push_back(fromQt(combo->currentText()).substr(0, 1));
        } else if (auto *edit = dynamic_cast<XEdit *>(control.data())) {
            values.push_back(edit->xValue());
        } else if (auto *box = dynamic_cast<XNoEdit *>(control.data())) {
            values.push_back(box->xValue());
        } else if (control) {
            // A container gives the first character of its checked radio button, or an empty
            // string when none is checked; a control that no longer exists gives nil.
            Value selected = std::string();
            for (QRadioButton *radio : control->findChildren<QRadioButton *>())
                if (radio->isChecked())
                    selected = fromQt(radio->text()).substr(0, 1);
            values.push_back(selected);
        } else {
            values.push_back({});
        }
    }
    return values;
}

void TBaseFrm::SaveDatosOnline(bool isNew, bool deleted)
{
    protectedBlock([&] {
        // The keys come from the table when there is one, and otherwise from the key controls.
        oOwner->SaveDatosOnline(deleted ? "Delete" : isNew ? "New" : "Update", 1,
                                oTable ? oOwner->KeyValues(*oTable) : KeyValues());
    });
}

// --- Closing and keys ----------------------------------------------------------------------

bool TBaseFrm::WMClose()
{
    // A forced close skips the checks and the save question.
    if (!isForcedClose()) {
        QWidget *focused = QApplication::focusWidget();
        if (auto *edit = dynamic_cast<XEdit *>(focused); edit && isAncestor(this, edit)) {
            // An invalid TEdit that is the remembered control gets back the value it had when
            // entered.
            if (!edit->Valid() && dynamic_cast<TEdit *>(edit) && edit == m_originalOf)
                edit->SetValue(m_original);
        }
        if (isAncestor(this, focused))
            ChangeFocus(focused, focused);
        if (lSaving)
            return false;
        if (Modificado()) {
            const std::string question = std::string("El ") + recordWord() + " ha sido modificado. ¿Desea guardarlo?"_ansi;
            switch (MSGYESNOCANCEL(this, question)) {
            case QMessageBox::Yes:
                // Answering yes with no enabled save button refuses the close; answering no closes
                // with result 2 and nothing saved; any other answer refuses the close.
                if (!oOk || !oOk->isEnabled())
                    return false;
                CallGuardar();
                break;
            case QMessageBox::No:
                nModalResult = 2;
                break;
            default:
                return false;
            }
        }
    }
    return TForm::WMClose();
}

bool TBaseFrm::WMKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_F12 && (modifiers & Qt::ControlModifier)) {
        // The second control of the top band (after the toolbar): the first button the form
        // added beside it.
        const QList<QWidget *> band =
            oBevel ? oBevel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly) : QList<QWidget *>();
        // The band's second direct child is clicked when it is an XBtnBmp with a handler;
        // otherwise the form leaves read-only mode. Ctrl+F12 is consumed either way.
        auto *second = band.size() >= 2 ? dynamic_cast<XBtnBmp *>(band[1]) : nullptr;
        if (second && second->OnClick)
            second->click();
        else
            Readonly(false);
        return true;
    }
    return TForm::WMKeyDown(key, modifiers);
}

// --- Tasks, history and notes ----------------------------------------------------------------

void TBaseFrm::CheckTasks()
{
    aTasks.clear();
    const Value params = TareasParams();
    // Needs at least two task parameters and a Tareas table. Open tasks are those whose closing
    // date has day 0, matched by document type and number.
    if (params.size() >= 2 && ODB && ODB->File("Tareas")) {
        const Rows rows = ODB->QueryArray("SELECT Tienda, Numero, Tipo, FechaVto, Nombre FROM Tareas WHERE "
                                          "Day(FechaCierre)=0 AND TipoDoc=? AND NumDoc=?",
                                          {params.at(0).toString(), params.at(1).toString()});
        for (const Row &row : rows)
            aTasks.emplace_back(std::make_shared<List>(row));
    }
    // The task flag follows whether any open task was found, and the form is redrawn to show it.
    lTaskActive = !aTasks.empty();
    Redraw();
}

void TBaseFrm::TaskButtonClick()
{
    const Value params = TareasParams();
    // The record is saved first, and a failed save stops here.
    if (!lTaskButton || !FUNCEXISTS("XTareas") || params.isNil() || !Guardar())
        return;
    auto create = [this, params] {
        FUNCEXECUTETX("Tareas", {Value("Crear"), params.at(0), params.at(1)});
        CheckTasks();
    };
    // With no open tasks a task is created at once; otherwise a menu lists each task as "type: due
    // date name" to edit, plus an entry to create a new one.
    if (aTasks.empty()) {
        create();
        return;
    }
    QMenu menu(this);
    for (const Value &task : aTasks) {
        const std::string text = task.at(2).toString() + ": " + DTOC(task.at(3).date()) + " " + task.at(4).toString();
        const Value number = task.at(1);
        menu.addAction(toQt(text), this, [this, number] {
            FUNCEXECUTETX("Tareas", {Value("Editar"), number});
            CheckTasks();
        });
    }
    menu.addSeparator();
    menu.addAction(QStringLiteral("Crear una nueva tarea"), this, create);
    menu.exec(mapToGlobal(QPoint(width() - 120, -8)));
}

void TBaseFrm::ClockButtonClick()
{
    // The history needs a stored record and its table.
    if (!lClockIcon || !FUNCEXISTS("VerRegistroDatos") || lNewRecord || !oTable)
        return;
    FUNCEXECUTE("VerRegistroDatos", {oOwner->cRegistroDatos, Value(oOwner->KeyValues(*oTable))});
}

void TBaseFrm::CheckNotas()
{
    const Value params = NotasParams();
    if (!lNotesIcon || params.isNil() || !ODB || !ODB->File("Notas"))
        return;
    // Four parameters with the third and fourth set count notes by document type and number.
    // Otherwise the first two count by type and code. When neither pair is set, lNotesOn keeps its
    // value.
    if (params.size() == 4 && !params.at(2).isEmpty() && !params.at(3).isEmpty())
        lNotesOn = ODB->QueryValue("SELECT Count(*) FROM Notas WHERE TipoDoc=? AND NumDoc=?", 0,
                                   {params.at(2).toString(), params.at(3).toString()})
                       .number() != 0;
    else if (!params.at(0).isEmpty() && !params.at(1).isEmpty())
        lNotesOn = ODB->QueryValue("SELECT Count(*) FROM Notas WHERE Tipo=? AND Codigo=?", 0,
                                   {params.at(0).toString(), params.at(1).toString()})
                       .number() != 0;
    Redraw();
}

void TBaseFrm::NotesButtonClick()
{
    const Value params = NotasParams();
    // New records have no notes view, and the record is saved first; a failed save stops here.
    if (!lNotesIcon || lNewRecord || params.isNil() || !Guardar())
        return;
    Arguments arguments{2};
    // Every notes parameter is passed on to the notes view in order, and the notes flag is read
    // again when the view returns.
    for (size_t i = 0; i < params.size(); ++i)
        arguments.push_back(params.at(i));
    FUNCEXECUTE("VerNotas", arguments);
    CheckNotas();
}
