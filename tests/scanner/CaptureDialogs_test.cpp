/*
 * Drives the scanner's capture dialogs through Qt Test: the variation picker, the state picker,
 * the article search with its on-screen keyboard, the pending-documents list and the line detail.
 * Pure helpers for layout, lists, sizes and queries are checked directly against expected numbers
 * and rows. The forms themselves are opened over temporary SQLite databases. Dialog calls that
 * block until their form closes are answered by whenShown, which must be armed before the call so
 * that its timer can act from inside the dialog's event loop. NoEffects, setMonitorOverride and
 * the global ODB are process-wide, so each test sets them at its start and puts them back at its
 * end.
 */
#include "common/AnsiLiteral.h"
#include "scanner/Detalle.h"
#include "forms/TNoEdit.h"
#include "scanner/Entradas.h"
#include "scanner/InputArticulo.h"
#include "scanner/InputEstado.h"
#include "scanner/Variaciones.h"

#include "common/Ansi.h"
#include "data/Empresas.h"
#include "data/SQLiteDataSource.h"
#include "kit/TButtonEx.h"
#include "kit/TCardList.h"
#include "kit/TLabel.h"
#include "kit/XEdit.h"
#include "kit/XNoEdit.h"
#include "kit/VirtualKeys.h"
#include "touch/Monitor.h"
#include "touch/TKeyboard.h"
#include "touch/TouchEffects.h"
#include "tests/support/ShownWindow.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <QTimer>

namespace {

// Runs the action on the form of that class once it is shown.
template <class Form>
void whenShown(std::function<void(Form *)> action)
{
    // The timer has no parent and polls every 20 ms, so it keeps firing while a dialog call spins
    // its own event loop.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        if (Form *form = shownWindow<Form>()) {
            // Stopping comes first so the action runs once, even though the action itself spins
            // the event loop through qWait and clicks and lets further timeouts arrive.
            poll->stop();
            // The timer is still inside its own timeout signal, so it is deleted later rather than
            // at once.
            poll->deleteLater();
            // Lets the form that has just been shown process its pending events before the action
            // touches it.
            QTest::qWait(50);
            action(form);
        }
    });
    poll->start(20);
}

// The forms open without their slide animations, so that a test acts on them at once.
struct NoEffects
{
    // Every reader call answers false, so the forms skip their effects; the destructor puts
    // nullptr back when the scope ends.
    NoEffects() { setEffectsReader([] { return false; }); }
    ~NoEffects() { setEffectsReader(nullptr); }
};

// Returns the first TButtonEx descendant whose caption equals the text, or nullptr when none does.
TButtonEx *buttonCaptioned(QWidget *form, const std::string &caption)
{
    for (TButtonEx *button : form->findChildren<TButtonEx *>())
        if (button->cCaption() == caption)
            return button;
    return nullptr;
}

// dir is declared before db, so the temporary directory exists when the data source is built on a
// file inside it. A failed Connect is recorded as a failure but does not stop the test.
struct Database
{
    TempDir dir;
    std::shared_ptr<TSQLiteDataSource> db = std::make_shared<TSQLiteDataSource>(dir.file("empresa.db"));
    Database() { EXPECT_TRUE(db->Connect()); }
};

}  // namespace

TEST(VariationPicker, LayoutFollowsTheCaptureFormsShape)
{
    // The first four fields are the inputs: monitor width, monitor height, number of variations
    // and scale in percent. The other seven are the expected layout.
    struct Case { int width, height, count, scale; int columns, buttonWidth, buttonHeight, rows, perRow, clientWidth,
                  clientHeight; };
    // The first case's width of 896 is two margins of 20 plus five buttons of 160 and four gaps of
    // 14. The upright case gets 548 the same way from three buttons, and the 800x480 case gets 596
    // from five buttons of 100.
    const Case cases[] = {
        // Nine on a landscape form: two rows of five (five and four).
        {1280, 800, 9, 100, 6, 160, 98, 2, 5, 896, 254},
        // The same nine upright: three full rows of three in a picker sized for four rows.
        {800, 1280, 9, 100, 3, 160, 98, 4, 3, 548, 482},
        // One variation: the width never goes below 290.
        {1280, 800, 1, 100, 6, 160, 98, 1, 1, 290, 140},
        // None: one empty row instead of a division by zero.
        {1280, 800, 0, 100, 6, 160, 98, 1, 0, 290, 140},
        // The client size carries the scale.
        {1280, 800, 9, 125, 6, 160, 98, 2, 5, 1120, 317},
        {800, 480, 20, 100, 6, 100, 61, 4, 5, 596, 334},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " n=" << c.count << " scale=" << c.scale);
        const VariationPickerLayout layout = variationPickerLayout(c.width, c.height, c.count, c.scale);
        EXPECT_EQ(layout.columns, c.columns);
        EXPECT_EQ(layout.buttonWidth, c.buttonWidth);
        EXPECT_EQ(layout.buttonHeight, c.buttonHeight);
        EXPECT_EQ(layout.rows, c.rows);
        EXPECT_EQ(layout.perRow, c.perRow);
        EXPECT_EQ(layout.clientWidth, c.clientWidth);
        // With scale 125 the client size is the scale-100 size times 1.25: 896 gives 1120, and 254
        // gives 317.5, kept as 317.
        EXPECT_EQ(layout.clientHeight, c.clientHeight);
    }
    // buttonLeft steps by 174, that is 160 of width plus 14 of gap, from a margin of 20. Button 5
    // is the first of the second row, so it returns to the left margin and moves down by 114.
    const VariationPickerLayout nine = variationPickerLayout(1280, 800, 9, 100);
    EXPECT_EQ(nine.buttonLeft(4), 20 + 4 * 174);
    EXPECT_EQ(nine.buttonTop(4), 20);
    EXPECT_EQ(nine.buttonLeft(5), 20);
    EXPECT_EQ(nine.buttonTop(5), 20 + 114);
}

TEST(VariationPicker, ClickTakesTheRowAndCancelGivesNothing)
{
    Database data;
    data.db->Execute("CREATE TABLE Variaciones(Articulo TEXT, NLinea INTEGER, Variacion TEXT, Nombre TEXT, "
                     "Precio NUMERIC, Stock NUMERIC, CBarras TEXT)");
    // The article code holds a quote: it must reach SQL as a value, not as text of the query.
    const char *sizes[] = {"XS", "S", "M", "L", "XL", "XXL", "38", "40", "42"};
    // NLinea runs from 9 down to 1, against the insertion order, so rows sorted by NLinea start
    // with "42". Size i gets price 10.5 + i, stock i and barcode "84000" + i.
    for (int i = 0; i < 9; ++i)
        data.db->Execute("INSERT INTO Variaciones VALUES(?,?,?,?,?,?,?)",
                         {Value("CAM'01"), Value(9 - i), Value(sizes[i]), Value(std::string("Camisa ") + sizes[i]),
                          Value(10.5 + i), Value(i), Value("84000" + std::to_string(i))});
    // A row for another article; loadVariations must leave it out for the count of nine to hold.
    data.db->Execute("INSERT INTO Variaciones VALUES('OTRO',1,'U','Otro',1,1,'1')");

    NoEffects noEffects;
    const Rows rows = loadVariations(*data.db, "CAM'01");
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows.front()[0].toString(), "42");  // by NLinea

    QWidget capture;
    capture.resize(1280, 800);
    // Armed before PICKVARIATION, since that call does not return until the picker closes.
    whenShown<TVariaciones>([](TVariaciones *picker) {
        EXPECT_EQ(picker->layout().perRow, 5);
        const QPixmap shot = picker->grab();
        // The screenshot is written next to the test binary, and a failed save fails the test.
        EXPECT_TRUE(shot.save(QString(TEST_BINARY_DIR) + "/variation-picker.png"));
        TButtonEx *button = buttonCaptioned(picker, "XL");
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    });
    const std::optional<VariationChoice> chosen = PICKVARIATION(&capture, *data.db, "CAM'01");
    ASSERT_TRUE(chosen.has_value());
    // XL is size i = 4, so its price is 10.5 + 4 = 14.5, its stock is 4 and its barcode is
    // "840004".
    EXPECT_EQ(chosen->cVariacion, "XL");
    EXPECT_EQ(chosen->cNombre, "Camisa XL");
    EXPECT_DOUBLE_EQ(chosen->nPrecio, 14.5);
    EXPECT_DOUBLE_EQ(chosen->nStock, 4);
    EXPECT_EQ(chosen->cCBarras, "840004");

    // Closing the picker without a click makes PICKVARIATION return an empty optional.
    whenShown<TVariaciones>([](TVariaciones *picker) { picker->Close(true); });
    EXPECT_FALSE(PICKVARIATION(&capture, *data.db, "CAM'01").has_value());
}

TEST(StatePicker, StatesFromTheEntryOrTheDefaults)
{
    // Clears the list that estadosFromEntry keeps across calls, so this test does not depend on
    // earlier ones.
    forgetEstados();
    using List = std::vector<std::string>;
    EXPECT_EQ(estadosFromEntry(""), (List{"SIN CONFIRMAR", "APARTADO", "PEDIDO"}));
    // Splitting on commas keeps the leading space of " ENVIADO" and the empty item after the last
    // comma.
    EXPECT_EQ(estadosFromEntry("RESERVADO, ENVIADO,"), (List{"RESERVADO", " ENVIADO", ""}));
    EXPECT_EQ(estadosFromEntry("UNO"), (List{"UNO"}));
    // Once an entry gave a list, an emptied entry keeps it for the rest of the run.
    EXPECT_EQ(estadosFromEntry(""), (List{"UNO"}));
    forgetEstados();
    EXPECT_EQ(estadosFromEntry(""), (List{"SIN CONFIRMAR", "APARTADO", "PEDIDO"}));

    // Four buttons of 90 give 360 on a 1080 monitor. Twelve would need 1080, more than the 800
    // monitor, so the height stops at 800.
    EXPECT_EQ(inputEstadoHeight(4, 1080), 360);
    EXPECT_EQ(inputEstadoHeight(12, 800), 800);
}

TEST(StatePicker, ChoiceNoneAndClosedWithoutChoice)
{
    NoEffects noEffects;
    forgetEstados();
    // Fixes the monitor at 1280x800, so the form's size does not depend on the machine's screen.
    setMonitorOverride(QRect(0, 0, 1280, 800));
    QWidget parent;
    whenShown<TInputEstado>([](TInputEstado *form) {
        EXPECT_EQ(form->aButtons.size(), 3u);
        EXPECT_EQ(form->height(), 360);  // four buttons of 90 with the defaults
        QTest::mouseClick(buttonCaptioned(form, "APARTADO"), Qt::LeftButton);
    });
    // Clicking a state returns its caption in place of the current state passed in.
    EXPECT_EQ(INPUTESTADO(&parent, "PEDIDO"), "APARTADO");

    whenShown<TInputEstado>([](TInputEstado *form) { QTest::mouseClick(form->oBtnNone, Qt::LeftButton); });
    // The none button returns an empty string.
    EXPECT_EQ(INPUTESTADO(&parent, "PEDIDO"), "");

    whenShown<TInputEstado>([](TInputEstado *form) { form->Close(true); });
    // Closing without a choice returns the current state unchanged.
    EXPECT_EQ(INPUTESTADO(&parent, "PEDIDO"), "PEDIDO");
    setMonitorOverride({});
}

namespace {
// Two separate temporary databases: local articles with a Baja flag, and a price list with its own
// column names.
struct SearchData
{
    Database local;
    Database prices;
    SearchData()
    {
        local.db->Execute("CREATE TABLE Articulos(Codigo TEXT, CBarras TEXT, RefProveedor TEXT, Nombre TEXT, Baja TEXT)");
        local.db->Execute("INSERT INTO Articulos VALUES('A1','8400001','R-77','zapato rojo','N')");
        local.db->Execute("INSERT INTO Articulos VALUES('A2','8400002','','Bolso ROJO','S')");
        local.db->Execute("INSERT INTO Articulos VALUES('A3','8400003','','Gorra azul','N')");
        prices.db->Execute("CREATE TABLE Articulos(Referencia TEXT, EAN TEXT, Descripcion TEXT, PVP NUMERIC)");
        prices.db->Execute("INSERT INTO Articulos VALUES('T9','7700009','Cinturon rojo',12)");
    }
};
}  // namespace

TEST(ArticleSearch, LocalAndPriceListRowsSortedByName)
{
    SearchData data;
    // "ROJO" matches "rojo", so case is ignored, and both databases are searched. The rows come
    // back by name: Bolso, Cinturon, zapato.
    const Rows rows = searchArticles("rojo", data.local.db.get(), data.prices.db.get());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0].toString(), "A2");  // Bolso, discontinued
    // Column 3 tells rows apart: 2 on the discontinued local article, 1 on the price-list article.
    EXPECT_EQ(rows[0][3].number(), 2);
    EXPECT_EQ(rows[1][0].toString(), "T9");  // Cinturon, from the price list
    EXPECT_EQ(rows[1][3].number(), 1);
    EXPECT_EQ(rows[2][0].toString(), "A1");
    // The supplier reference is searched too.
    EXPECT_EQ(searchArticles("R-77", data.local.db.get(), nullptr).size(), 1u);
    // "%" stands for any run of characters, so "8400%3" finds only 8400003.
    EXPECT_EQ(searchArticles("8400%3", data.local.db.get(), nullptr).size(), 1u);  // the "%" key's wildcard
    EXPECT_TRUE(searchArticles("", data.local.db.get(), data.prices.db.get()).empty());
    // Quotes are plain characters of the searched text.
    EXPECT_TRUE(searchArticles("' OR 1=1 --", data.local.db.get(), data.prices.db.get()).empty());

    // IN consults the price list only when the flag is set, while EN and LR consult it with the
    // flag unset.
    EXPECT_FALSE(searchUsesPriceList("IN", false));
    EXPECT_TRUE(searchUsesPriceList("IN", true));
    EXPECT_TRUE(searchUsesPriceList("EN", false));
    EXPECT_TRUE(searchUsesPriceList("LR", false));
}

TEST(ArticleSearch, KeyboardLayoutChanges)
{
    // The search table has 51 keys, with letters shifted right of the alphabetic table's positions
    // and an extra "%" key at x 8.
    const KeyTable table = searchKeyTable();
    ASSERT_EQ(table.size(), 51u);
    const KeyTable &alpha = alphaKeyTable();
    auto x = [](const KeyTable &keys, const char *ch) {
        for (const KeyboardKey &key : keys)
            if (key.normal.isText() && key.normal.toString() == ch)
                return key.x;
        return -1;
    };
    // q and p move by 10, ñ by 20 and z by 30.
    EXPECT_EQ(x(table, "q"), x(alpha, "q") + 10);
    EXPECT_EQ(x(table, "p"), x(alpha, "p") + 10);
    EXPECT_EQ(x(table, "ñ"_ansi), x(alpha, "ñ"_ansi) + 20);
    EXPECT_EQ(x(table, "z"), x(alpha, "z") + 30);
    EXPECT_EQ(x(table, "%"), 8);
}

TEST(ArticleSearch, SearchRunsFourHundredMsAfterTheLastKeystroke)
{
    NoEffects noEffects;
    SearchData data;
    // The form searches the global ODB, so ODB is swapped for the local test data here and
    // restored at the end.
    const auto savedDb = ODB;
    ODB = data.local.db;
    setMonitorOverride(QRect(0, 0, 1280, 800));
    {
        // Built and shown directly rather than through INPUTARTICULO, so the test can watch its
        // timing without a blocking call.
        auto *form = new TInputArticulo(nullptr, "IN");
        form->Show(0);
        QTest::qWait(50);
        form->oValue->setText("ro");
        QTest::qWait(250);
        // Timed from "ro": "roj" at 250 ms restarts the 400 ms wait, so at 500 ms nothing has run.
        // At 800 ms, 550 ms after "roj", the two local matches are there.
        form->oValue->setText("roj");  // restarts the wait
        QTest::qWait(250);
        EXPECT_TRUE(form->oLineas->aData.empty());
        QTest::qWait(300);
        EXPECT_EQ(form->oLineas->aData.size(), 2u);  // an inventory without the price list
        EXPECT_TRUE(form->grab().save(QString(TEST_BINARY_DIR) + "/article-search.png"));

        // A click puts the code into the edit, which searches again for it.
        form->LineasCardClick(2);
        // The card click puts "A1" into the edit, and the search that follows leaves a single row.
        EXPECT_EQ(fromQt(form->oValue->text()), "A1");
        QTest::qWait(500);
        EXPECT_EQ(form->oLineas->aData.size(), 1u);
        form->Close(true, false);
    }
    ODB = savedDb;
    setMonitorOverride({});
}

TEST(ArticleSearch, EnterGivesTheTextEscGivesUpAndEraseRestores)
{
    NoEffects noEffects;
    const auto savedDb = ODB;
    // With no database the search finds nothing, so only the edit and its keys are exercised.
    ODB.reset();
    setMonitorOverride(QRect(0, 0, 1280, 800));
    QWidget parent;
    // rememberedText is static and outlives each form, so it is cleared to keep earlier runs out
    // of this test.
    TInputArticulo::rememberedText().clear();

    // text is both the starting value and the result: Return writes the edit's text into it, and
    // INPUTARTICULO returns true.
    std::string text = "cam";
    whenShown<TInputArticulo>([](TInputArticulo *form) {
        EXPECT_EQ(form->oKeyboard1->nShift, 1);
        form->oValue->setText("camisa");
        std::string ch;
        int key = Vk::Return;
        form->Keyboard1KeyClick(0, ch, key);
    });
    EXPECT_TRUE(INPUTARTICULO(&parent, text));
    EXPECT_EQ(text, "camisa");

    whenShown<TInputArticulo>([](TInputArticulo *form) {
        // The form opens showing the text passed in.
        EXPECT_EQ(fromQt(form->oValue->text()), "camisa");
        form->oValue->setText("pantalon");
        std::string ch;
        int key = Vk::Escape;
        form->Keyboard1KeyClick(0, ch, key);
    });
    // Escape returns false and leaves text untouched, but the typed "pantalon" is remembered for
    // the next search.
    EXPECT_FALSE(INPUTARTICULO(&parent, text));
    EXPECT_EQ(text, "camisa");
    EXPECT_EQ(TInputArticulo::rememberedText(), "pantalon");

    // A later search: erase empties the edit, a second erase brings back the remembered text.
    whenShown<TInputArticulo>([](TInputArticulo *form) {
        // Erase alternates: the first press empties the edit, and the second brings back the
        // remembered text.
        form->BtnEraseClick();
        EXPECT_EQ(fromQt(form->oValue->text()), "");
        form->BtnEraseClick();
        EXPECT_EQ(fromQt(form->oValue->text()), "pantalon");
        form->Close(true, false);
    });
    EXPECT_FALSE(INPUTARTICULO(&parent, text));
    ODB = savedDb;
    setMonitorOverride({});
}

TEST(PendingDocuments, OrderedByNumberWithTypeNames)
{
    Database data;
    data.db->Execute("CREATE TABLE Documentos(Numero INTEGER, Fecha DATE, Hora TEXT, Tipo TEXT, Vendedor TEXT)");
    data.db->Execute("CREATE TABLE Lineas(Numero INTEGER, NLinea INTEGER)");
    data.db->Execute("INSERT INTO Documentos VALUES(3,'2026-12-01','10:00','LR','Ana')");
    data.db->Execute("INSERT INTO Documentos VALUES(1,'2026-12-01','09:00','IN','Ana')");
    data.db->Execute("INSERT INTO Documentos VALUES(2,'2026-12-01','09:30','EN','Luis')");
    // Started and left without a line: nothing to go on with, so not listed.
    data.db->Execute("INSERT INTO Documentos VALUES(4,'2026-12-01','11:00','IN','Ana')");
    // Document 4 has no line, so only 1, 2 and 3 are listed, ordered by number even though 3 was
    // inserted first.
    data.db->Execute("INSERT INTO Lineas VALUES(1,1),(2,1),(2,2),(3,1)");
    const Rows rows = pendingDocuments(*data.db);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0].number(), 1);
    // Type codes IN, EN and LR are shown by their names.
    EXPECT_EQ(rows[0][2].toString(), "Inventario");
    EXPECT_EQ(rows[1][2].toString(), "Entrada de almacén"_ansi);
    EXPECT_EQ(rows[2][2].toString(), "Lista de regalos");

    // "Abrir" without a current document only closes the list.
    int64_t opened = 0;
    // openCaptureForm is a static hook that the form calls with the number of the document to
    // open. Here it records the number, and it is reset to nullptr at the end.
    TEntradas::openCaptureForm() = [&opened](int64_t document) { opened = document; };
    auto *form = new TEntradas(nullptr, data.db.get());
    form->Show(0);
    QTest::qWait(50);
    form->oLineas->setIndex(0);
    // QPointer turns null if the form deletes itself, so the check below accepts either deletion
    // or hiding.
    QPointer<TEntradas> watch(form);
    form->BtnOkClick();
    QTest::qWait(50);
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(!watch || !watch->isVisible());
    TEntradas::openCaptureForm() = nullptr;
}

// "Abrir" opens the chosen document by its whole number, whatever its size (an earlier
// version could move a document to 2147483648 and beyond).
TEST(PendingDocuments, TheChosenDocumentOpensUnderItsWholeNumber)
{
    NoEffects noEffects;
    setMonitorOverride(QRect(0, 0, 1280, 800));
    Database data;
    data.db->Execute("CREATE TABLE Documentos(Numero INTEGER, Fecha DATE, Hora TEXT, Tipo TEXT, Vendedor TEXT)");
    data.db->Execute("CREATE TABLE Lineas(Numero INTEGER, NLinea INTEGER)");
    // 2147483647 is the largest signed 32-bit value and 2147483648 is one past it. 4294967303 is
    // 2^32 + 7, which a 32-bit cut would turn into 7.
    const int64_t numbers[] = {7, 2147483647, 2147483648, 4294967303};
    for (const int64_t number : numbers) {
        // Every number here is below 2^53, so passing it as a double keeps it exact.
        data.db->Execute("INSERT INTO Documentos VALUES(?,'2026-12-01','09:00','IN','')", {Value(double(number))});
        data.db->Execute("INSERT INTO Lineas VALUES(?,1)", {Value(double(number))});
    }
    // Index 0 selects no document, as in the previous test, so rows 1 to 4 are the four documents
    // in number order.
    for (int row = 1; row <= 4; ++row) {
        int64_t opened = 0;
        TEntradas::openCaptureForm() = [&opened](int64_t document) { opened = document; };
        auto *form = new TEntradas(nullptr, data.db.get());
        form->Show(0);
        QTest::qWait(20);
        form->oLineas->setIndex(row);
        form->BtnOkClick();
        QTest::qWait(20);
        EXPECT_EQ(opened, numbers[row - 1]);
    }
    TEntradas::openCaptureForm() = nullptr;
    setMonitorOverride({});
}

TEST(PendingDocuments, AnEmptyListSaysThereIsNothingToOpen)
{
    NoEffects noEffects;
    setMonitorOverride(QRect(0, 0, 1280, 800));
    Database data;
    data.db->Execute("CREATE TABLE Documentos(Numero INTEGER, Fecha DATE, Hora TEXT, Tipo TEXT, Vendedor TEXT)");
    data.db->Execute("CREATE TABLE Lineas(Numero INTEGER, NLinea INTEGER)");
    // The first round runs on empty tables and the second after one document with a line is added,
    // so the notice must show only in the first round.
    for (const bool empty : {true, false}) {
        if (!empty)
            data.db->Execute("INSERT INTO Documentos VALUES(1,'2026-12-01','09:00','IN','');"
                             "INSERT INTO Lineas VALUES(1,1)");
        auto *form = new TEntradas(nullptr, data.db.get());
        form->Show(0);
        QTest::qWait(50);
        EXPECT_EQ(form->oNada->isVisible(), empty);
        // The caption is the same in both rounds; only its visibility changes.
        EXPECT_EQ(form->oNada->cCaption(), PendingDocumentsWords::nothingToOpen);
        if (empty) {
            EXPECT_TRUE(form->grab().save(QString(TEST_BINARY_DIR) + "/pending-documents-empty.png"));
        }
        form->Close(true, false);
        QTest::qWait(20);
    }
    setMonitorOverride({});
}

TEST(LineDetail, SizeFollowsTheMonitor)
{
    // A 1280x800 monitor gives 800x350, and a 640x300 monitor, smaller than that, is used whole.
    // An upright monitor swaps the size to 350x800.
    EXPECT_EQ(detalleClientSize(1280, 800), QSize(800, 350));
    EXPECT_EQ(detalleClientSize(640, 300), QSize(640, 300));
    EXPECT_EQ(detalleClientSize(800, 1280), QSize(350, 800));

    NoEffects noEffects;
    setMonitorOverride(QRect(0, 0, 1280, 800));
    auto *detail = new TDetalle(nullptr);
    detail->oStock->SetValue(Value(3));
    detail->Show(0);
    QTest::qWait(50);
    EXPECT_EQ(detail->client()->size(), QSize(800, 350));
    EXPECT_TRUE(detail->grab().save(QString(TEST_BINARY_DIR) + "/line-detail.png"));
    // Esc closes it, as every other touch form.
    QPointer<TDetalle> watch(detail);
    // The Escape key goes to the form itself, not to a button.
    QTest::keyClick(detail, Qt::Key_Escape);
    QTest::qWait(50);
    EXPECT_TRUE(!watch || !watch->isVisible());
    // If Escape left the form alive, it is closed here so that it does not outlive the test.
    if (watch)
        detail->Close(true, false);
    setMonitorOverride({});
}
