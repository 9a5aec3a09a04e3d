/*
 * Full-screen article search that is shown over the capture form. CreateForm stacks the result
 * cards, an edit bar with an erase button, and an on-screen keyboard. Every change to the edit
 * restarts a 400 ms timer, and its tick, Timer1Timer, runs searchArticles over ODB and, when
 * searchUsesPriceList allows it, over the price list opened by OPENTARIFAS. Tapping a result
 * copies its code into the edit; Enter hands the edit's text to OnAccept and then closes, while
 * Esc closes without it. rememberedText is a static shared by every search in the run, so the
 * erase button can bring back earlier typing. INPUTARTICULO shows the form, waits for it to go and
 * returns what OnAccept caught.
 */
#include "scanner/InputArticulo.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "data/Empresas.h"
#include "kit/Application.h"
#include "kit/Colour.h"
#include "kit/Fonts.h"
#include "kit/Layout.h"
#include "kit/ModalLoop.h"
#include "kit/TBevel.h"
#include "kit/TButtonEx.h"
#include "kit/TCardList.h"
#include "kit/TLabel.h"
#include "kit/TTimer.h"
#include "kit/TextAlign.h"
#include "kit/VirtualKeys.h"
#include "kit/XEdit.h"
#include "scanner/keys/RefusalContext.h"
#include "scanner/keys/ScanKeeper.h"
#include "scanner/ScannerParametros.h"
#include "scanner/Tarifas.h"
#include "touch/Monitor.h"
#include "touch/TKeyboard.h"
#include "touch/TouchScreen.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <optional>

namespace {
// Sort key for the results, so that letter case does not change their order; each byte goes
// through std::toupper as an unsigned char.
std::string upper(std::string text)
{
    for (char &c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
}  // namespace

Rows searchArticles(const std::string &text, TDataSource *local, TDataSource *priceList)
{
    // Empty text returns no rows rather than building "%%", which would match every article.
    if (text.empty())
        return {};
    // Example: "ab" becomes "%ab%", which matches any of the searched columns that contains "ab".
    const Value pattern("%" + text + "%");
    Rows rows;
    if (local)
        rows = local->QueryArray("SELECT Codigo,CBarras,Nombre,CASE WHEN Baja='S' THEN 2 ELSE 0 END FROM Articulos "
                                 "WHERE Codigo LIKE ? OR CBarras LIKE ? OR RefProveedor LIKE ? OR Nombre LIKE ? "
                                 "LIMIT 100",
                                 {pattern, pattern, pattern, pattern});
    if (priceList) {
        Rows listed = priceList->QueryArray("SELECT Referencia,EAN,Descripcion,1 FROM Articulos "
                                            "WHERE Referencia LIKE ? OR EAN LIKE ? OR Descripcion LIKE ? LIMIT 100",
                                            {pattern, pattern, pattern});
        rows.insert(rows.end(), listed.begin(), listed.end());
    }
    // Being stable, the sort keeps local rows ahead of price-list rows whose names compare equal;
    // a row with fewer than three columns sorts with an empty name, so it comes first.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        return upper(a.size() > 2 ? a[2].toString() : std::string())
               < upper(b.size() > 2 ? b[2].toString() : std::string());
    });
    return rows;
}

bool searchUsesPriceList(const std::string &docType, bool tarifasInventarios)
{
    // Only an inventory without the preference skips the price list: "IN" with the preference
    // gives true, "IN" without it gives false, and "EN" or any other type gives true.
    return !(docType == "IN" && !tarifasInventarios);
}

KeyTable searchKeyTable()
{
    KeyTable table = alphaKeyTable();
    // Finds a key by the text it types unshifted; when either end of a row is not found, that
    // row's shift is skipped.
    auto findKey = [&table](const char *character) -> const KeyboardKey * {
        for (const KeyboardKey &key : table)
            if (key.normal.isText() && key.normal.toString() == character)
                return &key;
        return nullptr;
    };
    struct RowShift { const char *first, *last; int dx; };
    // Each shift moves right by dx the keys on the first key's row whose x lies between the first
    // and last key's x, both included.
    const RowShift shifts[] = {{"q", "p", 10}, {"a", "ñ"_ansi, 20}, {"z", "-", 30}};
    for (const RowShift &shift : shifts) {
        const KeyboardKey *first = findKey(shift.first);
        const KeyboardKey *last = findKey(shift.last);
        if (!first || !last)
            continue;
        const int y = first->y, fromX = first->x, toX = last->x;
        for (KeyboardKey &key : table)
            if (key.y == y && key.x >= fromX && key.x <= toX)
                key.x += shift.dx;
    }
    // Every key with the Enter icon is moved to the same place and made taller.
    for (KeyboardKey &key : table)
        if (key.icon == kiENTER) {
            key.x = 927;
            key.y = 80;
            key.width = 90;
            key.height = 130;
        }
    // The "%" key types the LIKE wildcard in all three shift states, so searches can use patterns
    // such as "a%b".
    KeyboardKey percent;
    percent.x = 8;
    percent.y = 176;
    percent.width = 74;
    percent.height = 50;
    percent.normal = Value("%");
    percent.shifted = Value("%");
    percent.alt = Value("%");
    table.push_back(percent);
    return table;
}

std::string &TInputArticulo::rememberedText()
{
    static std::string text;
    return text;
}

TInputArticulo::TInputArticulo(QWidget *parentForm, const std::string &docType)
    : TMetroForm(parentForm), cDocType(docType)
{
    CreateForm();
    // A scanner's code read here would run into the search text: it is refused aloud, by
    // name, and a person's typing still goes to the edit.
    ScanKeeper::refuseScansIn(this);
}

void TInputArticulo::CreateForm()
{
    cClassName = "TInputArticulo";
    nSlide = 8;
    nSlideTime = 160;
    nBorderStyle = bsNONE;
    nClientWidth = 800;
    nClientHeight = 480;
    setCaption("InputArticulo");
    setFont(makeFont("Arial Narrow", 14));
    setPaneColour(rgbColour(60, 99, 128));
    Create();

    oKeyboard1 = new TKeyboard(client());
    setBounds(oKeyboard1, 0, 288, 800, 192);
    setAlign(oKeyboard1, alBOTTOM);
    oKeyboard1->setFont(makeFont("Arial Rounded MT Bold", 16));
    oKeyboard1->SetFontShortcut(shortcutFont());
    oKeyboard1->OnKeyClick = [this](XKeyboard *, int key, std::string &character, int &keyCode) {
        return Keyboard1KeyClick(key, character, keyCode);
    };

    oBevel1 = new TBevel(client());
    setBounds(oBevel1, 0, 232, 800, 48);
    oBevel1->setPaneColour(rgbColour(171, 200, 211));
    setAlign(oBevel1, alBOTTOM, QMargins(0, 8, 0, 0));

    oName = new TLabel(oBevel1, "Artículo"_ansi);
    oName->setFont(makeFont("Arial", 14));
    oName->setAlignment(taLEFT | taVCENTER);
    oName->setAutoSize(true);
    setAlign(oName, alLEFT, QMargins(20, 0, 20, 0));

    oBtnErase = new TButtonEx(oBevel1);
    setBounds(oBtnErase, 744, 0, 56, 48);
    oBtnErase->setBitmap("BMP_REFRESH", 32, 32);
    oBtnErase->setFocusPolicy(Qt::NoFocus);
    oBtnErase->OnClick = [this](TButtonEx *) { BtnEraseClick(); };
    setAlign(oBtnErase, alRIGHT);

    oValue = new XEdit(oBevel1);
    oValue->setFont(makeFont("Arial", 14, QFont::Bold));
    oValue->SetValue(Value(""));
    oValue->OnChange = [this](XEdit *) { ValueChange(); };
    oValue->OnEnter = [this](XEdit *) { ValueChange(); };
    setAlign(oValue, alCLIENT, QMargins(0, 8, 0, 8));

    oLineas = new TCardList(client());
    oLineas->setFocusPolicy(Qt::NoFocus);
    oLineas->setScrollStep(24);
    oLineas->AddItem(1, 0, 0, 175, 0);
    oLineas->AddItem(2, 175, 0, 175, 0);
    oLineas->AddItem(3, 350, 0, 0, 0);
    oLineas->item(3).font = makeFont("Arial Narrow", 14, QFont::Bold);
    oLineas->nClrPane = rgbColour(171, 200, 211);
    oLineas->nClrActive = rgbColour(171, 200, 211);
    oLineas->nClrHot = rgbColour(199, 218, 226);
    oLineas->OnCardClick = [this](TCardList *, int row) { LineasCardClick(row); };
    // The kind is column 3 of a result row: 1 (price list) is painted blue, 2 (discontinued) red,
    // and 0 keeps the default colour.
    oLineas->OnCardPaint = [](TCardList *list, int, std::string &, int &textColour, int &, int row) {
        const Rows &rows = list->aData;
        if (row >= 1 && row <= int(rows.size()) && rows[size_t(row - 1)].size() > 3) {
            const int kind = int(rows[size_t(row - 1)][3].number());
            if (kind == 1)
                textColour = rgbColour(0, 0, 255);
            else if (kind == 2)
                textColour = rgbColour(255, 0, 0);
        }
        return true;
    };
    setAlign(oLineas, alCLIENT, QMargins(8, 8, 8, 0));

    oTimer1 = new TTimer(this, 400);
    oTimer1->OnTimer = [this](TTimer *) { Timer1Timer(); };

    OnClose = [](TForm *) { return false; };
    // The keyboard's Enter and Esc do what the on-screen ones do.
    OnKeyDown = [this](TForm *, int key, Qt::KeyboardModifiers) {
        // Any other key returns false and reaches the edit as typing.
        if (key != Vk::Return && key != Vk::Escape)
            return false;
        std::string character;
        int keyCode = key;
        Keyboard1KeyClick(key, character, keyCode);
        return true;
    };
    OnInitialize = [this](TForm *) { FormInitialize(); };
}

void TInputArticulo::FormInitialize()
{
    oKeyboard1->SetKeys(searchKeyTable(), alphaDesignWidth, alphaDesignHeight);
    const QRect monitor = monitorRect(this);
    // The layout is first computed from the monitor's full size.
    WMDisplayChange(monitor.width(), monitor.height());
}

void TInputArticulo::WMDisplayChange(int width, int height)
{
    const QRect monitor = monitorRect(this);
    setGeometry(QRect(monitor.topLeft(), QSize(width, height)));
    // The results take half of a landscape screen, 60 % of a portrait one; the edit bar
    // and the keyboard share the rest.
    const int results = height * (width < height ? 60 : 50) / 100;
    // The floor of 1 keeps the keyboard's height positive on a screen too short for the results
    // and the edit bar.
    const int keyboard = std::max(1, height - results - oBevel1->height() - scaled(8));
    oKeyboard1->setGeometry(0, height - keyboard, width, keyboard);
    realign(client());
    oKeyboard1->update();
    update();
}

std::string TInputArticulo::text() const
{
    return fromQt(oValue->text());
}

void TInputArticulo::setEditText(const std::string &value)
{
    oValue->setText(toQt(value));
    oValue->deselect();
    oValue->setCursorPosition(int(oValue->text().size()));
}

void TInputArticulo::rememberTyped()
{
    // Only text that the user typed is kept: lAsignar turns false when a result's code is copied
    // in, and turns true again once the edit is empty.
    if (lAsignar && !text().empty())
        rememberedText() = text();
}

Value TInputArticulo::Keyboard1KeyClick(int, std::string &, int &keyCode)
{
    // Esc keeps the typed text for the erase button and closes without raising OnAccept, so
    // INPUTARTICULO returns false.
    if (keyCode == Vk::Escape) {
        rememberTyped();
        Close(true);
        return Value(false);
    }
    if (keyCode == Vk::Return) {
        // OnAccept is raised before Close, while the edit still holds the text.
        nModalResult = 1;
        if (OnAccept)
            OnAccept(text());
        Close(true);
        return Value(false);
    }
    return Value();
}

void TInputArticulo::ValueChange()
{
    // Stop before Start makes every change restart the full 400 ms wait, so the search runs only
    // once typing pauses.
    oTimer1->Stop();
    oTimer1->Start();
}

void TInputArticulo::LineasCardClick(int row)
{
    const Rows &rows = oLineas->aData;
    if (rows.empty() || row < 1 || row > int(rows.size()))
        return;
    rememberTyped();
    // The copied code is not remembered. The white active colour marks the tapped card; until the
    // first tap the active colour matches the pane.
    lAsignar = false;
    setEditText(rows[size_t(row - 1)].empty() ? std::string() : rows[size_t(row - 1)][0].toString());
    oLineas->nClrActive = rgbColour(255, 255, 255);
    oLineas->update();
}

void TInputArticulo::BtnEraseClick()
{
    // Erase toggles: with text in the edit it clears it, and with an empty edit it restores the
    // remembered text. The search runs at once, without waiting for the timer.
    setEditText(text().empty() ? rememberedText() : std::string());
    Timer1Timer();
}

void TInputArticulo::Timer1Timer()
{
    oTimer1->Stop();
    const std::string value = text();
    Rows rows;
    if (!value.empty()) {
        TDataSource *priceList = nullptr;
        // Holds the price list open until the search has read it; it is released when the tick
        // ends.
        std::shared_ptr<TSQLiteDataSource> tarifas;
        const TParametros *preferences = scannerPreferences();
        if (searchUsesPriceList(cDocType, preferences && preferences->TarifasInventarios)) {
            tarifas = OPENTARIFAS();
            priceList = tarifas.get();
        }
        rows = searchArticles(value, ODB.get(), priceList);
    }
    oLineas->setData(rows);
    oLineas->update();
    oValue->setFocus();
    // An empty edit shows the refresh picture (erase restores) and allows typing to be remembered
    // again; text in the edit shows the cancel picture (erase clears).
    if (value.empty()) {
        oBtnErase->setBitmap("BMP_REFRESH", 32, 32);
        lAsignar = true;
    } else {
        oBtnErase->setBitmap("BMP_CANCEL", 32, 32);
    }
}

bool INPUTARTICULO(QWidget *parentForm, std::string &text, const std::string &docType)
{
    // Stays empty unless Enter raised OnAccept; the lambda holds it by reference, and it lives
    // until the wait below returns.
    std::optional<std::string> accepted;
    auto *form = new TInputArticulo(parentForm, docType);
    form->oValue->setText(toQt(text));
    form->oValue->deselect();
    form->oValue->setCursorPosition(int(form->oValue->text().size()));
    form->oKeyboard1->nShift = 1;
    // Hot tracking is used only on a device without a touch screen.
    form->oKeyboard1->lHotTrack = !hasTouchScreen();
    if (form->backdrop())
        form->backdrop()->OnClick = nullptr;
    form->OnAccept = [&accepted](const std::string &value) { accepted = value; };
    RefusalContext::searchShown(true);
    // Shown as the touch inputs are, without the window system's modality: a box that comes
    // over it (the refusal of a code read meanwhile) takes the keyboard and the taps.
    QPointer<TInputArticulo> shown(form);
    form->Show(0);
    form->oValue->setFocus();
    waitForWindow(shown.data());
    // After the refusals of the codes read while it was up, which are told a turn later.
    QTimer::singleShot(0, [] { RefusalContext::searchShown(false); });
    if (!accepted)
        return false;
    text = *accepted;
    return true;
}
