/*
 * The dialog that asks the number for a new copy of a listing definition. It shows the listing's
 * basename followed by an edit that takes up to four digits, and it proposes the number that
 * nextListingNumber gives. ArchivoExit keeps "Aceptar" enabled only while listingNumberFree
 * accepts the typed text. askListingNumber runs the dialog modally and, on result 1, returns the
 * text as listingNumber turns it.
 */
#include "listings/desktop/QZListadoSaveAs.h"

#include "common/Ansi.h"
#include "common/Scaling.h"
#include "kit/Pictures.h"
#include "listings/QZListado.h"
#include "listings/desktop/ListingFiles.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <algorithm>

QZListadoSaveAs::QZListadoSaveAs(QZListado &listing, QWidget *parent) : QDialog(parent), oListado(listing)
{
    setWindowTitle(toQt("Guardar formato de listado"));
    auto *group = new QGroupBox(toQt("Guardar formato"), this);
    auto *label = new QLabel(toQt("Archivo"), group);
    label->setGeometry(SCALE(8), SCALE(16), SCALE(60), SCALE(14));
    oBasename = new QLabel(toQt(listing.cBasename + "_"), group);
    QFont bold = oBasename->font();
    bold.setBold(true);
    oBasename->setFont(bold);
    oBasename->adjustSize();
    oBasename->move(SCALE(72), SCALE(16));
    oArchivo = new QLineEdit(group);
    oArchivo->setAlignment(Qt::AlignCenter);
    oArchivo->setMaxLength(4);
    // The length limit and the validator together allow zero to four digits, so an empty field is
    // possible; whether it names a free number is left to listingNumberFree.
    oArchivo->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), oArchivo));
    oArchivo->setGeometry(oBasename->geometry().right() + SCALE(2), SCALE(12), SCALE(38), SCALE(20));
    // The group grows with the basename label, which adjustSize fitted to its text beforehand, but
    // it is never narrower than 280 scaled units; the dialog adds 8 units of margin on each side.
    const int groupWidth = std::max(oArchivo->geometry().right() + SCALE(20), SCALE(280));
    group->setGeometry(SCALE(8), SCALE(12), groupWidth, SCALE(66));
    const int width = groupWidth + SCALE(16);
    oBtnOk = new QPushButton(toQt("Aceptar"), this);
    oBtnCancel = new QPushButton(toQt("Cancelar"), this);
    setButtonPicture(oBtnOk, "BMP_OK16");
    setButtonPicture(oBtnCancel, "BMP_CANCEL16");
    oBtnOk->setGeometry(width - SCALE(199), SCALE(88), SCALE(90), SCALE(25));
    oBtnCancel->setGeometry(width - SCALE(99), SCALE(88), SCALE(90), SCALE(25));
    oBtnOk->setDefault(true);
    setFixedSize(width, SCALE(123));
    // askListingNumber treats only the result 1 as an acceptance.
    connect(oBtnOk, &QPushButton::clicked, this, [this] { done(1); });
    connect(oBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // textChanged keeps the button current while typing; editingFinished checks again when focus
    // leaves or Enter is pressed.
    connect(oArchivo, &QLineEdit::textChanged, this, [this] { ArchivoExit(); });
    connect(oArchivo, &QLineEdit::editingFinished, this, [this] { ArchivoExit(); });

    // The proposal is set before the first check, so the button starts in the right state for it;
    // selectAll lets the first keystroke replace it.
    oArchivo->setText(toQt(nextListingNumber(listing)));
    oArchivo->selectAll();
    ArchivoExit();
}

void QZListadoSaveAs::ArchivoExit()
{
    oBtnOk->setEnabled(listingNumberFree(oListado, fromQt(oArchivo->text())));
}

std::string QZListadoSaveAs::number() const
{
    return listingNumber(fromQt(oArchivo->text()));
}

std::optional<std::string> askListingNumber(QZListado &listing)
{
    QZListadoSaveAs dialog(listing, QApplication::activeWindow());
    // Any other result, including closing the window, counts as a cancel.
    if (dialog.exec() != 1)
        return std::nullopt;
    return dialog.number();
}
