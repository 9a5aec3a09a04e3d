#pragma once
// The full-screen article search: results over an edit and an on-screen keyboard. The
// search runs 400 ms after the last change, over the company's articles and, when allowed,
// the price list. Enter takes the edit's text; Esc gives up.
#include "data/DataSource.h"
#include "touch/KeyboardKey.h"
#include "touch/TMetroForm.h"

#include <memory>
#include <string>

class TBevel;
class TButtonEx;
class TCardList;
class TKeyboard;
class TLabel;
class TTimer;
class XEdit;

// Rows Codigo, CBarras, Nombre, kind (0 article, 1 price list, 2 discontinued) whose code,
// barcode, supplier reference or name contains the text (the text may hold LIKE wildcards,
// as the keyboard's "%" key types). Up to 100 local rows and up to 100 price-list rows,
// sorted by the upper-case name. The text reaches SQL only as a bound parameter.
Rows searchArticles(const std::string &text, TDataSource *local, TDataSource *priceList);
// Whether the search also reads the price list for a document of the given type.
bool searchUsesPriceList(const std::string &docType, bool tarifasInventarios);
// The search keyboard: the alphanumeric layout with its rows shifted, a taller Enter key
// and a "%" key.
KeyTable searchKeyTable();

class TInputArticulo : public TMetroForm
{
public:
    // docType: the capture form's document type ("IN" reads the price list only when the
    // preference allows it).
    TInputArticulo(QWidget *parentForm, const std::string &docType = {});

    TKeyboard *oKeyboard1 = nullptr;
    TBevel *oBevel1 = nullptr;
    TLabel *oName = nullptr;
    XEdit *oValue = nullptr;
    TCardList *oLineas = nullptr;
    TButtonEx *oBtnErase = nullptr;
    TTimer *oTimer1 = nullptr;
    bool lAsignar = true;
    std::string cDocType;

    void WMDisplayChange(int width, int height);
    Value Keyboard1KeyClick(int key, std::string &character, int &keyCode);
    void ValueChange();
    void LineasCardClick(int row);
    void BtnEraseClick();
    void Timer1Timer();

    std::string text() const;
    // Raised by Enter with the edit's text, before the form closes.
    std::function<void(const std::string &)> OnAccept;

    // The search text remembered during the run.
    static std::string &rememberedText();

private:
    void CreateForm();
    void FormInitialize();
    void rememberTyped();
    void setEditText(const std::string &text);
};

// Shows the search over the parent; true with text := the edit's text when it ended with
// Enter, false otherwise (text unchanged).
bool INPUTARTICULO(QWidget *parentForm, std::string &text, const std::string &docType = {});
