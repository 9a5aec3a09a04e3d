/*
 * Tests the touch form base: showing with and without slide effects, the backdrop behind a form,
 * closing and refused closing, deferred relayout after a resize, the F12 orientation switch, style
 * propagation and background capture. SampleForm records every kit message before passing it on.
 * GeometryRecorder logs the window's geometry on each move and resize, so a test can see every
 * place a slide passes through. Effects are switched with setEffectsReader, and the fixture turns
 * them off for each test.
 */
#include "TouchFixture.h"
#include "TouchTestSupport.h"
#include "touch/TKeyboard.h"

#include "kit/Colour.h"
#include "kit/TButtonEx.h"
#include "kit/TLabel.h"

#include <QLineEdit>
#include <QPointer>

namespace {

// A plain touch form of 400 x 300 design units.
class SampleForm : public TMetroForm
{
public:
    // Create runs after the client size is set, and move places the form before it is shown, so
    // the geometry read before Show is its final place.
    explicit SampleForm(QWidget *parent = nullptr) : TMetroForm(parent)
    {
        nClientWidth = 400;
        nClientHeight = 300;
        Create();
        move(100, 50);
    }

    std::vector<int> kitMessages;

protected:
    // The code is recorded and then passed to the base, so the form still handles every message.
    void WMKitMessage(int code) override
    {
        kitMessages.push_back(code);
        TMetroForm::WMKitMessage(code);
    }
};

// Records the geometries a window goes through.
class GeometryRecorder : public QObject
{
public:
    explicit GeometryRecorder(QWidget *window) : m_window(window) { window->installEventFilter(this); }
    std::vector<QRect> seen;
    // Returning false lets the window still receive every move and resize.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            seen.push_back(m_window->geometry());
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

TEST_F(TouchFormTest, WithoutEffectsTheFormAppearsAtOnceAtItsPlace)
{
    // With effects off, every slide setting must show the form at once.
    for (int slide : {1, 8, 15}) {
        QPointer<SampleForm> form = new SampleForm;
        form->nSlide = slide;
        const QRect final = form->geometry();
        GeometryRecorder recorder(form);
        form->Show();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->geometry(), final) << slide;
        for (const QRect &rect : recorder.seen)
            EXPECT_EQ(rect, final) << slide;
        EXPECT_TRUE(form->backdrop()->isVisible());
        // The backdrop covers the whole monitor behind the form.
        EXPECT_EQ(form->backdrop()->geometry(), monitorRect(form));
        form->Close(true);
    }
}

TEST_F(TouchFormTest, WithEffectsTheFormSlidesAndEndsAtItsPlace)
{
    // Effects are on for this test only; the fixture resets them.
    setEffectsReader([] { return true; });
    QPointer<SampleForm> form = new SampleForm;
    form->nSlide = 8;
    form->nSlideTime = 80;
    const QRect final = form->geometry();
    GeometryRecorder recorder(form);
    form->Show();
    EXPECT_TRUE(form->isVisible());
    // Show returns only after the slide has ended at the final place.
    EXPECT_EQ(form->geometry(), final);
    ASSERT_FALSE(recorder.seen.empty());
    // The first recorded place lies below the final one.
    EXPECT_GT(recorder.seen.front().top(), final.top()); // came up from below
    // More than two places means the form passed through steps in between instead of jumping.
    EXPECT_GT(recorder.seen.size(), 2u);
    // The closing slide ends with the form closed.
    EXPECT_TRUE(form->Close());
    EXPECT_FALSE(form && form->isVisible());
}

TEST_F(TouchFormTest, ShowMode4KeepsTheFocusWhereItWas)
{
    // Both runs are needed because showing with effects takes the slide path.
    for (bool effects : {false, true}) {
        setEffectsReader([effects] { return effects; });
        QWidget main;
        auto *edit = new QLineEdit(&main);
        ASSERT_TRUE(showActive(&main));
        edit->setFocus();
        QPointer<SampleForm> form = new SampleForm(&main);
        form->nSlide = 8;
        form->nSlideTime = 40;
        // Mode 4 must leave the focus and the active window with the main window.
        form->Show(4);
        QTest::qWait(20);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), edit) << effects;
        EXPECT_EQ(QApplication::activeWindow(), &main) << effects;
        form->Close(true, false);
    }
}

TEST_F(TouchFormTest, BackdropClickClosesThePlainForm)
{
    QPointer<SampleForm> form = new SampleForm;
    form->Show();
    // A backdrop click closes a plain form, whereas message boxes ignore it.
    QTest::mouseClick(form->backdrop(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(form && form->isVisible());
}

TEST_F(TouchFormTest, RefusedCloseLeavesTheFormShown)
{
    // With effects on, a refused Close must leave the form at its shown place with the backdrop
    // still up.
    setEffectsReader([] { return true; });
    QPointer<SampleForm> form = new SampleForm;
    form->nSlide = 1;
    form->nSlideTime = 40;
    form->OnClose = [](TForm *) { return false; };
    form->Show();
    const QRect shown = form->geometry();
    EXPECT_FALSE(form->Close());
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->geometry(), shown);
    EXPECT_TRUE(form->backdrop()->isVisible());
    // With true the close goes through even though OnClose refuses.
    EXPECT_TRUE(form->Close(true));
}

TEST_F(TouchFormTest, ResizePostsTheDeferredRelayoutButNotForAnEmptySize)
{
    // The relayout message posts its follow-up: deliver posted events until none are left.
    auto settle = [] {
        // Five rounds give room for a message that posts another, as kmRelayout posts
        // kmRelayoutDone.
        for (int round = 0; round < 5; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };
    QPointer<SampleForm> form = new SampleForm;
    form->Show();
    QTest::qWait(10);
    // Showing also lays the form out, so its messages are drained and cleared before the resize
    // under test.
    settle();
    form->kitMessages.clear();
    form->resize(500, 320);
    settle();
    // A resize gives kmRelayout and then kmRelayoutDone, in that order.
    EXPECT_EQ(form->kitMessages, (std::vector<int>{TMetroForm::kmRelayout, TMetroForm::kmRelayoutDone}));
    form->kitMessages.clear();
    form->resize(0, 0);
    settle();
    // An empty size posts no relayout at all.
    EXPECT_TRUE(form->kitMessages.empty());
}

TEST_F(TouchFormTest, F12SwitchesOrientationOnlyWithDebugKeys)
{
    QPointer<SampleForm> form = new SampleForm;
    form->Show();
    const QSize before = form->size();
    // With debug keys off, F12 does nothing; the fixture resets the setting with nullopt.
    TMetroForm::setDebugKeys(false);
    QTest::keyClick(form, Qt::Key_F12);
    EXPECT_EQ(form->size(), before);
    TMetroForm::setDebugKeys(true);
    QTest::keyClick(form, Qt::Key_F12);
    // The first F12 switches to portrait 600 x 1024, and the second back to landscape 1024 x 600.
    EXPECT_EQ(form->size(), QSize(600, 1024));
    QTest::keyClick(form, Qt::Key_F12);
    EXPECT_EQ(form->size(), QSize(1024, 600));
    const QRect monitor = monitorClientRect(form);
    EXPECT_EQ(form->geometry().center(), monitor.center()); // centred on the monitor
}

TEST_F(TouchFormTest, SetStyleReachesButtonsLabelsAndKeyboardsInContainers)
{
    QPointer<SampleForm> form = new SampleForm;
    // The button and the keyboard sit in a nested panel, so SetStyle has to reach into containers
    // and not only direct children.
    auto *panel = new QWidget(form->client());
    auto *button = new TButtonEx(panel, "OK");
    button->setBitmap("Exit1");
    auto *label = new TLabel(form->client(), "Texto");
    auto *keyboard = new TKeyboard(panel);
    form->SetStyle(2);
    EXPECT_EQ(form->nStyle(), 2);
    EXPECT_EQ(button->nStyle(), 2);
    // The trailing digit of the bitmap name follows the style: Exit1 at style 0, Exit2 at style 2.
    EXPECT_EQ(button->cBitmap(), "Exit2");
    // Style 2 draws labels in white, and style 0 in grey 96.
    EXPECT_EQ(label->nClrText(), rgbColour(255, 255, 255));
    EXPECT_EQ(keyboard->nStyle(), 2);
    form->SetStyle(0);
    EXPECT_EQ(button->nStyle(), 0);
    EXPECT_EQ(button->cBitmap(), "Exit1");
    EXPECT_EQ(label->nClrText(), rgbColour(96, 96, 96));
    EXPECT_EQ(keyboard->nStyle(), 0);
}

TEST_F(TouchFormTest, CaptureBackgroundKeepsADarkenedCopyOfTheArea)
{
    QPointer<SampleForm> form = new SampleForm;
    form->CaptureBackground();
    // With no arguments the copy covers the whole form.
    EXPECT_EQ(form->hBackground.size(), form->size());
    form->CaptureBackground(200, QRect(0, 0, 30, 20));
    EXPECT_EQ(form->hBackground.size(), QSize(30, 20));
    // With 200 and a 30 x 20 rectangle, the copy takes the rectangle's size and comes out dark,
    // with lightness below 80.
    const QColor pixel = form->hBackground.toImage().pixelColor(5, 5);
    EXPECT_LT(pixel.lightness(), 80);
    form->Close(true);
}
