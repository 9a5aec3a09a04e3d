// Keys a scanner types while the program holds its input back, or while no window of the
// program has the keyboard, must reach the window that holds the keyboard once they are read.
#include "tests/support/VirtualDisplay.h"
#include "touch/StrayKeys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <xcb/xcb.h>

extern VirtualDisplay *testDisplay;

namespace {

// A window with one edit that has the focus within it, as a box or a capture form has.
struct EditWindow
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLineEdit *edit = new QLineEdit(window.get());

    EditWindow(const QString &title, QRect geometry)
    {
        window->setWindowTitle(title);
        (new QVBoxLayout(window.get()))->addWidget(edit);
        window->setGeometry(geometry);
        edit->setFocus();
    }
};

bool waitFor(const std::function<bool()> &condition, int milliseconds = 5000)
{
    for (QDeadlineTimer deadline(milliseconds); !deadline.hasExpired();) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (condition())
            return true;
    }
    return condition();
}

void showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == window.windowHandle(); }))
        << window.windowTitle().toStdString() << " never took the keyboard";
}

// Keys typed by the X server's test extension at a scanner's pace; back when all are typed.
void scan(const QString &keys)
{
    QStringList arguments{"type", "--delay", "3", keys};
    testDisplay->xdotool(arguments);
}

xcb_connection_t *connection()
{
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

class StrayKeysTest : public ::testing::Test
{
protected:
    void SetUp() override { StrayKeys::install(); }
    const QRect screen{0, 0, 1280, 800};
    const QRect box{440, 300, 400, 120};
};

// A download stores its pages and waits for the server with the user's input held back; the
// keys typed meanwhile are addressed to the box on screen, which is closed before they are read.
TEST_F(StrayKeysTest, KeysForAWindowClosedBeforeTheyAreReadReachTheWindowShownAfterIt)
{
    auto waitBox = std::make_unique<EditWindow>("Actualizando", box);
    showActive(*waitBox->window);
    scan("8410000000017");  // the program is busy: nothing is read while the keys come
    waitBox.reset();
    EditWindow capture("Entrada", screen);
    capture.window->show();
    capture.window->activateWindow();
    EXPECT_TRUE(waitFor([&] { return capture.edit->text().size() == 13; }));
    EXPECT_EQ(capture.edit->text().toStdString(), "8410000000017");
}

// With no window manager a closing box leaves the keyboard to the root window: the keys go to
// whatever window of the program lies under the pointer, here one that a modal box blocks.
TEST_F(StrayKeysTest, KeysFallingToAWindowBehindAModalBoxReachTheModalBox)
{
    EditWindow main("Principal", screen);
    showActive(*main.window);
    EditWindow question("Pregunta", box);
    question.window->setWindowModality(Qt::ApplicationModal);
    showActive(*question.window);
    testDisplay->xdotool({"mousemove", "100", "700"});
    xcb_set_input_focus(connection(), XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
    xcb_flush(connection());
    ASSERT_TRUE(waitFor([] { return QGuiApplication::focusWindow() == nullptr; }));
    scan("8410000000024");
    EXPECT_TRUE(waitFor([&] { return question.edit->text().size() == 13; }));
    EXPECT_EQ(question.edit->text().toStdString(), "8410000000024");
    EXPECT_EQ(main.edit->text().toStdString(), "");
}

TEST_F(StrayKeysTest, TheKeyboardHolderIsTheModalBoxThenTheFocusedWindow)
{
    EditWindow main("Principal", screen);
    showActive(*main.window);
    EXPECT_EQ(StrayKeys::keyboardHolder(), main.window->windowHandle());
    EXPECT_TRUE(StrayKeys::takesKeys(main.window->windowHandle()));
    EditWindow question("Pregunta", box);
    question.window->setWindowModality(Qt::ApplicationModal);
    question.window->show();
    ASSERT_TRUE(waitFor([&] { return question.window->windowHandle()->isExposed(); }));
    EXPECT_EQ(StrayKeys::keyboardHolder(), question.window->windowHandle());
    EXPECT_FALSE(StrayKeys::takesKeys(main.window->windowHandle()));
    EXPECT_TRUE(StrayKeys::takesKeys(question.window->windowHandle()));
    question.window->hide();
    EXPECT_FALSE(StrayKeys::takesKeys(question.window->windowHandle()));
    EXPECT_TRUE(StrayKeys::takesKeys(main.window->windowHandle()));
}

} // namespace
