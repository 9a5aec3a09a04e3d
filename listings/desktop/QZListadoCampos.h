#pragma once
// The field picker of the definition editor: the fields of the listing's dataset with their
// type, length and decimals.
#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QPushButton;
class TListViewSimple;
class QZListado;

class QZListadoCampos : public QDialog
{
public:
    explicit QZListadoCampos(const QZListado &listing, QWidget *parent = nullptr);

    // Picks a field for the listing; none when cancelled. Tests replace it.
    static std::function<std::optional<std::string>(const QZListado &, QWidget *parent)> choose;

    TListViewSimple *oCampos;
    QPushButton *oBtnOk;
    QPushButton *oBtnCancel;
    std::string cField;

    void BtnOkClick();
};
