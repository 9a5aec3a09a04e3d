// The box about refused scans on the offscreen platform: it names every code with its true
// cause, grows while it is up, outlives the waits, busy boxes and lists that open and close
// over it and stays above them; and a wait on the server shows one box for its whole length.
#include "common/AnsiLiteral.h"
#include "kit/Application.h"
#include "kit/TButtonEx.h"
#include "kit/TLabel.h"
#include "scanner/CatalogueWaitBox.h"
#include "scanner/NetworkWaitBox.h"
#include "scanner/keys/RefusalBox.h"
#include "scanner/keys/RefusalContext.h"
#include "scanner/keys/RefusedScans.h"
#include "scanner/WaveSounds.h"
#include "serverlink/NetworkWait.h"
#include "tests/support/HangGuard.h"
#include "touch/MetroMsgProcedures.h"
#include "touch/Monitor.h"
#include "touch/TMetroForm.h"
#include "touch/TouchStack.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

struct SilentSounds : CaptureSounds
{
    void Play(const std::string &) override {}
};

class Plain : public TMetroForm
{
public:
    explicit Plain(QWidget *parent, int width = 400) : TMetroForm(parent)
    {
        nClientWidth = width;
        nClientHeight = 300;
        Create();
    }
};

class RefusalBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setCaptureSounds(&sounds);
        RefusalContext::reset();
        main = new Plain(nullptr, 800);
        Application().setMainForm(main);
        main->Show();
    }
    void TearDown() override
    {
        if (RefusalBox *box = refusalBox())
            box->Close(true, false);
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *form = dynamic_cast<TMetroForm *>(window); form && form != main && form->isVisible())
                form->Close(true, false);
        Application().setMainForm(nullptr);
        delete main.data();
        QTest::qWait(1);
        RefusalContext::reset();
        setCaptureSounds(nullptr);
    }

    // The box of codes just refused: it opens once the keyboard is still (the key that
    // answered the box before counts).
    static RefusalBox *shownBox()
    {
        return QTest::qWaitFor([] { return refusalBox() != nullptr; }, hangGuardMs) ? refusalBox() : nullptr;
    }

    static std::vector<std::string> listed(const RefusalBox &box)
    {
        std::vector<std::string> codes;
        for (const RefusalNoticeText::Row &row : box.told().rows)
            if (!row.cause)
                codes.push_back(row.text);
        return codes;
    }

    SilentSounds sounds;
    QPointer<Plain> main;
};

// What the program shows over the box, as "Actualizar datos", "Abrir documento anterior", a
// send or a question open them: each opens before or after the codes are refused, and closes.
struct Cover
{
    const char *name;
    std::function<QPointer<TMetroForm>()> open;
};

std::vector<Cover> covers(QWidget *main)
{
    return {
        {"the wait for the server", [] { return QPointer<TMetroForm>(METROMSGNOWAIT("Esperando...")); }},
        {"the catalogue's wait box",
         [] {
             auto *hold = new WaitBoxHold("Descargando...");
             QPointer<TMetroForm> box = hold->box();
             QObject::connect(box, &QObject::destroyed, [hold] { delete hold; });
             return box;
         }},
        {"the busy box", [] { return QPointer<TMetroForm>(METROMSGBUSY()); }},
        {"a list", [main] {
             QPointer<TMetroForm> list = new Plain(main, 600);
             list->Show();
             return list;
         }},
    };
}

}  // namespace

TEST_F(RefusalBoxTest, TheBoxStaysAboveWhatOpensAndClosesOverItUntilAnswered)
{
    for (const bool openedFirst : {true, false}) {
        for (const Cover &cover : covers(main)) {
            const std::string name = std::string(cover.name) + (openedFirst ? ", opened first" : ", opened after");
            QPointer<TMetroForm> covering;
            if (openedFirst)
                covering = cover.open();  // the active window when the codes are refused
            refuseScans({"8410000000016", "8410000000023"});
            QPointer<RefusalBox> box = shownBox();
            ASSERT_TRUE(box) << name;
            if (!openedFirst)
                covering = cover.open();
            ASSERT_TRUE(covering) << name;
            EXPECT_EQ(TouchStack::top(), box.data()) << name << ": on top while the other is up";
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == box.data(); }, hangGuardMs))
                << name << ": it has the keyboard";
            if (covering->isVisible())
                covering->Close(true, false);
            METROMSGBUSY(true);
            QTest::qWait(20);  // the closed box is deleted meanwhile
            ASSERT_TRUE(box) << name << ": gone with the box that closed";
            EXPECT_TRUE(box->isVisible()) << name;
            EXPECT_EQ(TouchStack::top(), box.data()) << name;
            EXPECT_EQ(listed(*box), (std::vector<std::string>{"8410000000016", "8410000000023"})) << name;
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !box || !box->isVisible(); }, hangGuardMs)) << name;
            EXPECT_FALSE(refusalBox()) << name;
        }
    }
}

// A box the program opens while the refusal box is up (the end of an update, a send's outcome)
// is the program's, not the refusal box's: it is still there once the refusal is answered.
TEST_F(RefusalBoxTest, ABoxOpenedUnderItOutlivesItsAnswer)
{
    refuseScans({"8410000000016"});
    QPointer<RefusalBox> refusal = shownBox();
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == refusal.data(); }, hangGuardMs));
    QPointer<TMetroMsg> told = METROMSGINFO("Catálogo actualizado con el servidor."_ansi, "Aceptar", false);
    QTest::qWait(20);
    EXPECT_EQ(TouchStack::top(), refusal.data());
    EXPECT_EQ(QApplication::activeWindow(), refusal.data()) << "the box under it took the keyboard";
    QTest::keyClick(refusal, Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_FALSE(refusalBox());
    ASSERT_TRUE(told) << "gone with the refusal box";
    EXPECT_TRUE(told->isVisible());
    EXPECT_EQ(TouchStack::top(), told.data());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == told.data(); }, hangGuardMs))
        << "the keyboard goes to it once the refusal is answered";
    told->Close(true, false);
}

// Every code is named, whole, in a list that grows while the box is up and scrolls once it
// holds more than the monitor leaves room for.
TEST_F(RefusalBoxTest, TheListNamesEveryCodeAndGrowsWhileUp)
{
    refuseScans({"8410000000016", "8410000000023", "8410000000030"});
    RefusalBox *box = shownBox();
    ASSERT_TRUE(box);
    const int firstHeight = box->height();
    refuseScans({"8410000000047", "8410000000054"});
    ASSERT_EQ(refusalBox(), box) << "one box, grown";
    EXPECT_EQ(listed(*box), (std::vector<std::string>{"8410000000016", "8410000000023", "8410000000030",
                                                      "8410000000047", "8410000000054"}));
    EXPECT_EQ(box->oCodigos->count(), 5);
    EXPECT_EQ(box->oTexto->cCaption().rfind("No se han anotado 5 códigos leídos: no había ningún documento"_ansi, 0),
              0u)
        << box->oTexto->cCaption();
    EXPECT_GT(box->height(), firstHeight);

    std::vector<QString> many;
    for (int i = 0; i < 60; ++i)
        many.push_back(QString::number(8410000001000LL + i));
    refuseScans(many);
    EXPECT_EQ(box->oCodigos->count(), 65);
    EXPECT_LE(box->height(), monitorClientRect(box).height()) << "the box fits the monitor";
    EXPECT_GT(box->oCodigos->verticalScrollBar()->maximum(), 0) << "the list scrolls";
    EXPECT_EQ(box->oCodigos->verticalScrollBar()->value(), box->oCodigos->verticalScrollBar()->maximum())
        << "the newest code in view";
    EXPECT_TRUE(box->geometry().intersects(monitorClientRect(box)));
}

// A code of 10 KB (a damaged label, or codes read as one) is cut with a mark and wraps inside
// the box: no row is wider than the list, and the box fits the monitor.
TEST_F(RefusalBoxTest, AVeryLongCodeIsCutWithAMarkInsideTheBox)
{
    refuseScans({QString(10240, QChar('7')), "8410000000016"});
    RefusalBox *box = shownBox();
    ASSERT_TRUE(box);
    ASSERT_EQ(box->oCodigos->count(), 2);
    const QString shown = box->oCodigos->item(0)->text();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.right(20).toStdString();
    EXPECT_LT(shown.size(), 200);
    const QFontMetrics metrics(box->oCodigos->font());
    const int room = box->oCodigos->viewport()->width();
    for (int i = 0; i < box->oCodigos->count(); ++i) {
        const QString text = box->oCodigos->item(i)->text();
        EXPECT_LE(metrics.boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, text).width(), room)
            << text.left(40).toStdString();
    }
    EXPECT_EQ(box->oCodigos->item(1)->text(), "8410000000016");
    EXPECT_LE(box->height(), monitorClientRect(box).height()) << "the box fits the monitor";
}

namespace {

struct ContextCase
{
    const char *name;
    std::function<void()> state;
    RefusalCause scan;  // a whole code refused then
    RefusalCause key;   // a single key refused then
    // Keys that may be a person's and a scanner's: told so where a capture form would take a
    // scan; elsewhere no reading of them would have made a line.
    RefusalCause uncertain;
};

}  // namespace

// The cause told comes from what the program was doing when the codes were refused; for a key
// of no use, from why it was refused, in any state.
TEST_F(RefusalBoxTest, TheCauseIsWhatTheProgramWasDoing)
{
    const RefusedDocument document{12, "IN"};
    const std::vector<ContextCase> cases = {
        {"no document", [] {}, RefusalCause::NoDocument, RefusalCause::StrayKey, RefusalCause::NoDocument},
        {"a document open", [&] { RefusalContext::documentOpened(document); }, RefusalCause::CutCode,
         RefusalCause::StrayKey, RefusalCause::CutCode},
        {"a send under way",
         [&] {
             RefusalContext::documentOpened(document);
             RefusalContext::sendStarted();
         },
         RefusalCause::BeingSent, RefusalCause::StrayKey, RefusalCause::BeingSent},
        {"a failed send",
         [&] {
             RefusalContext::documentOpened(document);
             RefusalContext::sendStarted();
             RefusalContext::sendEnded(document, false);
             RefusalContext::documentClosed();
         },
         RefusalCause::SendFailed, RefusalCause::StrayKey, RefusalCause::SendFailed},
        {"a send that went",
         [&] {
             RefusalContext::documentOpened(document);
             RefusalContext::sendStarted();
             RefusalContext::sendEnded(document, true);
             RefusalContext::documentClosed();
         },
         RefusalCause::Sent, RefusalCause::StrayKey, RefusalCause::Sent},
        {"a send cut short by an error",
         [&] {
             RefusalContext::documentOpened(document);
             RefusalContext::sendStarted();
             RefusalContext::documentClosed();
         },
         RefusalCause::SendFailed, RefusalCause::StrayKey, RefusalCause::SendFailed},
        {"the form closed", [&] {
             RefusalContext::documentOpened(document);
             RefusalContext::documentClosed();
         },
         RefusalCause::Closed, RefusalCause::StrayKey, RefusalCause::Closed},
        {"the document deleted", [&] {
             RefusalContext::documentOpened(document);
             RefusalContext::documentClosed(true);
         },
         RefusalCause::Deleted, RefusalCause::StrayKey, RefusalCause::Deleted},
    };
    for (const ContextCase &test : cases) {
        RefusalContext::reset();
        test.state();
        EXPECT_EQ(RefusalContext::causeNow("8410000000016"), test.scan) << test.name;
        EXPECT_EQ(RefusalContext::causeNow("5"), test.key) << test.name;
        using KeyRouting::Why;
        EXPECT_EQ(RefusalContext::causeNow(Why::NoForm), test.scan) << test.name;
        EXPECT_EQ(RefusalContext::causeNow(Why::Cut), test.scan) << test.name;
        EXPECT_EQ(RefusalContext::causeNow(Why::Unused), RefusalCause::StrayKey) << test.name;
    }
    // While the form still shows what became of its send, scans are about that document however
    // long the person takes to read it.
    RefusalContext::reset();
    RefusalContext::documentOpened(document);
    RefusalContext::sendStarted();
    RefusalContext::sendEnded(document, false);
    QTest::qWait(300);
    EXPECT_EQ(RefusalContext::causeNow("8410000000016"), RefusalCause::SendFailed);
    // A document that has gone is the cause only until nothing from its time is under way.
    RefusalContext::reset();
    RefusalContext::documentOpened(document);
    RefusalContext::documentClosed();
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return RefusalContext::causeNow("8410000000016") == RefusalCause::NoDocument; }, hangGuardMs));
}

// Codes refused while the document leaves are told by what became of it, on the box that is
// up: a failed send leaves it pending, never "no document open".
TEST_F(RefusalBoxTest, CodesRefusedDuringASendAreToldByItsOutcome)
{
    for (const bool sent : {false, true}) {
        RefusalContext::reset();
        RefusalContext::documentOpened({12, "IN"});
        RefusalContext::sendStarted();
        refuseScans({"8410000000016", "8410000000023"});
        RefusalBox *box = shownBox();
        ASSERT_TRUE(box);
        EXPECT_NE(box->oTexto->cCaption().find("se estaba enviando. Cuando termine el envío"_ansi), std::string::npos)
            << box->oTexto->cCaption();
        RefusalContext::sendEnded({13, "IN"}, sent);  // sent under the next number free
        RefusalContext::documentClosed();
        refuseScans({"8410000000030"});
        ASSERT_EQ(refusalBox(), box);
        const std::string told = box->oTexto->cCaption();
        EXPECT_EQ(told.find("ningún documento"_ansi), std::string::npos) << told;
        EXPECT_NE(told.find(sent ? "el inventario 13 se estaba enviando y ya se ha enviado"_ansi
                                 : "el inventario 13 se estaba enviando, no se ha podido enviar y sigue pendiente"_ansi),
                  std::string::npos)
            << told;
        EXPECT_EQ(listed(*box), (std::vector<std::string>{"8410000000016", "8410000000023", "8410000000030"}));
        box->Close(true, false);
        QTest::qWait(1);
    }
}

namespace {

// Counts the touch boxes shown and hidden.
class BoxShows : public QObject
{
public:
    BoxShows() { qApp->installEventFilter(this); }
    ~BoxShows() override { qApp->removeEventFilter(this); }
    int shown = 0;
    int hidden = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (dynamic_cast<TMetroMsg *>(watched) && static_cast<QWidget *>(watched)->isWindow()) {
            if (event->type() == QEvent::Show)
                ++shown;
            else if (event->type() == QEvent::Hide)
                ++hidden;
        }
        return false;
    }
};

// A request that the server answers well after the wait box would show.
bool slowRequest()
{
    bool answered = false;
    QTimer::singleShot(networkWaitDelayMs + 300, [&answered] { answered = true; });
    return waitOnNetwork([&answered] { return answered; }, "servidor.tienda.test");
}

}  // namespace

// Several requests, and the catalogue download between them, are one wait for the person: one
// box shows for the whole of it, closed only at its end, never closed and opened again.
TEST_F(RefusalBoxTest, AWaitShowsOneBoxForItsWholeLength)
{
    installNetworkWaitBox();
    {
        BoxShows boxes;
        {
            const NetworkWaitSpan wait;
            EXPECT_TRUE(slowRequest());
            EXPECT_TRUE(slowRequest());
            {
                CatalogueWaitBox download("Descargando el catálogo...");
                EXPECT_TRUE(slowRequest());
                EXPECT_TRUE(download.IsOpen());
            }
            EXPECT_TRUE(slowRequest());
            EXPECT_EQ(boxes.shown, 1);
            EXPECT_EQ(boxes.hidden, 0);
        }
        EXPECT_EQ(boxes.hidden, 1) << "the box goes with the wait";
    }
    {
        // Without a span each request is a wait of its own.
        BoxShows boxes;
        EXPECT_TRUE(slowRequest());
        EXPECT_TRUE(slowRequest());
        EXPECT_EQ(boxes.shown, 2);
    }
    setNetworkWaitFactory({});
}

// A send's outcome is told in the box about refused scans: alone, when no code was refused; at
// the head of the box already up, which it joins, when some were. Either way the call returns
// once the one box has been answered.
TEST_F(RefusalBoxTest, ASendsOutcomeIsToldInOneBoxWithTheCodesRefusedMeanwhile)
{
    const std::string outcome = "Documento enviado al servidor.\nInventario 12, 3 líneas."_ansi;
    for (const bool boxUpBefore : {false, true}) {
        SCOPED_TRACE(boxUpBefore ? "a box up before" : "no code refused");
        RefusalContext::reset();
        RefusalContext::documentOpened({12, "IN"});
        RefusalContext::sendStarted();
        const RefusalBox *before = nullptr;  // compared only: it is deleted once answered
        if (boxUpBefore) {
            refuseScans({"8410000000016", "8410000000023"});
            before = shownBox();
            ASSERT_TRUE(before);
        }
        RefusalContext::sendEnded({12, "IN"}, true);
        std::string heading;
        std::vector<std::string> codes;
        bool listShown = false;
        const RefusalBox *seen = nullptr;
        QTimer reader;
        QObject::connect(&reader, &QTimer::timeout, [&] {
            RefusalBox *box = refusalBox();
            if (seen || !box || !box->isVisible())
                return;
            seen = box;
            heading = box->oTexto->cCaption();
            codes = listed(*box);
            listShown = box->oCodigos->isVisible();
            QTest::keyClick(box, Qt::Key_Return);
        });
        reader.start(10);
        tellSendOutcome(outcome);
        reader.stop();
        ASSERT_TRUE(seen) << "no box";
        EXPECT_FALSE(refusalBox()) << "returned before the box was answered";
        if (boxUpBefore) {
            EXPECT_EQ(seen, before) << "one box, not a second";
            EXPECT_EQ(heading, outcome + "\n\nNo se han anotado 2 códigos leídos: el inventario 12 se estaba enviando y "
                                         "ya se ha enviado. Léalos de nuevo en el próximo documento que abra."_ansi);
            EXPECT_EQ(codes, (std::vector<std::string>{"8410000000016", "8410000000023"}));
            EXPECT_TRUE(listShown);
        } else {
            EXPECT_EQ(heading, outcome);
            EXPECT_TRUE(codes.empty());
            EXPECT_FALSE(listShown) << "an empty list under the outcome";
        }
        RefusalContext::documentClosed();
    }
    // The next refusal is a box of its own, without the outcome.
    refuseScans({"8410000000030"});
    RefusalBox *next = shownBox();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->oTexto->cCaption().find("Documento enviado"), std::string::npos) << next->oTexto->cCaption();
}
