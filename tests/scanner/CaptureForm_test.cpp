// The capture form on the offscreen platform over a freshly built scanner database: keys
// typed as a scanner types them, the side menu's delete and send, the foreground timer,
// and pictures of the form written to the build folder for a person to look at.
#include "common/AnsiLiteral.h"
#include "kit/TTimer.h"
#include "scanner/Entrada.h"
#include "scanner/Entradas.h"
#include "scanner/IdleCheckpoint.h"
#include "scanner/InputArticulo.h"
#include "scanner/InputEstado.h"
#include "scanner/Principal.h"
#include "scanner/keys/RefusalBox.h"
#include "scanner/keys/RefusalContext.h"
#include "scanner/keys/RefusedScans.h"
#include "scanner/keys/ScanKeeper.h"
#include "scanner/Tarifas.h"
#include "scanner/TipoDocumento.h"
#include "scanner/Variaciones.h"
#include "scanner/WaveSounds.h"

#include "common/Dates.h"
#include "data/DatabaseBuilder.h"
#include "data/Empresas.h"
#include "data/ModuleRegistry.h"
#include "data/MurvexModule.h"
#include "data/SQLiteDataSource.h"
#include "kit/TBevel.h"
#include "kit/TButtonEx.h"
#include "kit/TCardList.h"
#include "kit/TLabel.h"
#include "kit/VirtualKeys.h"
#include "kit/XEdit.h"
#include "forms/NamedPictures.h"
#include "forms/TNoEdit.h"
#include "kit/XNoEdit.h"
#include "resources/Resources.h"
#include "ScannerDatabase.h"
#include "tests/data/RowsText.h"
#include "tests/support/HangGuard.h"
#include "tests/support/ShownWindow.h"
#include "tests/support/TempDir.h"
#include "tests/support/WhenShown.h"
#include "scanner/Detalle.h"
#include "touch/Monitor.h"
#include "touch/TMenuLateral.h"
#include "touch/TMetroMsg.h"
#include "touch/TouchEffects.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

struct RecordedSounds : CaptureSounds
{
    std::vector<std::string> played;
    void Play(const std::string &name) override { played.push_back(name); }
};

QString picturePath(const char *name)
{
    return QString(TEST_BINARY_DIR) + "/" + name;
}

// Answers the next boxes in order (true = the OK / yes button), recording their texts.
class BoxAnswers
{
public:
    explicit BoxAnswers(std::vector<bool> answers) : m_answers(std::move(answers))
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            TMetroMsg *box = shownWindow<TMetroMsg>();
            if (!box || box == m_last)
                return;
            m_last = box;
            texts.push_back(box->oTexto->cCaption());
            const bool yes = m_next < m_answers.size() ? m_answers[m_next++] : false;
            QTest::mouseClick(yes ? box->oBtnOk : box->oBtnCancel, Qt::LeftButton);
        });
        m_poll.start(20);
    }
    std::vector<std::string> texts;

private:
    std::vector<bool> m_answers;
    size_t m_next = 0;
    QTimer m_poll;
    QPointer<TMetroMsg> m_last;
};

// A freshly built scanner database with a small catalogue and a price list, a 1280 x 800
// monitor, no animations and recorded sounds.
class CaptureForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScanKeeper::instance().reset();
        initResources();
        m_folder = std::filesystem::current_path();
        std::filesystem::current_path(m_dir.path());
        db = buildScannerDatabase(m_dir.file("Murvex.db"));
        ASSERT_TRUE(db);
        db->Execute("INSERT INTO Articulos(Codigo,CBarras,Nombre,Precio1,Stock,RefProveedor,Baja) VALUES"
                    "('A1','8410001','Agua mineral 1,5 l',1.5,10,'REF1',''),"
                    "('C1','8420002','Camisa',20,5,'',''),"
                    "('G1','8430003','Gafas de sol',35.9,3,'',''),"
                    "('Z9','8440004','Paraguas viejo',3,0,'','S')");
        db->Execute("INSERT INTO Variaciones(Articulo,NLinea,Variacion,Nombre,CBarras,Precio,Stock) VALUES"
                    "('C1',1,'R','Camisa roja','VARR',21,2),('C1',2,'B','Camisa azul','',22,1)");
        prices = std::make_shared<TSQLiteDataSource>(m_dir.file("Tarifas.db"), "");
        ASSERT_TRUE(prices->Connect());
        prices->Execute("CREATE TABLE Articulos(Referencia TEXT, EAN TEXT, Descripcion TEXT, PVP NUMERIC)");
        prices->Execute("INSERT INTO Articulos VALUES('PL-7','8499999','Libro de la tarifa',12.5)");

        setMonitorOverride(QRect(0, 0, 1280, 800));
        setEffectsReader([] { return false; });
        setCaptureSounds(&sounds);
    }

    void TearDown() override
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *form = dynamic_cast<TForm *>(widget); form && form->isVisible())
                form->Close(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RefusalContext::reset();
        ScanKeeper::instance().reset();
        OTARIFAS.reset();
        setCaptureSounds(nullptr);
        setEffectsReader({});
        setMonitorOverride(std::nullopt);
        prices.reset();
        db.reset();
        TMurvexModule::setPasswordSource({});
        resetModuleRegistry();
        std::filesystem::current_path(m_folder);
    }

    // A capture form of a new document of the type, shown.
    TEntrada *newForm(const std::string &type)
    {
        auto *form = new TEntrada(nullptr, db.get());
        // As the main window opens it: the form that scans belong to.
        ScanKeeper::instance().setTarget(form, [form] { return form->takesKeys(); });
        form->Load(0, type);
        form->Show();
        QTest::qWait(30);
        return form;
    }

    // A scanner types the code and Enter.
    static void scan(QWidget *form, const char *code)
    {
        QTest::keyClicks(form, code);
        QTest::keyClick(form, Qt::Key_Return);
    }

    // A person types on the keyboard, a key every 200 ms by the window system's clock ('\r'
    // Enter, '\b' Backspace, '\x1b' Esc); returns once the keeper has handed every key on.
    static void personTypes(QWidget *receiver, const QString &keys)
    {
        static qulonglong stamp = 50000000;
        for (QChar character : keys) {
            const int key = character == '\r'     ? int(Qt::Key_Return)
                            : character == '\b'   ? int(Qt::Key_Backspace)
                            : character == '\x1b' ? int(Qt::Key_Escape)
                            : character.isDigit() ? Qt::Key_0 + character.digitValue()
                                                  : int(character.toUpper().unicode());
            const QString text = character == '\b' || character == '\x1b' ? QString() : QString(character);
            stamp += 200;
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent event(type, key, Qt::NoModifier, text);
                event.setTimestamp(stamp);
                QApplication::sendEvent(receiver, &event);
            }
        }
        EXPECT_TRUE(QTest::qWaitFor([] { return !ScanKeeper::instance().scanUnderWay(); }, hangGuardMs));
    }

    TempDir m_dir;
    std::filesystem::path m_folder;

public:
    std::unique_ptr<TSQLiteDataSource> db;
    std::shared_ptr<TSQLiteDataSource> prices;
    RecordedSounds sounds;
};

// The fixture's database as the program's company database for a test, and the capture
// hooks of the main window installed.
struct AsCompanyDatabase
{
    explicit AsCompanyDatabase(TDataSource *db) : saved(ODB)
    {
        ODB = std::shared_ptr<TDataSource>(db, [](TDataSource *) {});
        installCaptureForms();
    }
    ~AsCompanyDatabase()
    {
        mainWindowForms() = MainWindowForms{};
        TEntradas::openCaptureForm() = nullptr;
        ODB = saved;
    }
    std::shared_ptr<TDataSource> saved;
};

std::string cardText(TEntrada *form)
{
    std::string out;
    for (const Row &row : form->oLineas->aData) {
        if (!out.empty())
            out += "|";
        out += row[0].toString() + "," + row[1].toString() + "," + row[2].toString();
    }
    return out;
}

}  // namespace

TEST(CaptureFormLayout, MarginGrowsOnlyOnLargeScreens)
{
    const struct
    {
        int width, height, margin;
    } cases[] = {
        {800, 480, 8},    {1280, 800, 8},    {1024, 600, 8},    {600, 1024, 8},
        // The shorter side past 1080 widens the margin ...
        {1280, 1200, 68},
        // ... unless the longer side passes 1280: then its rule wins, even when smaller.
        {1281, 1200, 8},  {1920, 1080, 8},   {1200, 1920, 8},   {2200, 1300, 148},
        {2560, 1440, 328}, {1440, 2560, 328}, {0, 0, 8},
    };
    for (const auto &c : cases)
        EXPECT_EQ(captureFormMargin(c.width, c.height), c.margin) << c.width << "x" << c.height;
}

TEST(CaptureFormLayout, MayRaiseOnlyOverOtherProgramsAndOtherForms)
{
    QWidget form;
    QWidget box(&form, Qt::Window);
    QWidget boxOfBox(&box, Qt::Window);
    QWidget other;
    QWidget modal;
    EXPECT_TRUE(captureFormMayRaise(&form, nullptr));
    EXPECT_FALSE(captureFormMayRaise(&form, &form));
    EXPECT_FALSE(captureFormMayRaise(&form, &box));
    EXPECT_FALSE(captureFormMayRaise(&form, &boxOfBox));
    EXPECT_TRUE(captureFormMayRaise(&form, &other));
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    EXPECT_FALSE(captureFormMayRaise(&form, &modal));
    EXPECT_FALSE(captureFormMayRaise(&form, &other)) << "a modal window is open";
    modal.hide();
}

TEST_F(CaptureForm, LoadShowsWhatEachTypeNeeds)
{
    const struct
    {
        const char *type, *name;
        bool stock, estado, priceFooter, lastArticle;
    } cases[] = {
        {"IN", "Inventario", true, false, false, true},
        {"EN", "Entrada de almacén"_ansi, false, false, false, true},
        {"LR", "Lista de regalos", true, true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        auto *form = new TEntrada(nullptr, db.get());
        form->Load(0, c.type);
        ASSERT_GT(form->nDoc(), 0);
        EXPECT_EQ(rowsText(*db, "SELECT Tipo,Vendedor FROM Documentos WHERE Numero=" + std::to_string(form->nDoc())),
                  std::string(c.type) + ",");
        const YMD day = dateParts(today());
        char date[16];
        std::snprintf(date, sizeof date, "%02d/%02d/%04d", day.day, day.month, day.year);
        EXPECT_EQ(form->oHeader->cCaption(),
                  std::string(c.name) + ": " + std::to_string(form->nDoc()) + "\n" + date + " " + form->oDocument().cHora);
        EXPECT_EQ(form->oLineas->item(4).lVisible, c.stock);
        EXPECT_EQ(form->oBtnEstado->isVisibleTo(form), c.estado);
        EXPECT_EQ(form->oPie->isVisibleTo(form), c.priceFooter);
        EXPECT_EQ(form->oPie2->isVisibleTo(form), c.lastArticle);
        delete form;
    }
    EXPECT_EQ(captureHeader("EN", 12, makeDate(2026, 3, 4), "09:05"), "Entrada de almacén: 12\n04/03/2026 09:05"_ansi);

    // An existing document opens with its own type, header and lines.
    db->Execute("INSERT INTO Documentos(Numero,Tipo,Fecha,Hora,Vendedor) VALUES(50,'LR','2026-03-04','09:05','')");
    db->Execute("INSERT INTO Lineas(Numero,NLinea,Articulo,CBarras,Cantidad,Precio,Importe,Estado,Variacion) VALUES"
                "(50,1,'A1','8410001',2.0,1.5,3,'APARTADO',''),(50,2,'?','999',1,0,0,'','')");
    auto *form = new TEntrada(nullptr, db.get());
    form->Load(50);
    EXPECT_EQ(form->cTipo(), "LR");
    EXPECT_EQ(form->oHeader->cCaption(), "Lista de regalos: 50\n04/03/2026 09:05");
    EXPECT_EQ(cardText(form), "A1,8410001,2|?,999,1");
    EXPECT_EQ(form->oTotal->cCaption(), "Total:  3,00");
    delete form;
}

TEST_F(CaptureForm, KeysTypedAsAScannerSaveLines)
{
    TEntrada *form = newForm("IN");
    const std::string doc = std::to_string(form->nDoc());
    for (int i = 0; i < 3; ++i)
        scan(form, "8410001");
    EXPECT_EQ(cardText(form), "A1,8410001,3");
    EXPECT_EQ(form->oUltimo->cCaption(), "Agua mineral 1,5 l");
    EXPECT_EQ(form->oUltimoCantidad->cCaption(), "3");

    // Lower-case letters reach the keypad in upper case; with the English-layout scanner
    // preference (on by default) "-" is "/" and "'" is "-".
    scan(form, "ref1");
    scan(form, "ab-c'd");
    scan(form, "8440004");
    EXPECT_EQ(cardText(form), "A1,8410001,4|?,AB/C-D,1|Z9,8440004,1");
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"FOUND", "FOUND", "FOUND", "FOUND", "NOTFOUND", "FOUND"}));
    EXPECT_EQ(rowsText(*db, "SELECT NLinea,Articulo,CBarras,Cantidad FROM Lineas WHERE Numero=" + doc +
                                " ORDER BY NLinea"),
              "1,A1,8410001,4|2,?,AB/C-D,1|3,Z9,8440004,1");
    EXPECT_EQ(form->oKeypad().nState, stIDLE);

    // Quantity: "*" only comes from the keypad; typed digits then replace the quantity.
    QTest::mouseClick(form->oTeclaCant, Qt::LeftButton);
    personTypes(form, "12");
    EXPECT_EQ(form->oKeypad().nState, stQUANTITY);
    personTypes(form, "\r");
    EXPECT_EQ(rowsText(*db, "SELECT Cantidad FROM Lineas WHERE Numero=" + doc + " AND NLinea=3"), "12");

    // Backspace on an empty new code drops the line; nothing is saved.
    personTypes(form, "7\b\b");
    EXPECT_EQ(form->oKeypad().aData.size(), 3u);
    EXPECT_EQ(rowsText(*db, "SELECT count(*) FROM Lineas WHERE Numero=" + doc), "3");
}

// Types text as a keyboard does, any character: each key carries its character as text.
void typeText(QWidget *form, const QString &text)
{
    for (QChar character : text) {
        const int key = character.isDigit() ? Qt::Key_0 + character.digitValue() : int(character.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Click, form, Qt::Key(key), character, Qt::NoModifier);
    }
    QTest::keyClick(form, Qt::Key_Return);
}

// A code is taken whole or refused whole: a code of blanks, one with characters a line's
// code cannot hold (a line keeps digits, capitals and ".$%/+ _-"), or one outside the
// program's character set altogether, leaves no line, plays the error sound and says which
// code was not captured, as it was read; the scans around it are kept as they were.
TEST_F(CaptureForm, CodesALineCannotHoldAreRefusedWhole)
{
    TEntrada *form = newForm("IN");
    const std::string doc = std::to_string(form->nDoc());
    BoxAnswers boxes({true, true, true, true, true, true});
    const struct
    {
        QString scanned;
        std::string told;  // empty: a line
    } cases[] = {
        {"8410001", ""},
        {"  ", blankCodeText()},
        {"%&<", unstorableCodeText("%&<")},
        {QString::fromUtf8("ñÑ1"), unstorableCodeText("ñÑ1"_ansi)},
        {QString::fromUtf8("Жук1"), unstorableCodeText("???1")},
        {QString::fromUtf8("84€1"), unstorableCodeText("84\x80" "1")},
        {"8430003", ""},
    };
    std::vector<std::string> told;
    for (const auto &c : cases) {
        sounds.played.clear();
        typeText(form, c.scanned);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sounds.played.empty(); }, hangGuardMs))
            << c.scanned.toStdString();
        if (!c.told.empty())
            told.push_back(c.told);
        EXPECT_EQ(sounds.played, std::vector<std::string>{c.told.empty() ? "FOUND" : "NOTFOUND"}) << c.scanned.toStdString();
        EXPECT_EQ(form->oKeypad().nState, stIDLE);
    }
    EXPECT_EQ(boxes.texts, told);
    EXPECT_EQ(cardText(form), "A1,8410001,1|G1,8430003,1");
    EXPECT_EQ(rowsText(*db, "SELECT CBarras FROM Lineas WHERE Numero=" + doc + " ORDER BY NLinea"), "8410001|8430003");
}

// The cards follow the lines as they are scanned, merged, deleted from the middle and
// scanned again: the merge lands on the first equal line that is left.
TEST_F(CaptureForm, CardsFollowTheLinesThroughMergesAndDeletes)
{
    TEntrada *form = newForm("IN");
    for (const char *code : {"8410001", "8430003", "777", "8410001", "8440004", "777"})
        scan(form, code);
    EXPECT_EQ(cardText(form), "A1,8410001,2|G1,8430003,1|?,777,2|Z9,8440004,1");
    form->oLineas->setIndex(2);
    {
        BoxAnswers answers({true});
        QTest::keyClick(form, Qt::Key_Backspace);
    }
    EXPECT_EQ(cardText(form), "A1,8410001,2|?,777,2|Z9,8440004,1");
    for (const char *code : {"8430003", "777", "8440004"})
        scan(form, code);
    EXPECT_EQ(cardText(form), "A1,8410001,2|?,777,3|Z9,8440004,2|G1,8430003,1");
    const std::vector<LineaEntrada> &lines = form->oKeypad().aData;
    ASSERT_EQ(form->oLineas->aData.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(form->oLineas->aData[i].at(5).number(), lines[i].NLinea) << i;
    EXPECT_EQ(rowsText(*db, "SELECT Articulo,CBarras,Cantidad FROM Lineas WHERE Numero=" +
                                std::to_string(form->nDoc()) + " ORDER BY NLinea"),
              "A1,8410001,2|?,777,3|Z9,8440004,2|G1,8430003,1");
}

// A document opened again shows each line's name, stock and colours from the catalogue, as
// its scans showed them; its line detail and the last-article name after a save too.
TEST_F(CaptureForm, AnOpenedDocumentShowsItsLinesAsScanned)
{
    QPointer<TEntrada> form = newForm("IN");
    const int64_t number = form->nDoc();
    for (const char *code : {"8410001", "8440004", "8430003", "8410001"})
        scan(form, code);
    const Rows scanned = form->oLineas->aData;
    const auto automaticCopyPages = [&] { return db->QueryValue("PRAGMA wal_autocheckpoint").number(); };
    EXPECT_EQ(automaticCopyPages(), IdleCheckpoint::backstopPages);
    form->Close(true);
    QTest::qWait(30);
    EXPECT_EQ(automaticCopyPages(), IdleCheckpoint::usualPages);

    auto *opened = new TEntrada(nullptr, db.get());
    ScanKeeper::instance().setTarget(opened, [opened] { return opened->takesKeys(); });
    opened->Load(number);
    opened->Show();
    QTest::qWait(30);
    opened->oLineas->viewport()->grab();
    EXPECT_EQ(opened->oLineas->aData, scanned);
    opened->oLineas->setIndex(2);
    QTest::mouseClick(opened->oTeclaCant, Qt::LeftButton);
    personTypes(opened, "3\r");
    EXPECT_EQ(opened->oUltimo->cCaption(), "Paraguas viejo");
    opened->LineasContextMenu(opened->oLineas->cardRect(2).center());
    QTest::qWait(30);
    auto *detail = shownWindow<TDetalle>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->oNombre->xValue().toString(), "Paraguas viejo");
}

// A document read again, whole or filtered, takes the scans that follow without moving its
// lines or cards: on a long document such a move stalled the first scan.
TEST_F(CaptureForm, ScansAfterADocumentIsReadMoveNoLine)
{
    TEntrada *form = newForm("IN");
    const int64_t number = form->nDoc();
    db->Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                "INSERT INTO Lineas(Numero,NLinea,Articulo,CBarras,Cantidad,Precio,Importe,Estado,Variacion) "
                "SELECT ?, i, 'A1', '8410001', i, 1.5, 1.5 * i, '', '' FROM n",
                {number});
    for (const bool filtered : {false, true}) {
        SCOPED_TRACE(filtered ? "filtered" : "whole");
        if (filtered)
            form->Filtrar();
        else
            form->Load(number);
        QTest::qWait(30);
        // Filtered: all but the line that balances its stock, and the unknown codes scanned before.
        const size_t read = filtered ? 319 : 300;
        ASSERT_EQ(form->oKeypad().aData.size(), read);
        const LineaEntrada *lines = form->oKeypad().aData.data();
        const Row *cards = form->oLineas->aData.data();
        for (int i = 0; i < 20; ++i)
            scan(form, (std::to_string(filtered ? 800 : 900) + std::to_string(i)).c_str());
        EXPECT_EQ(form->oKeypad().aData.size(), read + 20);
        EXPECT_EQ(form->oLineas->aData.size(), form->oKeypad().aData.size());
        EXPECT_EQ(form->oKeypad().aData.data(), lines);
        EXPECT_EQ(form->oLineas->aData.data(), cards);
    }
}

TEST_F(CaptureForm, ACardTappedWhileACodeIsTypedDoesNotTakeTheCode)
{
    TEntrada *form = newForm("EN");
    scan(form, "8410001");
    scan(form, "8430003");
    personTypes(form, "844");
    // The user taps the first card in the middle of the code: the new line stays current.
    form->oLineas->setIndex(1);
    EXPECT_EQ(form->oLineas->nIndex(), 3);
    personTypes(form, "0004\r");
    EXPECT_EQ(rowsText(*db, "SELECT NLinea,Articulo,CBarras FROM Lineas ORDER BY NLinea"),
              "1,A1,8410001|2,G1,8430003|3,Z9,8440004");
}

TEST_F(CaptureForm, DeleteAsksTwiceAndSendOnAnEmptyDocumentKeepsTheForm)
{
    QPointer<TEntrada> form = newForm("IN");
    const std::string doc = std::to_string(form->nDoc());
    scan(form, "8410001");
    {
        BoxAnswers answers({true, false});
        form->Borrar();
        EXPECT_EQ(answers.texts, (std::vector<std::string>{"¿Desea borrar este documento?"_ansi,
                                                           "¿Está seguro?"_ansi}));
    }
    ASSERT_TRUE(form && form->isVisible());
    EXPECT_EQ(rowsText(*db, "SELECT count(*) FROM Lineas WHERE Numero=" + doc), "1");
    {
        BoxAnswers answers({false});
        form->Borrar();
        EXPECT_EQ(answers.texts.size(), 1u);
    }
    ASSERT_TRUE(form && form->isVisible());
    {
        BoxAnswers answers({true, true});
        form->Borrar();
    }
    // The form closes once the event loop runs; a loaded machine may need more than one turn.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form || !form->isVisible(); }, hangGuardMs));
    EXPECT_EQ(rowsText(*db, "SELECT count(*) FROM Documentos WHERE Numero=" + doc), "0");
    EXPECT_EQ(rowsText(*db, "SELECT count(*) FROM Lineas WHERE Numero=" + doc), "0");

    QPointer<TEntrada> empty = newForm("EN");
    {
        BoxAnswers answers({true});
        empty->Enviar();
        EXPECT_EQ(answers.texts, (std::vector<std::string>{"El documento está vacio."_ansi}));
    }
    EXPECT_TRUE(empty && empty->isVisible());
    EXPECT_EQ(rowsText(*db, "SELECT count(*) FROM Documentos WHERE Numero=" + std::to_string(empty->nDoc())), "1");
}

TEST_F(CaptureForm, TheTimerNeverRaisesTheFormOverItsOwnBox)
{
    TEntrada *form = newForm("IN");
    scan(form, "8410001");
    form->activateWindow();
    QTest::qWait(30);

    // Delete in idle asks before removing the line; while the question is open the timer
    // fires (as it would every 2.5 s).
    bool boxStayedActive = false;
    whenShown<TMetroMsg>([&](TMetroMsg *box) {
        box->activateWindow();
        // Under load the activation can take longer than a fixed pause: wait for it, so the
        // timer meets the box in front as it would on the kiosk.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == box; }, hangGuardMs));
        form->Timer1Timer();
        QTest::qWait(30);
        boxStayedActive = QApplication::activeWindow() == box;
        QTest::mouseClick(box->oBtnCancel, Qt::LeftButton);
    });
    QTest::keyClick(form, Qt::Key_Backspace);
    EXPECT_TRUE(boxStayedActive);
    EXPECT_EQ(form->oKeypad().aData.size(), 1u);

    // A box of the form's own that it does not wait on (its parent is the form) is not
    // covered either.
    QPointer<TMetroMsg> info = new TMetroMsg(form);
    info->Show(0);
    info->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == info.data(); }, hangGuardMs));
    form->Timer1Timer();
    QTest::qWait(30);
    EXPECT_EQ(QApplication::activeWindow(), info.data());
    info->Close(true);
    // Closing the box gives the front back to the form; let that happen before another
    // form takes it, or the late activation lands on top of the other form.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form; }, hangGuardMs));
    // The activation started the form's own timer; on a slow machine it would fire by itself
    // before the other form is in front. The test fires it.
    form->oTimer1->Stop();

    // Another form of the program: the capture form comes back to the front.
    TForm other;
    other.Show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }, hangGuardMs));
    form->Timer1Timer();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form; }, hangGuardMs));
}

TEST_F(CaptureForm, PicturesOfTheFormForAPerson)
{
    OTARIFAS = prices;
    TEntrada *form = newForm("IN");
    scan(form, "8410001");
    scan(form, "8410001");
    scan(form, "999999");    // unknown
    scan(form, "8499999");   // added from the price list, in blue
    scan(form, "8440004");   // discontinued, in red
    // Variation picker: C1 has two variations.
    bool pickerShot = false;
    whenShown<TVariaciones>([&](TVariaciones *picker) {
        pickerShot = picker->grab().save(picturePath("capture-variation-picker.png"));
        for (TButtonEx *button : picker->findChildren<TButtonEx *>())
            if (button->cCaption() == "R")
                QTest::mouseClick(button, Qt::LeftButton);
    });
    scan(form, "8420002");
    EXPECT_TRUE(pickerShot);
    EXPECT_EQ(cardText(form), "A1,8410001,2|?,999999,1|8499999,,1|Z9,8440004,1|C1,VARR,1");
    personTypes(form, "84");  // a code being typed: yellow
    QTest::qWait(30);
    const QImage in = form->grab().toImage();
    EXPECT_TRUE(in.save(picturePath("capture-in.png")));
    personTypes(form, "\b\b\b");
    // The price-list line's name is blue, the discontinued one's red.
    const QRect blueCard = form->oLineas->cardRect(3);
    const QRect redCard = form->oLineas->cardRect(4);
    const QImage cards = form->oLineas->viewport()->grab().toImage();
    const auto hasColour = [&](const QRect &area, QColor colour) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (cards.rect().contains(x, y) && cards.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    EXPECT_TRUE(hasColour(blueCard, QColor(0, 0, 255)));
    EXPECT_TRUE(hasColour(redCard, QColor(192, 64, 64)));
    // The two panels share the width; the keypad's keys are equal.
    EXPECT_EQ(form->oBevel2->width(), form->oBevel3->width());
    EXPECT_EQ(form->oTecla7->size(), form->oBtnOk->size());
    form->Close(true);

    TEntrada *list = newForm("LR");
    scan(list, "8430003");
    scan(list, "8410001");
    scan(list, "8410001");
    EXPECT_EQ(list->oTotal->cCaption(), "Total:  38,90");
    EXPECT_EQ(list->oPrecio->cCaption(), "1,50");
    // Editing the price of the current line: 1, 2, "," and 5 make 12,5.
    QTest::mouseClick(list->oPrecio, Qt::LeftButton);
    EXPECT_EQ(list->oKeypad().nState, stPRICE);
    personTypes(list, "12");
    QTest::mouseClick(list->oTeclaPunto, Qt::LeftButton);
    personTypes(list, "5");
    QTest::qWait(30);
    EXPECT_TRUE(list->grab().toImage().save(picturePath("capture-lr.png")));
    personTypes(list, "\r");
    EXPECT_EQ(list->oPrecio->cCaption(), "12,50");
    EXPECT_EQ(list->oTotal->cCaption(), "Total:  60,90");
    EXPECT_EQ(rowsText(*db, "SELECT Precio,Importe FROM Lineas WHERE Articulo='A1' AND Numero=" +
                                std::to_string(list->nDoc())),
              "12.5,25");
}

TEST_F(CaptureForm, LargeScreensWidenTheMarginAroundBothPanels)
{
    setMonitorOverride(QRect(0, 0, 2560, 1440));
    TEntrada *form = newForm("IN");
    // The form is at most 1280 x 800; a larger size (a resize by the desktop) widens the margin.
    EXPECT_EQ(form->size(), QSize(1280, 800));
    EXPECT_EQ(form->oBevel2->x(), 8);
    form->resize(2560, 1440);
    QTest::qWait(30);
    EXPECT_EQ(form->oBevel2->x(), 328);
    EXPECT_EQ(form->oBevel2->y(), 66 + 328);
    EXPECT_EQ(form->oBevel3->x() + form->oBevel3->width(), 2560 - 328);
    EXPECT_EQ(form->oBevel3->y() + form->oBevel3->height(), 1440 - 328);
    EXPECT_EQ(form->oBevel2->width(), form->oBevel3->width());
}

TEST_F(CaptureForm, EscOpensTheSideMenuWhoseFilterHidesBalancedLines)
{
    TEntrada *form = newForm("IN");
    for (int i = 0; i < 3; ++i)
        scan(form, "8430003");  // three of a stock of 3: balanced
    scan(form, "8410001");
    const auto menuButton = [](const char *word) -> TButtonEx * {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->inherits("QWidget"))
                for (TButtonEx *button : widget->findChildren<TButtonEx *>())
                    if (button->isVisible() && button->cCaption().find(word) != std::string::npos)
                        return button;
        return nullptr;
    };
    QTest::keyClick(form, Qt::Key_Escape);
    QTest::qWait(30);
    ASSERT_NE(menuButton("Borrar"), nullptr);
    ASSERT_NE(menuButton("Enviar"), nullptr);
    TButtonEx *filter = menuButton("descuadrados");
    ASSERT_NE(filter, nullptr);
    QTest::mouseClick(filter, Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_TRUE(form->lFiltrar);
    EXPECT_EQ(cardText(form), "A1,8410001,1");

    QTest::keyClick(form, Qt::Key_Escape);
    QTest::qWait(30);
    TButtonEx *all = menuButton("todo");
    ASSERT_NE(all, nullptr);
    QTest::mouseClick(all, Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_FALSE(form->lFiltrar);
    EXPECT_EQ(cardText(form), "G1,8430003,3|A1,8410001,1");

    // An entry form has no filter.
    form->Close(true);
    TEntrada *entry = newForm("EN");
    QTest::keyClick(entry, Qt::Key_Escape);
    QTest::qWait(30);
    EXPECT_NE(menuButton("Enviar"), nullptr);
    EXPECT_EQ(menuButton("Mostrar"), nullptr);
}

TEST_F(CaptureForm, MainWindowOpensNewAndPendingDocuments)
{
    AsCompanyDatabase company(db.get());
    mainWindowForms().newDocument(nullptr, "EN");
    TEntrada *form = shownWindow<TEntrada>();
    ASSERT_NE(form, nullptr);
    const int64_t number = form->nDoc();
    scan(form, "8410001");
    form->Close(true);
    QTest::qWait(30);

    mainWindowForms().openPending(nullptr);
    QTest::qWait(30);
    auto *pending = shownWindow<TEntradas>();
    ASSERT_NE(pending, nullptr);
    ASSERT_EQ(pending->oLineas->aData.size(), 1u);
    pending->oLineas->setIndex(1);
    QTest::mouseClick(pending->oBtnOk, Qt::LeftButton);
    QTest::qWait(30);
    TEntrada *reopened = shownWindow<TEntrada>();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->nDoc(), number);
    EXPECT_EQ(reopened->cTipo(), "EN");
    EXPECT_EQ(cardText(reopened), "A1,8410001,1");
    // Scanning on continues the numbering of the reopened document.
    scan(reopened, "8430003");
    EXPECT_EQ(rowsText(*db, "SELECT NLinea,Articulo FROM Lineas WHERE Numero=" + std::to_string(number) +
                                " ORDER BY NLinea"),
              "1,A1|2,G1");
}

// A pending document whose type nothing told (a header the repair made again from its lines,
// with an empty type) is listed as such and asks for its type the first time it is opened: given
// up, nothing opens and the type stays to be chosen; chosen, the document keeps it and opens as
// a document of that type, and is never asked again.
TEST_F(CaptureForm, ADocumentWhoseTypeNothingToldIsChosenWhenFirstOpened)
{
    AsCompanyDatabase company(db.get());
    mainWindowForms().newDocument(nullptr, "IN");
    TEntrada *form = shownWindow<TEntrada>();
    ASSERT_NE(form, nullptr);
    const int64_t number = form->nDoc();
    scan(form, "8410001");
    form->Close(true);
    QTest::qWait(30);
    db->Execute("UPDATE Documentos SET Tipo='' WHERE Numero=?", {number});
    const std::string typeStored = "SELECT Tipo FROM Documentos WHERE Numero=" + std::to_string(number);

    // Opened from the list of pending documents; answers the choice with a tap (none: no choice
    // is expected) and tells the capture form opened, if any.
    const auto openPending = [&](TButtonEx *TTipoDocumento::*tap, std::string &asked) -> TEntrada * {
        mainWindowForms().openPending(nullptr);
        QTest::qWait(30);
        auto *pending = shownWindow<TEntradas>();
        EXPECT_NE(pending, nullptr);
        if (!pending)
            return nullptr;
        EXPECT_EQ(pending->oLineas->aData.size(), 1u);
        if (pending->oLineas->aData.size() != 1)
            return nullptr;
        EXPECT_EQ(pending->oLineas->aData[0].at(2).toString(), "Tipo por elegir");
        pending->oLineas->setIndex(1);
        if (tap)
            whenShown<TTipoDocumento>([&asked, tap](TTipoDocumento *choice) {
                asked = choice->oTexto->cCaption();
                QTest::mouseClick(choice->*tap, Qt::LeftButton);
            });
        QTest::mouseClick(pending->oBtnOk, Qt::LeftButton);
        QTest::qWait(30);
        return shownWindow<TEntrada>();
    };

    std::string asked;
    EXPECT_EQ(openPending(&TTipoDocumento::oBtnCancel, asked), nullptr);
    EXPECT_NE(asked.find("No se sabe de qué tipo es el documento "_ansi + std::to_string(number)), std::string::npos)
        << asked;
    EXPECT_EQ(rowsText(*db, typeStored), "");

    asked.clear();
    TEntrada *opened = openPending(&TTipoDocumento::oBtnLista, asked);
    EXPECT_FALSE(asked.empty());
    EXPECT_EQ(rowsText(*db, typeStored), "LR");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->nDoc(), number);
    EXPECT_EQ(opened->cTipo(), "LR");
    EXPECT_EQ(rowsText(*db, typeStored), "LR");
    EXPECT_EQ(opened->oHeader->cCaption().rfind("Lista de regalos: " + std::to_string(number), 0), 0u)
        << opened->oHeader->cCaption();
    EXPECT_TRUE(opened->oBtnEstado->isVisibleTo(opened));
    opened->Close(true);
    QTest::qWait(30);

    // Its type known, it opens without a question.
    mainWindowForms().openPending(nullptr);
    QTest::qWait(30);
    auto *pending = shownWindow<TEntradas>();
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->oLineas->aData.at(0).at(2).toString(), "Lista de regalos");
    pending->oLineas->setIndex(1);
    QTest::mouseClick(pending->oBtnOk, Qt::LeftButton);
    QTest::qWait(30);
    EXPECT_EQ(shownWindow<TTipoDocumento>(), nullptr);
    opened = shownWindow<TEntrada>();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->cTipo(), "LR");
}

TEST_F(CaptureForm, SearchKeyStateAndLineDetail)
{
    AsCompanyDatabase company(db.get());
    TEntrada *form = newForm("LR");

    // The search key: the chosen code is looked up like a scan; a cancelled search leaves
    // no line.
    whenShown<TInputArticulo>([](TInputArticulo *search) {
        search->oValue->setText("8430003");
        std::string ch;
        int key = Vk::Return;
        search->Keyboard1KeyClick(0, ch, key);
    });
    QTest::mouseClick(form->oTeclaBuscar, Qt::LeftButton);
    EXPECT_EQ(cardText(form), "G1,8430003,1");
    whenShown<TInputArticulo>([](TInputArticulo *search) {
        std::string ch;
        int key = Vk::Escape;
        search->Keyboard1KeyClick(0, ch, key);
    });
    QTest::mouseClick(form->oTeclaBuscar, Qt::LeftButton);
    EXPECT_EQ(cardText(form), "G1,8430003,1");
    EXPECT_EQ(form->oKeypad().nState, stIDLE);

    // The gift-list state of the current line, saved and shown in place of the stock.
    whenShown<TInputEstado>([](TInputEstado *states) { QTest::mouseClick(states->aButtons.at(1), Qt::LeftButton); });
    QTest::mouseClick(form->oBtnEstado, Qt::LeftButton);
    EXPECT_EQ(rowsText(*db, "SELECT Estado FROM Lineas WHERE Numero=" + std::to_string(form->nDoc())), "APARTADO");
    std::string shown;
    int text = 0, pane = 0;
    form->LineasCardPaint(form->oLineas, 4, shown, text, pane, 1);
    EXPECT_EQ(shown, "APA");

    // The detail shows the line's quantity in the box captioned "Stock", through the
    // company's named pictures.
    const Value savedPictures = SETPICTURES();
    SETPICTURES(List{Value(List{Value("stock"), Value("@E 99,999.999")}), Value(List{Value("precio"), Value("@E 9,999.99")})});
    QTest::mouseClick(form->oTeclaCant, Qt::LeftButton);
    personTypes(form, "4\r");
    form->LineasContextMenu(form->oLineas->cardRect(1).center());
    QTest::qWait(30);
    auto *detail = shownWindow<TDetalle>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->oCodigo->xValue().toString(), "G1");
    EXPECT_EQ(detail->oStock->xValue().number(), 4);
    // The figures go through the company's named pictures, never the names themselves.
    for (const XNoEdit *figure : {static_cast<const XNoEdit *>(detail->oStock), static_cast<const XNoEdit *>(detail->oPrecio)}) {
        EXPECT_EQ(figure->cPicture().find('='), std::string::npos) << figure->cPicture();
        EXPECT_EQ(figure->cText().find('='), std::string::npos) << figure->cText();
    }
    EXPECT_EQ(QString::fromStdString(detail->oStock->cText()).trimmed(), "4,000");
    SETPICTURES(savedPictures);
}

TEST(CaptureFormSounds, ResourceWavesArePlayedWithoutWaiting)
{
    initResources();
    for (const char *name : {KeypadWords::foundSound, KeypadWords::notFoundSound})
        EXPECT_TRUE(QFile::exists(QString(":/sounds/%1.wav").arg(name))) << name;
    setCaptureSounds(nullptr);
    QElapsedTimer clock;
    clock.start();
    captureSounds().Play(KeypadWords::foundSound);
    captureSounds().Play(KeypadWords::notFoundSound);
    captureSounds().Play(KeypadWords::foundSound);
    // Played by the sound effects of the toolkit, which never wait for the end of a sound;
    // a hang guard, ten times the normal time.
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST_F(CaptureForm, ALineNotSavedYetStandsOutUntilItIsSaved)
{
    QPointer<TEntrada> form = newForm("IN");
    scan(form, "8410001");
    const auto paintName = [&](std::string &shown, int &pane) {
        shown = form->oLineas->aData.at(0).at(4).text();
        int text = 0;
        pane = 0;
        form->LineasCardPaint(form->oLineas, 5, shown, text, pane, 1);
    };
    std::string saved;
    int savedPane = 0;
    paintName(saved, savedPane);
    EXPECT_EQ(saved.find("(sin guardar)"), std::string::npos);

    // As after a save that failed: the line has no number yet.
    form->oKeypad().aData.at(0).NLinea = 0;
    form->oKeypad().Tecla(KeypadWords::quantityKey);
    form->oKeypad().Tecla(KeypadWords::deleteKey);
    form->oKeypad().Tecla(KeypadWords::deleteKey);  // back to idle, the card drawn again
    std::string unsaved;
    int unsavedPane = 0;
    paintName(unsaved, unsavedPane);
    EXPECT_EQ(unsaved.rfind("(sin guardar) ", 0), 0u) << unsaved;
    EXPECT_NE(unsavedPane, savedPane);
    scan(form, "8440004");  // the next line, so the unsaved one is drawn as it stands
    form->oKeypad().aData.at(0).NLinea = 0;
    form->oKeypad().Tecla(KeypadWords::quantityKey);
    form->oKeypad().Tecla(KeypadWords::deleteKey);
    form->oKeypad().Tecla(KeypadWords::deleteKey);
    EXPECT_TRUE(form->grab().save(picturePath("capture-unsaved-line.png")));
    form->Close();
}

namespace {

// A scanner whose keys go wherever the keyboard is at the moment each is typed, stamped as
// the window system stamps them: 3 ms a key.
class WedgeScanner
{
public:
    explicit WedgeScanner(QWidget *fallback) : m_fallback(fallback) {}

    void key(int key, const QString &text)
    {
        QWidget *receiver = QApplication::focusWidget();
        if (!receiver)
            receiver = QApplication::activeWindow() ? QApplication::activeWindow() : m_fallback;
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier, text);
            event.setTimestamp(m_stamp);
            QApplication::sendEvent(receiver, &event);
        }
        m_stamp += 3;
    }
    void pause(int ms) { m_stamp += qulonglong(ms); }

private:
    QWidget *m_fallback;
    qulonglong m_stamp = 500000;
};

std::vector<std::string> listedCodes(const RefusalBox &box)
{
    std::vector<std::string> codes;
    for (const RefusalNoticeText::Row &row : box.told().rows)
        if (!row.cause)
            codes.push_back(row.text);
    return codes;
}

}  // namespace

// Codes refused while their message is still being shown (its show lets other events run)
// join that message: one box, with the true count and the last code.
TEST_F(CaptureForm, RefusalsWhileTheirMessageOpensJoinIt)
{
    const int before = refusedScanCount();
    QTimer::singleShot(0, [] { refuseScans({"8430003", "8440004"}); });
    refuseScans({"8410001"});
    QTest::qWait(50);
    int boxes = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        boxes += dynamic_cast<TMetroMsg *>(widget) && widget->isVisible() ? 1 : 0;
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(refusedScanCount() - before, 3);
    RefusalBox *notice = refusalBox();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->oTexto->cCaption().rfind("No se han anotado 3 códigos leídos:"_ansi, 0), 0u);
    EXPECT_EQ(listedCodes(*notice), (std::vector<std::string>{"8410001", "8430003", "8440004"}));
    EXPECT_EQ(std::count(sounds.played.begin(), sounds.played.end(), "NOTFOUND"), 3);
}

// Fifty fast scans, and two taps on the dimmed backdrop beside the capture form: one in the
// middle of a code, which leaves the form open, and one between two scans, which closes it.
// Every scan is either a line of the document or refused with the error sound and a message
// that counts it: none disappears.
TEST_F(CaptureForm, ATapBesideTheFormDuringFastScansLosesNoScan)
{
    AsCompanyDatabase company(db.get());
    QWidget mainWindow;
    mainWindow.setGeometry(0, 0, 1280, 800);
    mainWindow.show();
    mainWindow.activateWindow();
    mainWindowForms().newDocument(&mainWindow, "IN");
    QPointer<TEntrada> form = shownWindow<TEntrada>();
    ASSERT_TRUE(form);
    const std::string doc = std::to_string(form->nDoc());
    const int refusedBefore = refusedScanCount();
    sounds.played.clear();

    WedgeScanner scanner(&mainWindow);
    const char *codes[] = {"8410001", "8430003", "8440004"};
    bool openAfterTheTapMidCode = false;
    for (int i = 0; i < 50; ++i) {
        const QString code = codes[i % 3];
        for (int k = 0; k < code.size(); ++k) {
            if (i == 20 && k == 3 && form) {
                QTest::mouseClick(form->backdrop(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 700));
                QTest::qWait(20);
                openAfterTheTapMidCode = form && form->isVisible();
            }
            scanner.key(Qt::Key_0 + code[k].digitValue(), QString(code[k]));
        }
        scanner.key(Qt::Key_Return, "\r");
        if (i == 30 && form)
            QTest::mouseClick(form->backdrop(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 700));
        scanner.pause(30);
        QTest::qWait(5);
    }
    const auto savedScans = [&] {
        return int(db->QueryValue("SELECT total(Cantidad) FROM Lineas WHERE Numero=" + doc).number());
    };
    // Every scan is accounted for once the keys held back for the closed form are all read.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return savedScans() + refusedScanCount() - refusedBefore >= 50; }, hangGuardMs));
    QTest::qWait(3 * KeyRouting::scanGapMs);  // and nothing more comes after them
    EXPECT_TRUE(openAfterTheTapMidCode) << "a tap in the middle of a code leaves the form open";
    EXPECT_FALSE(form && form->isVisible()) << "a tap between scans closes the form";

    const int saved = savedScans();
    const int refused = refusedScanCount() - refusedBefore;
    EXPECT_EQ(saved, 31) << "the scans up to the tap between scans";
    EXPECT_EQ(saved + refused, 50);
    EXPECT_EQ(std::count(sounds.played.begin(), sounds.played.end(), "FOUND"), saved);
    EXPECT_EQ(std::count(sounds.played.begin(), sounds.played.end(), "NOTFOUND"), refused);
    // The box opens once the keyboard is still.
    EXPECT_TRUE(QTest::qWaitFor([] { return refusalBox() != nullptr; }, hangGuardMs));
    RefusalBox *notice = refusalBox();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->oTexto->cCaption().rfind("No se han anotado " + std::to_string(refused) + " códigos leídos"_ansi, 0),
              0u);
    const std::vector<std::string> listed = listedCodes(*notice);
    ASSERT_EQ(int(listed.size()), refused) << "every refused code named";
    EXPECT_EQ(listed.back(), codes[49 % 3]);
    notice->Close(true);
}

namespace {

// Keys as the window system sends them: in groups at given times from now (real and stamped
// alike), each group's keys a fixed gap apart by their stamps, each key to the window that
// holds the keyboard at that moment. '\r' is Enter, '\b' Backspace, '\x1b' Esc. A group that
// is meant for a box waits until a box is up (a busy machine may show it late), and the groups
// after it move by as much.
struct KeyGroup
{
    int atMs;
    QString keys;
    int gapMs = 30;
    bool onBox = false;
};

void sendGroup(const KeyGroup &group, qulonglong stamp, QWidget *fallback)
{
    for (QChar character : group.keys) {
        const int key = character == '\r'     ? int(Qt::Key_Return)
                        : character == '\b'   ? int(Qt::Key_Backspace)
                        : character == '\x1b' ? int(Qt::Key_Escape)
                        : character.isDigit() ? Qt::Key_0 + character.digitValue()
                                              : int(character.toUpper().unicode());
        const QString text = character == '\b' || character == '\x1b' ? QString() : QString(character);
        // A box on top holds the keyboard, as the window system would have it.
        QWidget *receiver = shownWindow<TMetroMsg>();
        if (!receiver)
            receiver = QApplication::activeModalWidget();
        if (!receiver)
            receiver = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        if (!receiver)
            receiver = fallback;
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier, text);
            event.setTimestamp(stamp);
            QApplication::sendEvent(receiver, &event);
        }
        stamp += qulonglong(group.gapMs);
    }
}

void typeInTime(const std::vector<KeyGroup> &groups, QWidget *fallback)
{
    static qulonglong base = 90000000;
    base += 100000;
    QElapsedTimer clock;
    clock.start();
    // Each group from a timer of its own, never from inside another key's handling (a box's
    // own loop may be running then).
    QObject context;  // a group not yet due when the wait gives up is never sent
    size_t sent = 0, done = 0;
    qint64 late = 0;  // how long the groups waited for their boxes
    std::function<void()> sendNext = [&] {
        const KeyGroup &group = groups[sent];
        if (group.onBox && !shownWindow<TMetroMsg>()) {
            late += 5;
            QTimer::singleShot(5, &context, sendNext);
            return;
        }
        // The next group is due even while this one's keys are inside a box's loop.
        const size_t now = sent++;
        if (sent < groups.size())
            QTimer::singleShot(int(std::max<qint64>(0, groups[sent].atMs + late - clock.elapsed())), &context, sendNext);
        sendGroup(group, base + qulonglong(groups[now].atMs + late), fallback);
        ++done;
    };
    if (!groups.empty())
        QTimer::singleShot(groups.front().atMs, &context, sendNext);
    EXPECT_TRUE(QTest::qWaitFor([&] { return done == groups.size(); }, hangGuardMs));
    EXPECT_TRUE(QTest::qWaitFor([] { return !ScanKeeper::instance().scanUnderWay(); }, hangGuardMs));
}

std::string linesOf(TDataSource &db, int64_t document)
{
    return rowsText(db, "SELECT CBarras,Cantidad,Precio FROM Lineas WHERE Numero=" + std::to_string(document) +
                            " ORDER BY NLinea");
}

}  // namespace

// A scan while "Cant." or the price is open never enters it: the scan waits whole and becomes
// its own line once the person's Enter closes the input, and the quantity or price is exactly
// the person's keys.
TEST_F(CaptureForm, AScanNeverEntersAQuantityOrAPriceBeingTyped)
{
    AsCompanyDatabase company(db.get());
    const struct
    {
        const char *what;
        const char *type;
        bool price;
        std::vector<KeyGroup> keys;
        const char *lines;
    } cases[] = {
        {"a scan after Cant.", "IN", false, {{0, "8430003\r", 30}, {600, "3"}, {900, "\r"}},
         "8410001,3,1.5|8430003,1,35.9"},
        {"a digit, a scan, a digit", "IN", false, {{0, "1"}, {300, "8430003\r", 30}, {900, "2"}, {1200, "\r"}},
         "8410001,12,1.5|8430003,1,35.9"},
        // Slower than any scan's run: typed as a person's digits, and refused by the form for its
        // length (the person's Enter answers the box that says so).
        {"a scanner at 60 ms a key while the quantity is typed", "EN", false,
         {{0, "2"}, {250, "8440004\r", 60}, {1100, "\r"}}, "8410001,1,1.5"},
        {"a scan while the price is typed", "LR", true, {{0, "5"}, {300, "8430003\r", 30}, {900, "\r"}},
         "8410001,1,5|8430003,1,35.9"},
        // Nothing typed, and the person leaves the keypad: the scan is a line before the side
        // menu opens, while the document is still in front.
        {"a scan after Cant., then Esc", "IN", false, {{0, "8430003\r", 30}, {600, "\x1b"}},
         "8410001,1,1.5|8430003,1,35.9"},
        {"a scan after the price label, then Esc", "LR", true, {{0, "8430003\r", 30}, {600, "\x1b"}},
         "8410001,1,1.5|8430003,1,35.9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        mainWindowForms().newDocument(nullptr, c.type);
        QPointer<TEntrada> form = shownWindow<TEntrada>();
        ASSERT_TRUE(form);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->takesKeys(); }, hangGuardMs));
        scan(form, "8410001");
        if (c.price)
            QTest::mouseClick(form->oPrecio, Qt::LeftButton);
        else
            QTest::mouseClick(form->oTeclaCant, Qt::LeftButton);
        typeInTime(c.keys, form);
        EXPECT_EQ(linesOf(*db, form->nDoc()), c.lines);
        EXPECT_EQ(form->oKeypad().nState, stIDLE);
        form->Close(true);
        QTest::qWait(30);
    }
}

// A stray key on the form's question is refused aloud by itself; the person's answer after it
// answers the question, and the code typed or scanned next is a line of its own.
TEST_F(CaptureForm, AStrayKeyOnAQuestionNeitherSwallowsTheAnswerNorJoinsACode)
{
    AsCompanyDatabase company(db.get());
    std::vector<QString> refused;
    ScanKeeper::instance().onRefused = [&](const std::vector<ScanKeeper::RefusedCode> &codes) {
        for (const ScanKeeper::RefusedCode &code : codes)
            refused.push_back(code.code);
    };
    const struct
    {
        const char *what;
        QString answer;
        bool deletes;
        KeyGroup next;
    } cases[] = {
        {"n, then a code by hand", "n", false, {900, "8440004\r", 150}},
        {"s, then a code by hand", "s", true, {900, "8440004\r", 150}},
        {"Esc, then a scan", "\x1b", false, {700, "8440004\r", 20}},
        {"Enter, then a scan", "\r", true, {900, "8440004\r", 20}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        refused.clear();
        mainWindowForms().newDocument(nullptr, "IN");
        QPointer<TEntrada> form = shownWindow<TEntrada>();
        ASSERT_TRUE(form);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->takesKeys(); }, hangGuardMs));
        scan(form, "8410001");
        typeInTime({{0, "\b"}, {300, "5", 30, true}, {600, c.answer}, c.next}, form);
        EXPECT_FALSE(shownWindow<TMetroMsg>()) << "the question was answered";
        EXPECT_EQ(linesOf(*db, form->nDoc()), c.deletes ? "8440004,1,3" : "8410001,1,1.5|8440004,1,3");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !refused.empty(); }, hangGuardMs));
        EXPECT_EQ(refused, std::vector<QString>{"5"});
        form->Close(true);
        QTest::qWait(30);
    }
    ScanKeeper::instance().onRefused = nullptr;
}

// The box that tells a refused key takes the keyboard: it opens only once the keyboard is
// still, never under the code the person types by hand right after answering the question.
TEST_F(CaptureForm, TheRefusalOfAStrayKeyWaitsUntilThePersonStopsTyping)
{
    AsCompanyDatabase company(db.get());
    mainWindowForms().newDocument(nullptr, "IN");
    QPointer<TEntrada> form = shownWindow<TEntrada>();
    ASSERT_TRUE(form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->takesKeys(); }, hangGuardMs));
    scan(form, "8410001");
    const int before = refusedScanCount();
    typeInTime({{0, "\b"}, {300, "5", 30, true}, {450, "n", 30, true}, {850, "8440004\r", 150}}, form);
    EXPECT_EQ(linesOf(*db, form->nDoc()), "8410001,1,1.5|8440004,1,3") << "the code typed by hand is a line";
    EXPECT_EQ(refusedScanCount() - before, 1);
    ASSERT_TRUE(QTest::qWaitFor([] { return refusalBox() != nullptr; }, hangGuardMs));
    EXPECT_EQ(listedCodes(*refusalBox()), std::vector<std::string>{"5"});
    refusalBox()->Close(true);
    form->Close(true);
    QTest::qWait(30);
}

// The box tells why a code was refused: a run at a scanner's pace whose Enter never came while
// "Cant." was open (the quantity keeps what it held), and a quantity too long to be one (a slow
// scanner's code typed into it), told by the form with the digits as typed.
TEST_F(CaptureForm, TheRefusalBoxTellsWhyTheKeysWereRefused)
{
    AsCompanyDatabase company(db.get());
    mainWindowForms().newDocument(nullptr, "IN");
    QPointer<TEntrada> form = shownWindow<TEntrada>();
    ASSERT_TRUE(form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->takesKeys(); }, hangGuardMs));
    scan(form, "8410001");
    QTest::mouseClick(form->oTeclaCant, Qt::LeftButton);
    typeInTime({{0, "7501031311309", 5}}, form);
    const RefusalNoticeText told = refusalNoticeText({{RefusalCause::CutCode, {}, {"7501031311309"}}});
    QTest::qWait(int(KeyRouting::scanGapMs + KeyRouting::stallMs) + ScanKeeper::stillMs + 300);
    EXPECT_FALSE(refusalBox()) << "no box over the open quantity: it would take the person's next key";
    typeInTime({{0, "\r"}}, form);  // the person confirms the quantity: the box may open now
    EXPECT_TRUE(QTest::qWaitFor([&] { return refusalBox() != nullptr; }, hangGuardMs));
    ASSERT_TRUE(refusalBox());
    EXPECT_EQ(refusalBox()->told().heading, told.heading);
    EXPECT_EQ(linesOf(*db, form->nDoc()), "8410001,1,1.5");
    refusalBox()->Close(true);
    form->Close(true);
    QTest::qWait(30);
}

// `n` 25-35 ms before a scan answers the question and the scan stays whole (the catalogue tells
// where the code begins); a person's key 10-19 ms before a scan on the form joins it, as the
// keypad reads keys there.
TEST_F(CaptureForm, APersonsKeyRightBeforeAScanAnswersAQuestionAndJoinsItOnTheForm)
{
    AsCompanyDatabase company(db.get());
    for (int gap : {25, 30, 35}) {
        SCOPED_TRACE(gap);
        mainWindowForms().newDocument(nullptr, "IN");
        QPointer<TEntrada> form = shownWindow<TEntrada>();
        ASSERT_TRUE(form);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->takesKeys(); }, hangGuardMs));
        scan(form, "8410001");
        typeInTime({{0, "\b"}, {400, "n", 30, true}, {400 + gap, "8430003\r", 30}}, form);
        EXPECT_FALSE(shownWindow<TMetroMsg>()) << "the question was answered";
        EXPECT_EQ(linesOf(*db, form->nDoc()), "8410001,1,1.5|8430003,1,35.9");
        form->Close(true);
        QTest::qWait(30);
    }
    for (int gap : {10, 15, 19}) {
        SCOPED_TRACE(gap);
        mainWindowForms().newDocument(nullptr, "IN");
        QPointer<TEntrada> form = shownWindow<TEntrada>();
        ASSERT_TRUE(form);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->takesKeys(); }, hangGuardMs));
        typeInTime({{0, "5"}, {gap, "8430003\r", 30}}, form);
        // On the form every key goes in as the keypad reads it: the person's key starts the
        // code, and the line shows it (a stated limit; the line can be deleted there).
        EXPECT_EQ(linesOf(*db, form->nDoc()), "58430003,1,0");
        EXPECT_EQ(form->oKeypad().nState, stIDLE);
        form->Close(true);
        QTest::qWait(30);
    }
}

namespace {

// The codes the keeper refuses while it lives, each with whether it was refused as a repeat.
struct RefusalsSeen
{
    RefusalsSeen()
    {
        ScanKeeper::instance().onRefused = [this](const std::vector<ScanKeeper::RefusedCode> &codes) {
            for (const ScanKeeper::RefusedCode &code : codes)
                refused.push_back(code.code);
        };
        ScanKeeper::instance().onRefusedAsRepeat = [this](const std::vector<QString> &codes) {
            repeats.insert(repeats.end(), codes.begin(), codes.end());
        };
    }
    ~RefusalsSeen()
    {
        ScanKeeper::instance().onRefused = nullptr;
        ScanKeeper::instance().onRefusedAsRepeat = nullptr;
    }
    std::vector<QString> refused;
    std::vector<QString> repeats;
};

std::string shownQuantity(TEntrada *form, int row)
{
    std::string shown;
    int text = 0, pane = 0;
    form->LineasCardPaint(form->oLineas, 3, shown, text, pane, row);
    return shown;
}

}  // namespace

// The keyboard's "," and "." typed in a quantity or a price are its decimal comma, as the
// keypad's "," key.
TEST_F(CaptureForm, TheKeyboardsCommaAndPointAreTheDecimalCommaOfAQuantityOrAPrice)
{
    AsCompanyDatabase company(db.get());
    const struct
    {
        const char *type;
        bool price;
        QString keys;
        const char *line;
    } cases[] = {
        {"IN", false, "1,5\r", "8410001,1.5,1.5"}, {"IN", false, "2.5\r", "8410001,2.5,1.5"},
        {"LR", true, "2,1\r", "8410001,1,2.1"},    {"LR", true, "3.25\r", "8410001,1,3.25"},
        {"EN", true, "12,\r", "8410001,1,12"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys.toStdString());
        mainWindowForms().newDocument(nullptr, c.type);
        QPointer<TEntrada> form = shownWindow<TEntrada>();
        ASSERT_TRUE(form);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->takesKeys(); }, hangGuardMs));
        scan(form, "8410001");
        QTest::mouseClick(c.price ? static_cast<QWidget *>(form->oPrecio) : form->oTeclaCant, Qt::LeftButton);
        personTypes(form, c.keys);
        EXPECT_EQ(linesOf(*db, form->nDoc()), c.line);
        form->Close(true);
        QTest::qWait(30);
    }
}

// The person leaves the keypad for the side menu with an input not confirmed: it is dropped
// aloud, and the screen shows what is stored, which is what "Enviar" would send.
TEST_F(CaptureForm, AnInputLeftUnconfirmedForTheSideMenuIsShownDropped)
{
    AsCompanyDatabase company(db.get());
    const struct
    {
        const char *what;
        const char *type;
        std::function<void(TEntrada *)> open;
        std::vector<KeyGroup> keys;
        const char *lines;
        const char *quantity;  // the first line's, as its card shows it
        const char *price;     // the price label
    } cases[] = {
        {"Cant., 5, a scan, Esc", "IN", [](TEntrada *form) { QTest::mouseClick(form->oTeclaCant, Qt::LeftButton); },
         {{0, "5"}, {300, "8430003\r", 30}, {900, "\x1b"}}, "8410001,1,1.5|8430003,1,35.9", "1", "35,90"},
        {"Cant., 7, Esc", "EN", [](TEntrada *form) { QTest::mouseClick(form->oTeclaCant, Qt::LeftButton); },
         {{0, "7"}, {400, "\x1b"}}, "8410001,1,1.5", "1", "1,50"},
        {"the price, 9, Esc", "LR", [](TEntrada *form) { QTest::mouseClick(form->oPrecio, Qt::LeftButton); },
         {{0, "9"}, {400, "\x1b"}}, "8410001,1,1.5", "1", "1,50"},
        {"a code typed by hand, Esc", "IN", [](TEntrada *) {}, {{0, "12", 200}, {700, "\x1b"}}, "8410001,1,1.5", "1",
         "1,50"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        mainWindowForms().newDocument(nullptr, c.type);
        QPointer<TEntrada> form = shownWindow<TEntrada>();
        ASSERT_TRUE(form);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->takesKeys(); }, hangGuardMs));
        scan(form, "8410001");
        c.open(form);
        sounds.played.clear();
        typeInTime(c.keys, form);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->oSideMenu && form->oSideMenu->isVisible(); }, hangGuardMs));
        EXPECT_EQ(form->oKeypad().nState, stIDLE);
        EXPECT_EQ(linesOf(*db, form->nDoc()), c.lines);
        EXPECT_EQ(int(form->oLineas->aData.size()), int(form->oKeypad().aData.size()));
        EXPECT_EQ(shownQuantity(form, 1), c.quantity);
        EXPECT_EQ(form->oPrecio->cCaption(), c.price);
        EXPECT_NE(std::find(sounds.played.begin(), sounds.played.end(), KeypadWords::notFoundSound),
                  sounds.played.end())
            << "the dropped keys were not sounded";
        form->oSideMenu->Close(true);
        form->Close(true);
        QTest::qWait(30);
    }
}

// A key the side menu does not answer is refused aloud, never dropped unheard; Esc still
// closes it.
TEST_F(CaptureForm, KeysTheSideMenuDoesNotAnswerAreRefusedAloud)
{
    AsCompanyDatabase company(db.get());
    RefusalsSeen seen;
    TEntrada *form = newForm("IN");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->takesKeys(); }, hangGuardMs));
    personTypes(form, "\x1b");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->oSideMenu && form->oSideMenu->isVisible(); }, hangGuardMs));
    personTypes(form->oSideMenu, "7");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !seen.refused.empty(); }, hangGuardMs));
    EXPECT_EQ(seen.refused, std::vector<QString>{"7"});
    EXPECT_TRUE(form->oSideMenu && form->oSideMenu->isVisible());
    EXPECT_EQ(form->oKeypad().aData.size(), 0u);
}

// A scan that waits behind an open input is shown on the form at once; the same code read
// again while it waits is refused aloud, so a person who reads it again because nothing seemed
// to happen never doubles the count.
TEST_F(CaptureForm, AScanWaitingBehindAnInputIsShownAtOnceAndNeverDoubledByAReading)
{
    AsCompanyDatabase company(db.get());
    const struct
    {
        const char *what;
        const char *type;
        bool price;
        QString close;  // what the person does at the end
        const char *lines;
    } cases[] = {
        {"behind Cant., then Esc", "IN", false, "\x1b", "8410001,1,1.5|8430003,1,35.9"},
        {"behind Cant., then 4 and Enter", "IN", false, "4\r", "8410001,4,1.5|8430003,1,35.9"},
        {"behind the price, then Enter", "LR", true, "\r", "8410001,1,1.5|8430003,1,35.9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RefusalsSeen seen;
        mainWindowForms().newDocument(nullptr, c.type);
        QPointer<TEntrada> form = shownWindow<TEntrada>();
        ASSERT_TRUE(form);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->takesKeys(); }, hangGuardMs));
        scan(form, "8410001");
        QTest::mouseClick(c.price ? static_cast<QWidget *>(form->oPrecio) : form->oTeclaCant, Qt::LeftButton);
        EXPECT_FALSE(form->oEspera->isVisible());
        // Scans as the window system sends them; each waits, so the keeper is never idle here.
        static qulonglong stamp = 70000000;
        const auto scanNow = [&](const char *code) {
            stamp += 100000;
            sendGroup({0, code, 20}, stamp, form);
        };
        scanNow("8430003\r");
        EXPECT_TRUE(form->oEspera->isVisible()) << "the waiting scan is shown at once";
        EXPECT_EQ(form->oEspera->cCaption(), waitingScansText({"8430003"}));
        scanNow("8430003\r");
        scanNow("8440004\r");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !seen.repeats.empty(); }, hangGuardMs));
        EXPECT_EQ(seen.repeats, std::vector<QString>{"8430003"}) << "the reading again is refused aloud";
        EXPECT_EQ(form->oEspera->cCaption(), waitingScansText({"8430003", "8440004"}));
        EXPECT_EQ(linesOf(*db, form->nDoc()), "8410001,1,1.5");
        typeInTime({{0, c.close, 200}}, form);
        EXPECT_EQ(linesOf(*db, form->nDoc()), std::string(c.lines) + "|8440004,1,3");
        EXPECT_FALSE(form->oEspera->isVisible());
        EXPECT_TRUE(seen.refused.empty());
        if (form->oSideMenu)
            form->oSideMenu->Close(true);
        form->Close(true);
        QTest::qWait(30);
    }
}

// A code read in the article search never runs into its text: it is refused aloud, by name;
// the keyboard's Enter takes what the person typed there and its Esc gives up.
TEST_F(CaptureForm, AScanInTheArticleSearchIsRefusedAloudAndItsEnterAndEscWork)
{
    AsCompanyDatabase company(db.get());
    TEntrada *form = newForm("IN");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->takesKeys(); }, hangGuardMs));
    const struct
    {
        const char *what;
        QString typed;  // by the person after the scan, ending in Enter or Esc
        const char *lines;
    } cases[] = {
        {"a scan, then a code typed and Enter", "8440004\r", "8440004,1,3"},
        {"a scan, then Esc", "\x1b", "8440004,1,3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int before = refusedScanCount();
        QString textAfterTheScan;
        bool closed = false;
        whenShown<TInputArticulo>([&](TInputArticulo *search) {
            QPointer<TInputArticulo> alive(search);
            search->oValue->clear();
            scan(search->oValue, "8430003");
            EXPECT_TRUE(QTest::qWaitFor([] { return !ScanKeeper::instance().scanUnderWay(); }, hangGuardMs));
            textAfterTheScan = search->oValue->text();
            personTypes(search->oValue, c.typed);
            closed = !alive || !alive->isVisible();
            if (alive && alive->isVisible()) {
                std::string character;
                int key = Vk::Escape;
                alive->Keyboard1KeyClick(0, character, key);
            }
        });
        QTest::mouseClick(form->oTeclaBuscar, Qt::LeftButton);
        EXPECT_TRUE(closed) << "the keyboard's key closed the search";
        EXPECT_EQ(textAfterTheScan, "");
        EXPECT_TRUE(QTest::qWaitFor([&] { return refusedScanCount() > before; }, hangGuardMs));
        ASSERT_TRUE(QTest::qWaitFor([] { return refusalBox() != nullptr; }, hangGuardMs));
        EXPECT_EQ(listedCodes(*refusalBox()), std::vector<std::string>{"8430003"});
        EXPECT_NE(refusalBox()->told().heading.find("búsqueda de artículos"_ansi), std::string::npos)
            << refusalBox()->told().heading;
        refusalBox()->Close(true);
        QTest::qWait(30);
        EXPECT_EQ(linesOf(*db, form->nDoc()), c.lines);
        EXPECT_EQ(form->oKeypad().nState, stIDLE);
    }
}

// What the form shows of the scans that wait: the sentence of their count and the newest code.
TEST(CaptureFormWords, WaitingScansAreToldInTheSentenceOfTheirCount)
{
    const struct
    {
        std::vector<std::string> codes;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{"8430003"}, "Código leído en espera; se anotará al confirmar: 8430003"_ansi},
        {{"8430003", "8440004"}, "2 códigos leídos en espera; se anotarán al confirmar. El último: 8440004"_ansi},
        {{"1", "2", "3"}, "3 códigos leídos en espera; se anotarán al confirmar. El último: 3"_ansi},
    };
    for (const auto &c : cases)
        EXPECT_EQ(waitingScansText(c.codes), c.text) << c.codes.size();
}
