/*
 * Picks one definition of a listing family. The list rows come from listingItems, each with a
 * name, a folder in a hidden middle column and a description. Below the list sit check boxes built
 * from the listing's options. "Aceptar" or a double click loads the chosen definition into the
 * listing and copies the check boxes back into its options. The context menu and the Ctrl+Enter,
 * Ctrl+Delete and Ctrl+Insert keys edit, delete or create definitions and then reload the list;
 * edit and create also reselect the affected entry. askYesNo is a static, replaceable function.
 */
#include "listings/desktop/QZListadoSelect.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/PathProcs.h"
#include "common/Scaling.h"
#include "forms/TListViewSimple.h"
#include "kit/Pictures.h"
#include "listings/QZListado.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace {

bool askWithNoAsDefault(QWidget *parent, const std::string &question)
{
    // No buttons are given to the constructor; both are added with roles so that "No" can be the
    // default, and Enter then answers no.
    QMessageBox box(QMessageBox::Question, toQt("Atención"_ansi), toQt(question), QMessageBox::NoButton, parent);
    QPushButton *yes = box.addButton(toQt("Sí"_ansi), QMessageBox::YesRole);
    box.setDefaultButton(box.addButton(toQt("No"), QMessageBox::NoRole));
    box.exec();
    // Any way of closing the box other than "Sí", such as Escape or the window button, counts as
    // no.
    return box.clickedButton() == yes;
}

}  // namespace

// The default confirmation; a replacement receives the dialog as parent and the question text.
std::function<bool(QWidget *, const std::string &)> QZListadoSelect::askYesNo = askWithNoAsDefault;

QZListadoSelect::QZListadoSelect(QZListado &listing, QWidget *parent) : QDialog(parent), oListado(listing)
{
    setWindowTitle(toQt("Elija un formato de listado"));
    oListados = new TListViewSimple(this);
    oListados->setGeometry(SCALE(8), SCALE(8), SCALE(674), SCALE(202));
    oListados->setColumnCount(3);
    // The middle column holds the folder; Load hides it and sets its width to zero.
    oListados->setHeaderLabels({toQt("Formato"), QString(), toQt("Descripción"_ansi)});
    oListados->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter sees Ctrl-key shortcuts before the list handles them itself.
    oListados->installEventFilter(this);
    oOpciones = new QWidget(this);
    oBtnOk = new QPushButton(toQt("Aceptar"), this);
    oBtnCancel = new QPushButton(toQt("Cancelar"), this);
    setButtonPicture(oBtnOk, "BMP_OK16");
    setButtonPicture(oBtnCancel, "BMP_CANCEL16");
    oBtnOk->setEnabled(false);
    oBtnOk->setDefault(true);

    connect(oListados, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { oBtnOk->setEnabled(current != nullptr); });
    connect(oListados, &QTreeWidget::itemDoubleClicked, this, [this] { oBtnOk->click(); });
    connect(oListados, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The menu is built anew each time so that its entries follow the current selection, and
        // it is deleted once exec returns.
        QMenu *menu = contextMenu();
        menu->exec(oListados->viewport()->mapToGlobal(at));
        delete menu;
    });
    connect(oBtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(oBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The check boxes come first because FormInitialize fixes the dialog height and the button
    // positions; Load only fills the list.
    FormInitialize();
    Load();
}

void QZListadoSelect::FormInitialize()
{
    int y = 0;
    // One check box per option, 22 units apart, in the order of aOpciones; BtnOkClick relies on
    // that order when it copies the states back.
    for (const ListingOption &option : oListado.aOpciones) {
        auto *box = new QCheckBox(toQt(option.caption), oOpciones);
        box->setGeometry(SCALE(12), SCALE(y), SCALE(430), SCALE(18));
        box->setChecked(option.checked);
        box->setEnabled(option.enabled);
        aCheckBoxes.push_back(box);
        y += 22;
    }
    // A height of 252 fits up to one option; with 3 options it is 228 + 66 = 294, so bottom is 42
    // and the buttons move down by 42 units.
    const int height = std::max(252, 228 + 22 * int(oListado.aOpciones.size()));
    setFixedSize(SCALE(690), SCALE(height));
    const int bottom = height - 252;
    oOpciones->setGeometry(0, SCALE(220), SCALE(470), SCALE(30 + bottom));
    oBtnOk->setGeometry(SCALE(492), SCALE(218 + bottom), SCALE(90), SCALE(25));
    oBtnCancel->setGeometry(SCALE(592), SCALE(218 + bottom), SCALE(90), SCALE(25));
}

void QZListadoSelect::Load()
{
    // The rows are added in the order of m_items, so a top-level row index is also an index into
    // m_items, which selectedItem and selectByName rely on.
    m_items = listingItems(oListado);
    List rows;
    for (const ListingItem &item : m_items)
        rows.emplace_back(std::make_shared<List>(List{item.name, item.folder, item.description}));
    oListados->SetItems(rows);
    int widest = SCALE(50);
    // The first column fits the widest name plus 16 units, and is at least 50 units wide.
    for (const ListingItem &item : m_items)
        widest = std::max(widest, oListados->fontMetrics().horizontalAdvance(toQt(item.name)) + SCALE(16));
    oListados->setColumnWidth(0, widest);
    oListados->setColumnWidth(1, 0);
    oListados->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    oListados->header()->setStretchLastSection(true);
    oListados->hideColumn(1);
    // The first row is selected after every load, so "Aceptar" is enabled whenever the list has
    // items.
    if (oListados->topLevelItemCount() > 0)
        oListados->setCurrentItem(oListados->topLevelItem(0));
    oBtnOk->setEnabled(oListados->currentItem() != nullptr);
}

const ListingItem *QZListadoSelect::selectedItem() const
{
    const int row = oListados->currentItem() ? oListados->indexOfTopLevelItem(oListados->currentItem()) : -1;
    return row >= 0 && row < int(m_items.size()) ? &m_items[size_t(row)] : nullptr;
}

void QZListadoSelect::selectByName(const std::string &name)
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].name == name) {
            oListados->setCurrentItem(oListados->topLevelItem(int(i)));
            return;
        }
    }
}

bool QZListadoSelect::selectedIsFile() const
{
    const ListingItem *item = selectedItem();
    // Only an item with a folder whose file exists counts; items with an empty folder never do, so
    // the delete entry and Delete refuse them.
    return item && !item->folder.empty() && QFileInfo::exists(nativePath(MERGEPATH(item->folder, item->name)));
}

void QZListadoSelect::BtnOkClick()
{
    const ListingItem *item = selectedItem();
    if (!item)
        return;
    // An item without a folder is loaded by its name alone.
    oListado.Load(item->folder.empty() ? item->name : MERGEPATH(item->folder, item->name));
    // The copy stops at the shorter of the two lists.
    for (size_t i = 0; i < aCheckBoxes.size() && i < oListado.aOpciones.size(); ++i)
        oListado.aOpciones[i].checked = aCheckBoxes[i]->isChecked();
    done(1);
}

QMenu *QZListadoSelect::contextMenu()
{
    auto *menu = new QMenu(this);
    if (!m_items.empty()) {
        menu->addAction(toQt("Modificar el formato"), this, [this] { Edit(); });
        menu->addAction(toQt("Eliminar el formato"), this, [this] { Delete(); })->setEnabled(selectedIsFile());
        menu->addSeparator();
    }
    menu->addAction(toQt("Crear un nuevo formato"), this, [this] { Add(); });
    return menu;
}

void QZListadoSelect::Edit()
{
    const ListingItem *item = selectedItem();
    if (!item)
        return;
    // The name is copied because Load below replaces m_items, and item points into it.
    const std::string before = item->name;
    oListado.Load(item->folder.empty() ? item->name : MERGEPATH(item->folder, item->name));
    oListado.Edit();
    Load();
    // The file the listing refers to after editing, such as a copy saved under a new number, is
    // selected; when there is none, the entry that was selected before.
    selectByName(!oListado.cFile.empty() ? EXTRACTNAME(oListado.cFile) : before);
}

void QZListadoSelect::Add()
{
    const std::string before = selectedItem() ? selectedItem()->name : std::string();
    oListado.Reset();
    oListado.Edit();
    Load();
    selectByName(!oListado.cFile.empty() ? EXTRACTNAME(oListado.cFile) : before);
}

void QZListadoSelect::Delete()
{
    if (!selectedIsFile())
        return;
    // Both questions must be answered "Sí", and each defaults to "No".
    if (!askYesNo(this, "¿ Desea eliminar este formato de listado ?"_ansi) ||
        !askYesNo(this, "¿ Está completamente seguro ?"_ansi))
        return;
    // The list has not been reloaded since selectedIsFile, so this is still the item that was
    // checked.
    const ListingItem *item = selectedItem();
    QFile::remove(nativePath(MERGEPATH(item->folder, item->name)));
    Load();
}

bool QZListadoSelect::eventFilter(QObject *watched, QEvent *event)
{
    // Only Ctrl combinations are taken; plain keys go on to the list.
    if (watched == oListados && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & Qt::ControlModifier) {
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter: Edit(); return true;
            case Qt::Key_Delete: Delete(); return true;
            case Qt::Key_Insert: Add(); return true;
            default: break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool showListingSelect(QZListado &listing)
{
    QZListadoSelect dialog(listing, QApplication::activeWindow());
    return dialog.exec() == 1;
}
