/*
 * Checks the message box procedures end to end. Each waiting test first queues an action with
 * whenBoxIsUp and then calls a procedure that blocks; the action runs inside that procedure's wait
 * once the box shows, and it answers by key, click or button. The procedure's return value then
 * shows which answer was taken. METROMSGNOWAIT, METROMSGBUSY and METROMSGINFO with false as third
 * argument return the box at once, so those tests drive and close the box themselves.
 */
#include "TouchFixture.h"
#include "TouchTestSupport.h"
#include "common/AnsiLiteral.h"
#include "touch/MetroMsgProcedures.h"
#include "tests/support/WhenShown.h"

#include "common/CallByName.h"
#include "kit/TButtonEx.h"
#include "kit/TLabel.h"

#include <QTimer>

namespace {

// Runs the action on the box that a waiting procedure shows, once it is up.
void whenBoxIsUp(std::function<void(TMetroMsg *)> action)
{
    // The action has to be queued before the procedure is called, since the procedure does not
    // return until the box is answered.
    whenShown<TMetroMsg>(std::move(action));
}

} // namespace

TEST_F(TouchFormTest, YesNoAnswersByKey)
{
    // Return and S answer yes, and N and Escape answer no; the letters match the initials of the
    // Sí and No captions checked below.
    struct Case { Qt::Key key; bool yes; } cases[] = {
        {Qt::Key_Return, true}, {Qt::Key_S, true}, {Qt::Key_N, false}, {Qt::Key_Escape, false},
    };
    for (const Case &c : cases) {
        // The lambda captures c by reference, which works because it runs during the call on the
        // next line while c is still the current case.
        whenBoxIsUp([&](TMetroMsg *box) { QTest::keyClick(box, c.key); });
        EXPECT_EQ(METROMSGYESNO("¿Desea borrar este documento?"_ansi), c.yes) << c.key;
        // Each answer must close its box, so the next case starts with none open.
        EXPECT_TRUE(openWindows<TMetroMsg>().isEmpty());
    }
}

TEST_F(TouchFormTest, YesNoBoxLooksRightAndIgnoresClicksBeside)
{
    // Starts true, so a false after the call can only come from the cancel click.
    bool answer = true;
    whenBoxIsUp([&](TMetroMsg *box) {
        EXPECT_EQ(box->oBtnOk->cCaption(), "Sí"_ansi);
        EXPECT_EQ(box->oBtnCancel->cCaption(), "No");
        EXPECT_EQ(box->oBtnOk->cShortcut(), "Enter");
        EXPECT_EQ(box->oBtnCancel->cShortcut(), "Esc");
        // 720 x 188 is the box size on the default monitor; BoxIsNarrowedOnANarrowScreen checks
        // the width shrinking on a narrow one.
        EXPECT_EQ(box->size(), QSize(720, 188));
        savePicture(box, "msg-yesno");
        // The point (3, 3) of the backdrop lies outside the box, and the box must stay up, unlike
        // a plain touch form, which closes on a backdrop click.
        QTest::mouseClick(box->backdrop(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        EXPECT_TRUE(box->isVisible());
        // Cancel ends the wait, so METROMSGYESNO returns false.
        box->oBtnCancel->click();
    });
    answer = METROMSGYESNO("¿Está seguro?"_ansi);
    EXPECT_FALSE(answer);
}

TEST_F(TouchFormTest, OkCancelAnswersByButton)
{
    whenBoxIsUp([](TMetroMsg *box) { box->oBtnOk->click(); });
    EXPECT_TRUE(METROMSGOKCANCEL("Texto"));
    whenBoxIsUp([](TMetroMsg *box) { box->oBtnCancel->click(); });
    EXPECT_FALSE(METROMSGOKCANCEL("Texto"));
}

TEST_F(TouchFormTest, InformationBoxWaitsForItsButtonAndCentresIt)
{
    whenBoxIsUp([](TMetroMsg *box) {
        EXPECT_FALSE(box->oBtnCancel->isVisible());
        // (720 - 172) / 2 = 274: with cancel hidden, the 172-wide ok button is centred in the
        // 720-wide box.
        EXPECT_EQ(box->oBtnOk->x(), (720 - 172) / 2);
        savePicture(box, "msg-info");
        QTest::keyClick(box, Qt::Key_Escape); // no cancel button: Esc does nothing
        EXPECT_TRUE(box->isVisible());
        QTest::keyClick(box, Qt::Key_Return);
    });
    METROMSGINFO("El documento está vacío."_ansi);
    EXPECT_TRUE(openWindows<TMetroMsg>().isEmpty());
}

TEST_F(TouchFormTest, NoWaitBoxReturnsAtOnceAndClosesOnCancel)
{
    // QPointer becomes null if the box is deleted, so isBoxOpen can still be asked after Escape
    // closes it.
    QPointer<TMetroMsg> box = METROMSGNOWAIT("Intentando reconectar el WiFi. Por favor, espere...");
    ASSERT_TRUE(isBoxOpen(box));
    EXPECT_FALSE(box->oBtnOk->isVisible());
    EXPECT_EQ(box->oBtnCancel->x(), (720 - 172) / 2);
    // The backdrop click is ignored here too; only Escape, on the visible cancel button, closes
    // this box.
    QTest::mouseClick(box->backdrop(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_TRUE(isBoxOpen(box));
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(isBoxOpen(box));
}

TEST_F(TouchFormTest, TwoBusyBoxesAreOneBox)
{
    METROMSGBUSY(true); // nothing to end: does nothing
    QPointer<TMetroMsg> first = METROMSGBUSY();
    // A second call while the busy box is up must return the same box rather than open another.
    QPointer<TMetroMsg> second = METROMSGBUSY();
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(openWindows<TMetroMsg>().size(), 1);
    EXPECT_EQ(first->oTexto->cCaption(), "Espere, por favor...");
    EXPECT_FALSE(first->oBtnOk->isVisible());
    EXPECT_FALSE(first->oBtnCancel->isVisible());
    savePicture(first, "msg-busy");
    // The ending call returns a false value and closes the box.
    EXPECT_FALSE(METROMSGBUSY(true));
    EXPECT_FALSE(isBoxOpen(first));
    // After the end a new call makes a new box.
    QPointer<TMetroMsg> third = METROMSGBUSY();
    EXPECT_TRUE(isBoxOpen(third));
    METROMSGBUSY(true);
}

TEST_F(TouchFormTest, BoxIsNarrowedOnANarrowScreen)
{
    setMonitorOverride(QRect(0, 0, 600, 1024));
    // The text has a \r line break and a long second line, yet only the width changes: 600 on a
    // 600-wide portrait monitor, with the height kept at 188. False as third argument returns the
    // box without waiting.
    QPointer<TMetroMsg> box = METROMSGINFO("Texto de varias líneas\rque se parte dentro de la etiqueta"_ansi, "Aceptar", false);
    ASSERT_TRUE(isBoxOpen(box));
    EXPECT_EQ(box->width(), 600);
    EXPECT_EQ(box->height(), 188);
    box->Close(true);
}

TEST_F(TouchFormTest, TheTouchBoxIsTheProgramsMessageFunction)
{
    // The procedure must be registered by name so that FUNCEXECUTE can call it with a Value list.
    ASSERT_TRUE(FUNCEXISTS("METROMSGINFO"));
    whenBoxIsUp([](TMetroMsg *box) {
        EXPECT_EQ(box->oTexto->cCaption(), "Aviso");
        box->oBtnOk->click();
    });
    FUNCEXECUTE("METROMSGINFO", {Value("Aviso")});
    EXPECT_TRUE(openWindows<TMetroMsg>().isEmpty());
}
