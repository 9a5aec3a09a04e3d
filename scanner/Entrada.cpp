#include "scanner/Entrada.h"

#include "common/Ansi.h"
#include "common/Dates.h"
#include "common/DebugLog.h"
#include "common/ErrorObject.h"
#include "data/DataSource.h"
#include "data/Empresas.h"
#include "data/MurvexModule.h"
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
#include "scanner/ArticleLookup.h"
#include "scanner/CatalogueWaitBox.h"
#include "scanner/Detalle.h"
#include "forms/TNoEdit.h"
#include "scanner/Entradas.h"
#include "scanner/IdleCheckpoint.h"
#include "scanner/InputArticulo.h"
#include "scanner/InputEstado.h"
#include "scanner/TipoDocumento.h"
#include "scanner/MenuBar.h"
#include "scanner/Principal.h"
#include "scanner/keys/RefusalContext.h"
#include "scanner/keys/RefusedScans.h"
#include "scanner/keys/ScanKeeper.h"
#include "scanner/ScannerKeys.h"
#include "scanner/ScannerParametros.h"
#include "scanner/ServerOutcome.h"
#include "scanner/Tarifas.h"
#include "scanner/Variaciones.h"
#include "scanner/WaveSounds.h"
#include "kit/XNoEdit.h"
#include "serverlink/CatalogueUpdate.h"
#include "serverlink/DocumentUpload.h"
#include "serverlink/MurvexConnection.h"
#include "serverlink/NetworkWait.h"
#include "touch/MetroMsgProcedures.h"
#include "touch/Monitor.h"
#include "touch/TMenuLateral.h"
#include "touch/TouchStack.h"

#include <QApplication>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace CaptureFormWords;

namespace {

const int windowPane = rgbColour(60, 99, 128);
const int panelPane = rgbColour(117, 152, 166);
const int cardPane = rgbColour(171, 200, 211);
const int cardHot = rgbColour(199, 218, 226);
const int cardActive = rgbColour(255, 255, 255);
const int editingPane = rgbColour(255, 255, 0);
const int differsText = rgbColour(192, 64, 64);
const int discontinuedText = rgbColour(192, 64, 64);
const int unsavedPane = rgbColour(255, 176, 160);
const int priceListText = rgbColour(0, 0, 255);
const int digitPane = rgbColour(112, 112, 112);
const int pricePane = rgbColour(255, 255, 168);
const int white = rgbColour(255, 255, 255);

// Card items, in the order they are added.
enum { itemArticle = 1, itemCode = 2, itemQuantity = 3, itemStock = 4, itemName = 5 };

// The card list's column (from 1) of a value of the card.
consteval int cardColumn(LineColumn column)
{
    return int(lineCardColumns.at(column)) + 1;
}

// A container that calls back when its size changes (the keypad places its keys).
class ResizingPanel : public TBevel
{
public:
    explicit ResizingPanel(QWidget *parent) : TBevel(parent) {}
    std::function<void()> OnResize;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        TBevel::resizeEvent(event);
        if (OnResize)
            OnResize();
    }
};

// Quantities and stocks as the user reads them: whole numbers plain, others with a
// decimal comma.
std::string shownNumber(double value)
{
    std::string text = numberToText(wholeWhenIntegral(value));
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

Row cardRow(const LineaEntrada &line)
{
    // Each value made in its place: a list of values to copy from would make every card
    // twice (a long document opened makes a card for each of its lines).
    Row card;
    card.reserve(lineCardColumns.size());
    for (LineColumn column : lineCardColumns.columns) {
        switch (column) {
        case LineColumn::Articulo: card.emplace_back(line.Articulo); break;
        case LineColumn::CBarras: card.emplace_back(line.CBarras); break;
        case LineColumn::Cantidad: card.emplace_back(line.Cantidad); break;
        case LineColumn::Stock: card.emplace_back(line.Stock); break;
        case LineColumn::Nombre: card.emplace_back(line.Nombre); break;
        case LineColumn::NLinea: card.emplace_back(line.NLinea); break;
        case LineColumn::Precio: card.emplace_back(line.Precio); break;
        case LineColumn::Importe: card.emplace_back(line.Importe); break;
        case LineColumn::Estado: card.emplace_back(line.Estado); break;
        case LineColumn::Variacion: card.emplace_back(line.Variacion); break;
        case LineColumn::Baja: card.emplace_back(line.Baja); break;
        // Not kept in the capture form's lines.
        case LineColumn::Numero:
        case LineColumn::Fecha:
        case LineColumn::Hora:
        case LineColumn::FechaIni:
        case LineColumn::HoraIni:
        case LineColumn::StockIni: card.emplace_back(); break;
        }
    }
    return card;
}

std::string typeName(const std::string &tipo)
{
    if (tipo == "IN")
        return inventory;
    if (tipo == "EN")
        return warehouseEntry;
    return giftList;
}

// Opens a capture form for an existing document (number) or a new one of the type.
void openCaptureForm(QWidget *parent, int64_t number, const std::string &type)
{
    if (!ODB) {
        METROMSGBUSY(true);
        return;
    }
    auto *form = new TEntrada(parent);
    // Scans that come while the document loads are typed into it once it is shown.
    ScanKeeper::instance().setTarget(form, [form] { return form->takesKeys(); });
    form->Load(number, type);
    if (form->nDoc() == 0) {
        // No document could be made (the error was reported): nothing to capture into.
        METROMSGBUSY(true);
        delete form;
        return;
    }
    RefusalContext::documentOpened({form->nDoc(), form->cTipo()});
    form->Show();
}

}  // namespace

std::string waitingScansText(const std::vector<std::string> &codes)
{
    if (codes.empty())
        return {};
    // The newest only: the bar keeps to two lines however many wait.
    if (codes.size() == 1)
        return "Código leído en espera; se anotará al confirmar: "_ansi + codes.back();
    return std::to_string(codes.size()) + " códigos leídos en espera; se anotarán al confirmar. El último: "_ansi +
           codes.back();
}

int captureFormMargin(int width, int height)
{
    const int longer = std::max(width, height);
    const int shorter = std::min(width, height);
    int margin = 8;
    if (shorter > 800)
        margin = std::max(0, shorter / 2 - 540) + 8;
    if (longer > 1280)
        margin = std::max(0, longer / 2 - 960) + 8;
    return margin;
}

QRect captureFormGeometry(const QRect &monitor)
{
    const bool portrait = monitor.width() < monitor.height();
    const QSize size(std::min(monitor.width(), portrait ? 800 : 1280), std::min(monitor.height(), portrait ? 1280 : 800));
    return QRect(QPoint(monitor.x() + (monitor.width() - size.width()) / 2,
                        monitor.y() + (monitor.height() - size.height()) / 2),
                 size);
}

std::string captureHeader(const std::string &tipo, int64_t numero, Date fecha, const std::string &hora)
{
    const YMD parts = dateParts(fecha);
    char day[16];
    std::snprintf(day, sizeof day, "%02d/%02d/%04d", parts.day, parts.month, parts.year);
    return typeName(tipo) + ": " + std::to_string(numero) + "\n" + day + " " + hora;
}

bool captureFormMayRaise(const QWidget *form, const QWidget *active)
{
    if (!active)
        return true;  // another program has the keyboard
    for (const QWidget *window = active; window; window = window->parentWidget())
        if (window == form)
            return false;  // the form itself or a box, menu or dialog of its own
    if (active->isModal() || QApplication::activeModalWidget())
        return false;
    // A notice kept above every form (scans refused meanwhile) waits for its answer.
    const std::vector<QWidget *> open = TouchStack::forms();
    const auto place = std::find(open.begin(), open.end(), form);
    if (place != open.end() && std::find(place + 1, open.end(), active) != open.end())
        return false;
    return true;
}

template <class Body>
auto TEntrada::ownDialog(Body body)
{
    // The foreground timer stays off while the form waits on a box or dialog of its own;
    // the next activation of the form starts it again.
    struct Waiting
    {
        TEntrada &form;
        explicit Waiting(TEntrada &f) : form(f)
        {
            ++form.m_ownDialogs;
            form.oTimer1->Stop();
        }
        ~Waiting() { --form.m_ownDialogs; }
    } waiting(*this);
    return body();
}

// The keypad's line store: the document in the database, the cards and labels on the form.
class TEntrada::Store : public CaptureLineStore
{
public:
    explicit Store(TEntrada &form) : m_form(form) {}
    void SaveLinea(LineaEntrada &line) override
    {
        m_form.m_document->SaveLinea(line);
        m_form.updateLastArticle();
    }
    void DeleteLinea(const LineaEntrada &line) override { m_form.m_document->DeleteLinea(line); }
    void CalculaTotales() override { m_form.CalculaTotales(); }
    void LineasCardChange() override { m_form.LineasCardChange(m_form.m_keypad->nIndex + 1); }
    void Redraw() override { m_form.showLines(); }
    void LineRemoved(int index) override
    {
        Rows &cards = m_form.oLineas->aData;
        if (index >= 0 && size_t(index) < cards.size() && cards.size() == m_form.m_keypad->aData.size() + 1)
            cards.erase(cards.begin() + index);
    }
    void LineChanged(int index) override
    {
        Rows &cards = m_form.oLineas->aData;
        const std::vector<LineaEntrada> &lines = m_form.m_keypad->aData;
        if (index >= 0 && size_t(index) < lines.size() && cards.size() == lines.size())
            cards[size_t(index)] = cardRow(lines[size_t(index)]);
    }
    void ShowPriceEdit(const std::string &text) override
    {
        // The decimal key types a point and shows a comma; so does the price being typed.
        std::string shown = text;
        std::replace(shown.begin(), shown.end(), '.', ',');
        m_form.oPrecio->setCaption(shown);
    }
    void EndPriceEdit() override { m_form.endPriceEdit(); }

private:
    TEntrada &m_form;
};

// The lookup over the company database and the price list open at the moment of the scan.
class TEntrada::Lookup : public ArticleLookup
{
public:
    explicit Lookup(TDataSource &db) : m_db(db) {}
    ArticleFound Find(const std::string &code) override { return TArticleLookup(m_db, OTARIFAS.get()).Find(code); }
    std::vector<VariationRow> Variations(const std::string &article) override
    {
        return TArticleLookup(m_db, OTARIFAS.get()).Variations(article);
    }
    double CatalogPrice(const std::string &article) override
    {
        return TArticleLookup(m_db, OTARIFAS.get()).CatalogPrice(article);
    }

private:
    TDataSource &m_db;
};

class TEntrada::Questions : public CaptureQuestions
{
public:
    explicit Questions(TEntrada &form) : m_form(form) {}
    bool YesNo(const std::string &question) override
    {
        return m_form.ownDialog([&] { return METROMSGYESNO(question); });
    }
    void Tell(const std::string &text) override
    {
        m_form.ownDialog([&] { return METROMSGINFO(text); });
    }
    std::optional<VariationRow> PickVariation(const std::string &article, const std::vector<VariationRow> &) override
    {
        const std::optional<VariationChoice> choice =
            m_form.ownDialog([&] { return PICKVARIATION(&m_form, *m_form.m_db, article); });
        if (!choice)
            return std::nullopt;
        VariationRow row;
        row.Variacion = choice->cVariacion;
        row.CBarras = choice->cCBarras;
        row.Nombre = choice->cNombre;
        row.Stock = choice->nStock;
        row.Precio = choice->nPrecio;
        return row;
    }

private:
    TEntrada &m_form;
};

TEntrada::TEntrada(QWidget *parentForm, TDataSource *db) : TMetroForm(parentForm), m_db(db ? db : ODB.get())
{
    m_document = std::make_unique<TCaptureDocument>(*m_db);
    m_store = std::make_unique<Store>(*this);
    m_lookup = std::make_unique<Lookup>(*m_db);
    m_questions = std::make_unique<Questions>(*this);
    m_keypad = std::make_unique<TCaptureKeypad>(*m_store, *m_lookup, *m_questions, captureSounds());
    m_checkpoint = std::make_unique<IdleCheckpoint>(*m_db);
    CreateForm();
    // A tap beside the form closes it, but never in the middle of a scan: the rest of the
    // code and the scans after it would have no document to go to.
    if (TouchBackdrop *backdrop = this->backdrop())
        backdrop->OnClick = [this] {
            if (!scanUnderWay())
                Close();
        };
}

bool TEntrada::scanUnderWay() const
{
    if (m_keypad->nState == stCODE)
        return true;
    ScanKeeper &keeper = ScanKeeper::instance();
    return keeper.target() == this && keeper.scanUnderWay();
}

void TEntrada::showWaitingScans(const std::vector<QString> &codes)
{
    if (codes.empty()) {
        oEspera->hide();
        oEspera->setCaption({});
        return;
    }
    std::vector<std::string> shown;
    for (const QString &code : codes)
        shown.push_back(fromQt(code));
    const std::string text = waitingScansText(shown);
    oEspera->setCaption(text);
    oEspera->show();
    oEspera->update();
    // The walks read what the form showed.
    debugLog(text);
}

KeyRouting::Form TEntrada::keypadState() const
{
    switch (m_keypad->nState) {
    case stCODE: return KeyRouting::Form::Code;
    case stQUANTITY: return KeyRouting::Form::Quantity;
    case stPRICE: return KeyRouting::Form::Price;
    default: return KeyRouting::Form::Idle;
    }
}

TEntrada::~TEntrada() = default;

void TEntrada::CreateForm()
{
    cClassName = "TEntrada";
    nSlide = 15;
    nBorderStyle = bsNONE;
    nClientWidth = 800;
    nClientHeight = 480;
    lCentered = true;
    setCaption("Entrada");
    setFont(makeFont("Arial Narrow", 16));
    setPaneColour(windowPane);
    Create();

    oBevel1 = createTopBar(client(), panelPane);
    oBtnMenu = createMenuButton(oBevel1, panelPane, [this] { BtnMenuClick(); });

    // The scans waiting for an input to be confirmed, shown as they are read.
    oEspera = new TLabel(oBevel1);
    setBounds(oEspera, 66, 0, 440, 66);
    oEspera->setFont(makeFont("Arial Narrow", 16, QFont::Bold));
    oEspera->setTextColour(0);
    oEspera->setPaneColour(pricePane);
    oEspera->setTransparent(false);
    oEspera->setMultiLine(true);
    oEspera->setAlignment(taLEFT | taVCENTER);
    setAlign(oEspera, alLEFT, QMargins(12, 8, 0, 8));
    oEspera->hide();

    oHeader = new TLabel(oBevel1);
    oHeader->setFont(makeFont("Arial Narrow", 18));
    oHeader->setTextColour(white);
    oHeader->setMultiLine(true);
    oHeader->setAlignment(taRIGHT | taVCENTER);
    setAlign(oHeader, alCLIENT, QMargins(0, 0, 16, 0));

    // Left half: the lines over their footers.
    oBevel2 = new TBevel(client());
    setBounds(oBevel2, 8, 74, 388, 398);
    oBevel2->setPaneColour(panelPane);
    setAlign(oBevel2, alLEFT, QMargins(8, 8, 4, 8));

    oPie = new TBevel(oBevel2);
    setBounds(oPie, 0, 348, 388, 50);
    oPie->setTransparent(true);
    setAlign(oPie, alBOTTOM);
    oBevel10 = new TBevel(oPie);
    oBevel10->setTransparent(true);
    setAlign(oBevel10, alCLIENT, QMargins(8, 4, 8, 4));
    oLabel1 = new TLabel(oBevel10, "Precio:");
    setBounds(oLabel1, 0, 0, 76, 42);
    oLabel1->setFont(makeFont("Arial Narrow", 16, QFont::Bold));
    oLabel1->setTextColour(white);
    oLabel1->setAlignment(taLEFT | taVCENTER);
    setAlign(oLabel1, alLEFT);
    oPrecio = new TLabel(oBevel10);
    setBounds(oPrecio, 76, 0, 110, 42);
    oPrecio->setFont(makeFont("Arial Narrow", 16, QFont::Bold));
    oPrecio->setTextColour(0);
    oPrecio->setPaneColour(pricePane);
    oPrecio->setTransparent(true);
    oPrecio->setAlignment(taRIGHT | taVCENTER);
    setAlign(oPrecio, alLEFT);
    oTotal = new TLabel(oBevel10);
    oTotal->setFont(makeFont("Arial Narrow", 16, QFont::Bold));
    oTotal->setTextColour(white);
    oTotal->setAlignment(taRIGHT | taVCENTER);
    setAlign(oTotal, alCLIENT, QMargins(8, 0, 0, 0));

    oPie2 = new TBevel(oBevel2);
    setBounds(oPie2, 0, 308, 388, 40);
    oPie2->setTransparent(true);
    setAlign(oPie2, alBOTTOM);
    oBevel12 = new TBevel(oPie2);
    oBevel12->setTransparent(true);
    setAlign(oBevel12, alCLIENT, QMargins(8, 0, 8, 0));
    oUltimoCantidad = new TLabel(oBevel12);
    setBounds(oUltimoCantidad, 336, 0, 44, 40);
    oUltimoCantidad->setFont(makeFont("Arial Narrow", 13, QFont::Bold));
    oUltimoCantidad->setTextColour(white);
    oUltimoCantidad->setAlignment(taRIGHT | taVCENTER);
    setAlign(oUltimoCantidad, alRIGHT);
    oUltimo = new TLabel(oBevel12);
    oUltimo->setFont(makeFont("Arial Narrow", 13, QFont::Bold));
    oUltimo->setTextColour(white);
    oUltimo->setPaneColour(pricePane);
    oUltimo->setAlignment(taLEFT | taVCENTER);
    setAlign(oUltimo, alCLIENT);

    for (TLabel *label : {oLabel1, oPrecio, oUltimo})
        label->OnClick = [this](TLabel *clicked) { PrecioClick(clicked); };

    oLineas = new TCardList(oBevel2);
    oLineas->setFont(makeFont("Arial Narrow", 16));
    oLineas->setCardHeight(64);
    oLineas->setScrollStep(24);
    oLineas->nClrPane = cardPane;
    oLineas->nClrHot = cardHot;
    oLineas->nClrActive = cardActive;
    oLineas->nClrBack = panelPane;  // the panel's own colour: the list paints all of itself
    oLineas->AddItem(cardColumn(LineColumn::Articulo), 0, 2, 170, 30);
    oLineas->AddItem(cardColumn(LineColumn::CBarras), 170, 2, 0, 30, taRIGHT | taVCENTER);
    oLineas->AddItem(cardColumn(LineColumn::Cantidad), 0, 32, 70, 30, taCENTER | taVCENTER);
    oLineas->AddItem(cardColumn(LineColumn::Stock), 70, 32, 70, 30, taCENTER | taVCENTER);
    oLineas->AddItem(cardColumn(LineColumn::Nombre), 140, 32, 0, 30);
    oLineas->item(itemQuantity).font = makeFont("Arial Narrow", 16, QFont::Bold);
    oLineas->item(itemName).font = makeFont("Arial Narrow", 16, QFont::Bold);
    oLineas->OnCardPaint = [this](TCardList *list, int item, std::string &value, int &text, int &pane, int row) {
        return LineasCardPaint(list, item, value, text, pane, row);
    };
    oLineas->OnCardChange = [this](TCardList *, int row) {
        if (m_syncingIndex)
            return;
        // While a code, quantity or price is being typed the line being edited stays current.
        if (m_keypad->nState != stIDLE) {
            showLines();
            return;
        }
        m_keypad->nIndex = row - 1;
        LineasCardChange(row);
    };
    oLineas->OnContextMenu = [this](TCardList *, const QPoint &point) { LineasContextMenu(point); };
    setAlign(oLineas, alCLIENT, QMargins(4, 4, 4, 4));

    // Right half: the keypad.
    auto *keypad = new ResizingPanel(client());
    oBevel3 = keypad;
    oBevel3->setPaneColour(panelPane);
    setAlign(oBevel3, alCLIENT, QMargins(4, 8, 8, 8));
    createKeypad();
    keypad->OnResize = [this] { placeKeypad(); };
    placeKeypad();

    oTimer1 = new TTimer(this, foregroundInterval);
    oTimer1->OnTimer = [this](TTimer *) { Timer1Timer(); };

    OnInitialize = [this](TForm *) { FormInitialize(); };
    OnSize = [this](TForm *, int width, int height) { FormSize(width, height); };
    OnKeyDown = [this](TForm *, int key, Qt::KeyboardModifiers modifiers) { return FormKeyDown(key, modifiers); };
    OnChar = [this](TForm *, char character) { FormChar(character); };
    OnShow = [this](TForm *) { FormShow(); };
    OnActivate = [this](TForm *) { FormActivate(); };
    applyMargin(8);
}

TButtonEx *TEntrada::makeKey(QWidget *parent, const std::string &name, const std::string &caption, int colour)
{
    auto *key = new TButtonEx(parent, caption);
    key->setObjectName(QString::fromStdString(name));
    key->setFont(makeFont("Arial", 20, QFont::Bold));
    key->setShortcutFont(shortcutFont());
    key->setPaneColour(colour);
    key->setTextColour(white);
    key->setStyle(2);
    key->setFocusPolicy(Qt::NoFocus);
    key->OnClick = [this](TButtonEx *button) { TeclaClick(button); };
    return key;
}

void TEntrada::createKeypad()
{
    oTecla7 = makeKey(oBevel3, "oTecla7", "7", digitPane);
    oTecla8 = makeKey(oBevel3, "oTecla8", "8", digitPane);
    oTecla9 = makeKey(oBevel3, "oTecla9", "9", digitPane);
    oTeclaBorrar = makeKey(oBevel3, "oTeclaBorrar", {}, rgbColour(143, 74, 67));
    oTeclaBorrar->setBitmap("Borrar", 48, 32);
    oTecla4 = makeKey(oBevel3, "oTecla4", "4", digitPane);
    oTecla5 = makeKey(oBevel3, "oTecla5", "5", digitPane);
    oTecla6 = makeKey(oBevel3, "oTecla6", "6", digitPane);
    oTeclaCant = makeKey(oBevel3, "oTeclaCant", "Cant.", rgbColour(0, 64, 128));

    oBevel7 = new TBevel(oBevel3);
    oBevel7->setTransparent(true);
    oTecla1 = makeKey(oBevel7, "oTecla1", "1", digitPane);
    oTecla2 = makeKey(oBevel7, "oTecla2", "2", digitPane);
    oTecla3 = makeKey(oBevel7, "oTecla3", "3", digitPane);
    oTeclaBuscar = makeKey(oBevel7, "oTeclaBuscar", {}, rgbColour(82, 92, 105));
    oTeclaBuscar->setFont(makeFont("Arial", 20));
    oTeclaBuscar->setBitmap("Buscar", 32, 32);
    oTecla0 = makeKey(oBevel7, "oTecla0", "0", digitPane);
    oTeclaPunto = makeKey(oBevel7, "oTeclaPunto", ",", digitPane);

    oBevel8 = new TBevel(oBevel3);
    oBevel8->setTransparent(true);
    oBtnEstado = makeKey(oBevel8, "oBtnEstado", "Estado", rgbColour(198, 82, 4));
    oBtnEstado->setFont(makeFont("Arial Narrow", 20));
    oBtnEstado->OnClick = [this](TButtonEx *) { BtnEstadoClick(); };
    oBtnOk = makeKey(oBevel8, "oBtnOk", "OK", rgbColour(69, 105, 90));
    oBtnOk->setFont(makeFont("Arial Narrow", 20));
    oBtnOk->setShortcut("Enter");
}

void TEntrada::placeKeypad()
{
    // Four equal rows of four keys; rows 3 and 4 sit in two inner panels, the three left
    // columns and the right column.
    const int padding = scaled(8), gap = scaled(8);
    const int width = std::max(0, (oBevel3->width() - 2 * padding - 3 * gap) / 4);
    const int height = std::max(0, (oBevel3->height() - 2 * padding - 3 * gap) / 4);
    const auto cell = [&](int row, int column) {
        return QRect(padding + column * (width + gap), padding + row * (height + gap), width, height);
    };
    TButtonEx *upper[2][4] = {{oTecla7, oTecla8, oTecla9, oTeclaBorrar}, {oTecla4, oTecla5, oTecla6, oTeclaCant}};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column)
            upper[row][column]->setGeometry(cell(row, column));
    const QRect leftBlock = cell(2, 0).united(cell(3, 2));
    const QRect rightBlock = cell(2, 3).united(cell(3, 3));
    oBevel7->setGeometry(leftBlock);
    oBevel8->setGeometry(rightBlock);
    TButtonEx *lower[2][3] = {{oTecla1, oTecla2, oTecla3}, {oTeclaBuscar, oTecla0, oTeclaPunto}};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            lower[row][column]->setGeometry(cell(row + 2, column).translated(-leftBlock.topLeft()));
    oBtnEstado->setGeometry(cell(2, 3).translated(-rightBlock.topLeft()));
    oBtnOk->setGeometry(cell(3, 3).translated(-rightBlock.topLeft()));
}

void TEntrada::applyMargin(int margin)
{
    m_margin = margin;
    const int clientWidth = descaled(client()->width());
    // The two panels share the width equally.
    const int half = std::max(0, clientWidth / 2 - margin - 4);
    oBevel2->resize(scaled(half), oBevel2->height());
    setAlign(oBevel2, alLEFT, QMargins(margin, margin, 4, margin));
    setAlign(oBevel3, alCLIENT, QMargins(4, margin, margin, margin));
    realign(client());
}

void TEntrada::FormInitialize()
{
    setGeometry(captureFormGeometry(monitorRect(this)));
}

void TEntrada::FormSize(int width, int height)
{
    if (width == 0 || !oBevel2 || !oBevel3)
        return;
    applyMargin(captureFormMargin(descaled(width), descaled(height)));
}

void TEntrada::Tecla(const std::string &key)
{
    if (m_leaving)
        return;
    m_checkpoint->Touch();
    m_keypad->Tecla(key);
}

void TEntrada::TeclaClick(TButtonEx *button)
{
    if (button == oTeclaBorrar)
        Tecla(KeypadWords::deleteKey);
    else if (button == oTeclaCant)
        Tecla(KeypadWords::quantityKey);
    else if (button == oTeclaPunto)
        Tecla(".");
    else if (button == oBtnOk)
        Tecla(KeypadWords::confirmKey);
    else if (button == oTeclaBuscar) {
        if (m_keypad->nState != stIDLE && m_keypad->nState != stCODE)
            return;
        Tecla("");
        std::string text = m_keypad->cEntrada;
        const bool accepted = ownDialog([&] { return INPUTARTICULO(this, text, cTipo()); });
        if (accepted) {
            if (LineaEntrada *line = m_keypad->current())
                line->CBarras = text;
            Tecla(KeypadWords::confirmKey);
        } else {
            m_keypad->cEntrada.clear();
            Tecla(KeypadWords::deleteKey);
        }
    } else
        Tecla(button->cCaption());
}

bool TEntrada::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Vk::Escape) {
        BtnMenuClick();
        return true;
    }
    if (key == Vk::Return) {
        TeclaClick(oBtnOk);
        return true;
    }
    if (key == Vk::Back) {
        TeclaClick(oTeclaBorrar);
        return true;
    }
    if (!(modifiers & Qt::ControlModifier))
        if (std::optional<std::string> letter = keyFromLetterKey(key)) {
            Tecla(*letter);
            return true;
        }
    return false;
}

void TEntrada::FormChar(char character)
{
    const auto code = static_cast<unsigned char>(character);
    // In a quantity or a price the keyboard's comma and point are its decimal comma, as the
    // keypad's "," key.
    if ((code == ',' || code == '.') && (m_keypad->nState == stQUANTITY || m_keypad->nState == stPRICE)) {
        Tecla(".");
        return;
    }
    if (code >= '0' && code <= '9') {
        const QString name = QStringLiteral("oTecla") + QChar(char16_t(code));
        if (auto *key = findChild<TButtonEx *>(name))
            TeclaClick(key);
        return;
    }
    const TParametros *preferences = scannerPreferences();
    if (std::optional<std::string> key = keyFromChar(char32_t(code), preferences ? preferences->ScannerIngles : true))
        Tecla(*key);
    else if (code >= 0x20 && code != 0x7F)
        unstorable(std::string(1, character));
}

void TEntrada::unstorable(const std::string &asRead)
{
    m_checkpoint->Touch();
    m_keypad->Unstorable(asRead);
}

void TEntrada::keyPressEvent(QKeyEvent *event)
{
    // A character outside the program's character set would reach the keypad as another
    // one: the code it is part of is refused whole instead.
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QList<uint> characters = typed.toUcs4();
        if (std::any_of(characters.begin(), characters.end(), [](uint c) { return unicodeToAnsi(char32_t(c)) == 0; })) {
            unstorable(fromQt(typed));
            event->accept();
            return;
        }
    }
    TMetroForm::keyPressEvent(event);
}

void TEntrada::FormClose()
{
    // After a send this changes nothing: the send has told what became of the document.
    RefusalContext::documentClosed();
    oTimer1->Stop();
    m_checkpoint->Finish();
    if (OTARIFAS)
        OPENTARIFAS(true);
}

bool TEntrada::WMClose()
{
    if (!TMetroForm::WMClose())
        return false;
    FormClose();
    return true;
}

void TEntrada::BtnMenuClick()
{
    // The person leaves the keypad: an input left unconfirmed is dropped, and the screen shows
    // what is stored (what the side menu sends); the scans that waited for it become lines
    // while the document is still in front.
    if (!m_leaving) {
        m_keypad->DropUnconfirmedInput();
        ScanKeeper::instance().deliverWhenFree();
    }
    oLineas->setFocus();
    oTimer1->Stop();
    oSideMenu = new TMenuLateral(this);
    // Each button closes the menu; its action runs once the click is over.
    const auto action = [this](void (TEntrada::*run)()) {
        return [this, run](TButtonEx *) {
            if (oSideMenu)
                oSideMenu->Close();
            QTimer::singleShot(0, this, [this, run] { (this->*run)(); });
        };
    };
    oSideMenu->AddButton(deleteButton, "Delete")->OnClick = action(&TEntrada::Borrar);
    oSideMenu->AddButton(sendButton, "Enviar")->OnClick = action(&TEntrada::Enviar);
    if (cTipo() == "IN")
        oSideMenu->AddButton(lFiltrar ? showAll : showUnbalanced, "Buscar", {}, 24)->OnClick =
            action(&TEntrada::Filtrar);
    oSideMenu->Show();
}

void TEntrada::Borrar()
{
    const bool confirmed = ownDialog([] { return METROMSGYESNO(deleteQuestion) && METROMSGYESNO(sureQuestion); });
    if (!confirmed)
        return;
    // A failed delete is reported and rolled back; the document then stays pending.
    const bool deleted = m_document->Delete();
    RefusalContext::documentClosed(deleted);
    Close(true);
}

void TEntrada::Enviar()
{
    Rows lines;
    if (!protectedBlock([&] { lines = m_document->SentLines(); }))
        return;
    if (lines.empty()) {
        ownDialog([] { return METROMSGINFO(emptyDocument); });
        TESTMURVEX(false, true);
        return;
    }
    MurvexStation station;
    if (!protectedBlock([&] { station = murvexStation(*m_db); }))
        return;
    if (!(station.idScanner > 0)) {
        ownDialog([] { return METROMSGINFO(noScannerNumber); });
        return;
    }
    if (!ownDialog([] { return METROMSGYESNO(sendQuestion); })) {
        TESTMURVEX(false, true);
        return;
    }
    closeToNewLines();
    // Scans refused from here on are told as refused while the document leaves, then by what
    // became of it.
    RefusalContext::sendStarted();
    // Everything the send has to tell is told before the main window is back: its outcome and
    // the codes scanned meanwhile in one box, and nothing after it.
    const auto sendOver = [this](bool sent, const std::string &outcome) {
        RefusalContext::sendEnded({m_document->nDoc, cTipo()}, sent);
        tellSendOutcome(outcome);
    };
    std::shared_ptr<TMurvexDataSource> client;
    {
        const MurvexClientCloser closer(client);
        ownDialog([&] {
            return protectedBlock([&] {
                // The connection and the upload: one wait for the person, one box.
                std::optional<NetworkWaitSpan> wait(std::in_place);
                client = OPENMURVEX(true);
                // The send's own connection stands for the forced connection test that follows a
                // send: its result is remembered (its update check comes once the form is closed).
                rememberMurvexTest(client != nullptr);
                // The first connection after a rebuild may have moved this document's number.
                m_document->nDoc = TMurvexModule::currentDocumentNumber(m_document->nDoc);
                if (!client) {
                    wait.reset();
                    // The connection box has told why.
                    sendOver(false, ServerOutcomeWords::keptOnDevice);
                    return;
                }
                TCaptureDocument &document = *m_document;
                client->ClearErrors();
                const int64_t numberBefore = document.nDoc;
                const PendingDocumentSend sent =
                    SendPendingDocument(*client, *m_db, station, document.nDoc, document.cTipo, document.dFecha,
                                        document.cHora, document.cVendedor, lines);
                // Sent or not, the document may now carry a number above the server's.
                document.nDoc = sent.nDoc;
                if (sent.sent)
                    document.Archive();
                wait.reset();
                if (sent.alreadyOnServer) {
                    sendOver(true, alreadyOnServerText(typeName(document.cTipo), document.nDoc));
                    return;
                }
                if (sent.sent) {
                    sendOver(true, sentText(typeName(document.cTipo), document.nDoc, lines.size(), numberBefore));
                    return;
                }
                const std::string cause = !sent.refusal.empty()     ? sent.refusal
                                          : client->aErrors.empty() ? std::string(ServerOutcomeWords::incompleteOnServer)
                                                                    : client->aErrors.back().description;
                sendOver(false, notSentText(cause));
            });
        });
    }
    Close(true);
    ScanKeeper::instance().endExpecting();
    // The connection test after a send, its update check with it: after the outcome and the
    // scans made meanwhile were told and the form closed, since the update's wizard may end the
    // program.
    if (client)
        murvexUpdateCheck(*client);
}

void TEntrada::closeToNewLines()
{
    m_leaving = true;
    // Scans kept for the form are refused now, aloud with their codes; the scans made while
    // the document leaves are kept whole until it has gone, then refused together.
    ScanKeeper &keeper = ScanKeeper::instance();
    if (keeper.target() == this) {
        keeper.setTarget(nullptr, {});
        keeper.keepScansWhileLeaving();
    }
}

void TEntrada::Load(int64_t numero, const std::string &tipo)
{
    TCaptureDocument &document = *m_document;
    const std::string type = tipo.empty() ? document.cTipo : tipo;
    if (numero != 0) {
        protectedBlock([&] { document.Open(numero); });
        // A header the repair made again without a type: the person chooses it before the
        // document is shown or sent; given up, the document is not opened.
        if (document.nDoc != 0 && document.cTipo.empty()) {
            METROMSGBUSY(true);
            const std::string chosen = CHOOSEDOCUMENTTYPE(nullptr, document.nDoc);
            bool kept = false;
            if (!chosen.empty())
                protectedBlock([&] { kept = document.SetTipo(chosen); });
            if (!kept) {
                document.nDoc = 0;
                return;
            }
        }
    }
    if (document.nDoc == 0) {
        bool numbered = false;
        if (!protectedBlock([&] { numbered = document.New(type); }))
            return;
        if (!numbered) {
            // Said before anything is captured into a document that could never be sent.
            METROMSGINFO(noDocumentNumber);
            return;
        }
        TDataSource *db = m_db;
        // Its connection is the connection test as well.
        refreshCatalogue(
            *db,
            [db] {
                if (OEMPRESA && ODB.get() == db)
                    OEMPRESA->Refresh();
            },
            false, true);
    } else {
        TESTMURVEX(false, true);
    }
    // The first connection after a rebuild may have moved the new document's number.
    document.nDoc = TMurvexModule::currentDocumentNumber(document.nDoc);

    const TParametros *preferences = scannerPreferences();
    if (document.cTipo != "IN" || (preferences && preferences->TarifasInventarios))
        OTARIFAS = OPENTARIFAS();

    const bool giftList = document.cTipo == "LR";
    oLineas->setItemVisible(itemStock, document.cTipo != "EN");
    oBtnEstado->setVisible(giftList);
    oPie->setVisible(giftList);
    oPie2->setVisible(!giftList);
    realign(oBevel2);
    oHeader->setCaption(captureHeader(document.cTipo, document.nDoc, document.dFecha, document.cHora));

    TCaptureKeypad &keypad = *m_keypad;
    keypad.nState = stIDLE;
    keypad.cEntrada.clear();
    keypad.lErase = true;
    endPriceEdit();
    // The filter compares every line with its stock; otherwise each line reads its
    // catalogue data once it is shown.
    protectedBlock([&] { keypad.aData = lFiltrar ? document.LoadLines(true) : document.OpenLines(); });
    keypad.LinesReplaced();
    // Once the first screen is shown.
    QTimer::singleShot(0, this, [this] { m_keypad->IndexLines(); });
    if (keypad.aData.empty())
        keypad.nIndex = -1;
    else
        keypad.nIndex = std::clamp(keypad.nIndex, 0, int(keypad.aData.size()) - 1);
    oLineas->setData({});
    showLines();
    LineasCardChange(keypad.nIndex + 1);
    CalculaTotales();
}

void TEntrada::SaveLinea()
{
    if (LineaEntrada *line = m_keypad->current())
        m_store->SaveLinea(*line);
}

void TEntrada::updateLastArticle()
{
    const TCaptureDocument &document = *m_document;
    if (document.cTipo == "LR")
        return;
    oUltimo->setCaption(document.cUltimoNombre);
    oUltimoCantidad->setCaption(document.nUltimo ? std::to_string(document.nUltimo) : std::string());
}

bool TEntrada::LineasCardPaint(TCardList *list, int item, std::string &value, int &textColour, int &paneColour,
                               int row)
{
    if (row < 1 || row > int(list->aData.size()))
        return true;
    readCatalogue(row - 1);
    const Row &line = list->aData[size_t(row - 1)];
    constexpr size_t quantity = lineCardColumns.at(LineColumn::Cantidad);
    constexpr size_t stock = lineCardColumns.at(LineColumn::Stock);
    constexpr size_t discontinued = lineCardColumns.at(LineColumn::Baja);
    const bool current = row == m_keypad->nIndex + 1;
    const int state = m_keypad->nState;
    switch (item) {
    case itemCode:
        value += "  ";
        if (state == stCODE && current)
            paneColour = editingPane;
        break;
    case itemQuantity:
        value = shownNumber(line[quantity].number());
        if (state == stQUANTITY && current)
            paneColour = editingPane;
        if (cTipo() == "IN")
            textColour = roundTo4(line[quantity].number()) != roundTo4(line[stock].number()) ? differsText : 0;
        break;
    case itemStock:
        value = cTipo() == "LR" ? line[lineCardColumns.at(LineColumn::Estado)].text().substr(0, 3)
                                : shownNumber(line[stock].number());
        break;
    case itemName:
        // A line not saved yet (its save failed) stands out until it is saved.
        if (line[lineCardColumns.at(LineColumn::NLinea)].number() == 0 && !(state == stCODE && current)) {
            paneColour = unsavedPane;
            value = "(sin guardar) "_ansi + value;
        } else if (line[discontinued].text() == "S")
            textColour = discontinuedText;
        else if (line[discontinued].text() == "T")
            textColour = priceListText;
        break;
    default:
        break;
    }
    return true;
}

void TEntrada::readCatalogue(int index)
{
    std::vector<LineaEntrada> &lines = m_keypad->aData;
    if (index < 0 || size_t(index) >= lines.size() || lines[size_t(index)].lCatalogo)
        return;
    // Shown without it when it cannot be read; the next painting tries again.
    silentBlock([&] {
        m_document->ReadCatalogue(lines[size_t(index)]);
        if (size_t(index) < oLineas->aData.size())
            oLineas->aData[size_t(index)] = cardRow(lines[size_t(index)]);
    });
}

void TEntrada::showLines()
{
    const std::vector<LineaEntrada> &lines = m_keypad->aData;
    const int current = m_keypad->nIndex;
    m_syncingIndex = true;
    Rows &cards = oLineas->aData;
    // The keypad adds lines at the end only (lines it takes out and lines it changes
    // out of turn come through the store); the current line is the one typed or edited.
    if (cards.size() + 1 == lines.size())
        cards.push_back(cardRow(lines.back()));
    if (cards.size() == lines.size()) {
        if (current >= 0 && current < int(lines.size()))
            cards[size_t(current)] = cardRow(lines[size_t(current)]);
        oLineas->Refresh();
    } else {
        Rows rows;
        rows.reserve(roomToGrow(lines.size()));
        for (const LineaEntrada &line : lines)
            rows.push_back(cardRow(line));
        oLineas->setData(std::move(rows));
    }
    oLineas->setIndex(current + 1);
    m_syncingIndex = false;
}

void TEntrada::Filtrar()
{
    lFiltrar = !lFiltrar;
    Load();
}

void TEntrada::BtnEstadoClick()
{
    LineaEntrada *line = m_keypad->current();
    if (m_leaving || m_keypad->nState != stIDLE || !line)
        return;
    const std::string estado = line->Estado;
    const std::string chosen = ownDialog([&] { return INPUTESTADO(this, estado); });
    line = m_keypad->current();
    if (!line)
        return;
    // The line shows the new state once it is saved.
    LineaEntrada changed = *line;
    changed.Estado = chosen;
    protectedBlock([&] {
        m_store->SaveLinea(changed);
        *line = changed;
    });
    showLines();
}

void TEntrada::PrecioClick(TLabel *label)
{
    if (m_leaving)
        return;
    m_keypad->PrecioClick();
    if (m_keypad->nState != stPRICE)
        return;
    endPriceEdit();
    m_priceLabel = label;
    label->setTransparent(false);
    label->update();
    showLines();
}

void TEntrada::SavePrecio(std::optional<double> price)
{
    protectedBlock([&] { m_keypad->SavePrecio(price); });
    showLines();
}

void TEntrada::endPriceEdit()
{
    if (m_priceLabel) {
        m_priceLabel->setTransparent(true);
        m_priceLabel->update();
    }
    m_priceLabel = nullptr;
}

void TEntrada::LineasCardChange(int row)
{
    const std::vector<LineaEntrada> &lines = m_keypad->aData;
    oPrecio->setCaption(row >= 1 && row <= int(lines.size()) ? europeanAmount(lines[size_t(row - 1)].Precio)
                                                               : std::string());
    oPrecio->update();
}

void TEntrada::CalculaTotales()
{
    oTotal->setCaption(totalText(m_keypad->aData));
}

void TEntrada::LineasContextMenu(const QPoint &point)
{
    const int row = oLineas->CardAt(point);
    if (row == 0)
        return;
    if (m_keypad->nState == stIDLE)
        oLineas->setIndex(row);
    readCatalogue(row - 1);
    const LineaEntrada &line = m_keypad->aData.at(size_t(row - 1));
    oTimer1->Stop();
    auto *detail = new TDetalle(this);
    detail->oCodigo->SetValue(Value(line.Articulo));
    detail->oCBarras->SetValue(Value(line.CBarras));
    detail->oNombre->SetValue(Value(line.Nombre));
    // The box captioned "Stock" shows the line's quantity.
    detail->oStock->SetValue(Value(line.Cantidad));
    detail->oPrecio->SetValue(Value(line.Precio));
    detail->Show(0);
}

void TEntrada::FormShow()
{
    m_shown = true;
    METROMSGBUSY(true);
}

bool TEntrada::takesKeys() const
{
    return isVisible() && m_ownDialogs == 0 && QApplication::activeWindow() == this && TouchStack::top() == this;
}

void TEntrada::FormActivate()
{
    oTimer1->Start();
}

void TEntrada::Timer1Timer()
{
    if (!isVisible() || m_ownDialogs > 0)
        return;
    if (!captureFormMayRaise(this, QApplication::activeWindow()))
        return;
    raise();
    activateWindow();
    // Back in front, under any notice kept above every form.
    TouchStack::restack();
}

namespace {

// A code as the capture form would take it from the keys that typed it, or none when a line
// could not hold it.
std::optional<std::string> codeAsTyped(const QString &typed)
{
    const TParametros *preferences = scannerPreferences();
    std::string code;
    for (const uint character : typed.toUcs4()) {
        if (character >= 'a' && character <= 'z')
            code += char(character - 'a' + 'A');
        else if (character >= 'A' && character <= 'Z')
            code += char(character);
        else if (const std::optional<std::string> key =
                     keyFromChar(char32_t(character), preferences ? preferences->ScannerIngles : true))
            code += *key;
        else
            return std::nullopt;
    }
    return code;
}

}  // namespace

void installCaptureForms()
{
    ScanKeeper::instance().onRefused = [](const std::vector<ScanKeeper::RefusedCode> &refused) { refuseKeys(refused); };
    ScanKeeper::instance().onRefusedAsRepeat = [](const std::vector<QString> &codes) {
        refuseScans(codes, RefusalCause::Repeated);
    };
    // The catalogue tells a person's key glued to a scan where the keys' timing cannot. Keys
    // may come while a statement runs its steps on the database (a long read or a download lets
    // the window's events through from inside them): the catalogue cannot be asked then, and
    // the decision waits until it can. A statement only kept prepared for its next run (as a
    // download keeps its writes) is no hindrance.
    ScanKeeper::instance().isArticle = [](const QString &typed) -> std::optional<bool> {
        const std::optional<std::string> code = codeAsTyped(typed);
        if (!code || !ODB)
            return false;
        // A decision that falls inside such a statement waits for it as well.
        if (ODB->Stepping() || (OTARIFAS && OTARIFAS->Stepping()))
            return std::nullopt;
        bool known = false;
        silentBlock([&] { known = TArticleLookup(*ODB, OTARIFAS.get()).Knows(*code); });
        return known;
    };
    mainWindowForms().newDocument = [](QWidget *parent, const std::string &type) { openCaptureForm(parent, 0, type); };
    mainWindowForms().openPending = [](QWidget *parent) { (new TEntradas(parent))->Show(0); };
    TEntradas::openCaptureForm() = [](int64_t document) {
        openCaptureForm(Application().mainForm(), document, {});
    };
}
