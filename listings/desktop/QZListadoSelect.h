#pragma once
// The dialog that picks a definition of a listing family: own copies first, then the
// built-in ones, with the caller's options as check boxes; from its list definitions are
// edited, created and (own copies only) deleted.
#include "listings/desktop/ListingFiles.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QMenu;
class QPushButton;
class TListViewSimple;
class QWidget;
class QZListado;

class QZListadoSelect : public QDialog
{
public:
    explicit QZListadoSelect(QZListado &listing, QWidget *parent = nullptr);

    // Asks a question whose default answer is "No"; true for "Sí". Tests replace it.
    static std::function<bool(QWidget *parent, const std::string &question)> askYesNo;

    TListViewSimple *oListados;
    QPushButton *oBtnOk;
    QPushButton *oBtnCancel;
    QWidget *oOpciones;
    std::vector<QCheckBox *> aCheckBoxes;
    QZListado &oListado;

    void Load();
    const std::vector<ListingItem> &items() const { return m_items; }
    // The selected item, or null.
    const ListingItem *selectedItem() const;
    void selectByName(const std::string &name);
    void BtnOkClick();
    // The context menu as the list offers it now (the caller owns it).
    QMenu *contextMenu();
    void Edit();
    void Delete();
    void Add();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormInitialize();
    bool selectedIsFile() const;

    std::vector<ListingItem> m_items;
};

// Shows the dialog for the listing; true when a definition was chosen and loaded.
bool showListingSelect(QZListado &listing);
