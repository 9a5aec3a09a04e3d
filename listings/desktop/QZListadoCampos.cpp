/*
 * A dialog that lists the dataset's fields (full name, type letter, size) and returns the chosen
 * name. choose is a replaceable hook that defaults to chooseField, which runs this dialog modally.
 * Only OK with a selected row closes it with 1, and that sets cField.
 */
#include "listings/desktop/QZListadoCampos.h"

#include "common/Ansi.h"
#include "common/Scaling.h"
#include "forms/TListViewSimple.h"
#include "listings/QZListado.h"

#include <QHeaderView>
#include <QPushButton>

namespace {

std::optional<std::string> chooseField(const QZListado &listing, QWidget *parent)
{
    QZListadoCampos picker(listing, parent);
    // Only BtnOkClick ends the dialog with 1; cancel, closing the window or Escape give no field.
    if (picker.exec() != 1)
        return std::nullopt;
    return picker.cField;
}

}  // namespace

// Callers go through this hook, so a different picker can replace the dialog.
std::function<std::optional<std::string>(const QZListado &, QWidget *)> QZListadoCampos::choose = chooseField;

QZListadoCampos::QZListadoCampos(const QZListado &listing, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(toQt("Seleccionar campo"));
    setFixedSize(SCALE(291), SCALE(379));
    oCampos = new TListViewSimple(this);
    oCampos->setGeometry(SCALE(4), SCALE(4), SCALE(282), SCALE(329));
    oBtnOk = new QPushButton(toQt("Aceptar"), this);
    oBtnOk->setGeometry(SCALE(49), SCALE(344), SCALE(90), SCALE(25));
    oBtnOk->setDefault(true);
    oBtnCancel = new QPushButton(toQt("Cancelar"), this);
    oBtnCancel->setGeometry(SCALE(153), SCALE(344), SCALE(90), SCALE(25));
    connect(oBtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(oBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click goes through the OK button, taking the same path and respecting its enabled
    // state.
    connect(oCampos, &QTreeWidget::itemDoubleClicked, this, [this] { oBtnOk->click(); });

    // Without a dataset the list stays empty and OK stays disabled.
    if (listing.oDataset) {
        List rows;
        for (const ListingField &field : listing.oDataset->Fields()) {
            // For example, "10" for a text field and "10, 2" for a numeric one.
            std::string size = std::to_string(field.nLen);
            if (field.cType == 'N')
                size += ", " + std::to_string(field.nDec);
            rows.emplace_back(std::make_shared<List>(List{field.cFullName, std::string(1, field.cType), size}));
        }
        oCampos->SetItems(rows);
    }
    oBtnOk->setEnabled(oCampos->topLevelItemCount() > 0);
    oCampos->setColumnWidth(0, SCALE(180));
    oCampos->setColumnWidth(1, SCALE(20));
    oCampos->header()->setStretchLastSection(true);
    if (oCampos->topLevelItemCount() > 0)
        oCampos->setCurrentItem(oCampos->topLevelItem(0));
}

void QZListadoCampos::BtnOkClick()
{
    // Nothing happens without a current row.
    if (!oCampos->currentItem())
        return;
    // Column 0 holds the field's full name.
    cField = fromQt(oCampos->currentItem()->text(0));
    done(1);
}
