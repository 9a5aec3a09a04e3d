#include "TouchFixture.h"
#include "touch/AnimationFlags.h"
#include "touch/MetroMsgProcedures.h"
#include "touch/TMenuLateral.h"
#include "touch/TMetroMsg.h"
#include "touch/TouchFormRegistry.h"
#include "touch/TouchStack.h"

#include "kit/Application.h"
#include "kit/TButtonEx.h"

#include <QPointer>
#include <QTimer>

namespace {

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

std::vector<QWidget *> expected(std::initializer_list<QWidget *> forms)
{
    return forms;
}

} // namespace

// Without a window manager only the program keeps its windows in order: the form opened last
// must stay above the one that opened it, whatever closes in between.
TEST_F(TouchFormTest, FormOpenedFromTheSideMenuStaysAboveTheMainWindow)
{
    QPointer<Plain> main = new Plain(nullptr, 800);
    Application().setMainForm(main);
    main->Show();
    registerTouchForm("TStackedSample", [](QWidget *parent) { return new Plain(parent); });
    QPointer<TMenuLateral> menu = new TMenuLateral(main);
    TButtonEx *open = menu->AddButton("Abrir", "Ajustes", "TStackedSample");
    menu->Show();
    EXPECT_EQ(TouchStack::forms(), expected({main, menu}));

    open->click();
    QTest::qWait(20);
    QList<Plain *> opened;
    for (Plain *form : openWindows<Plain>())
        if (form != main)
            opened.append(form);
    ASSERT_EQ(opened.size(), 1);
    // Closing the menu brings its opener forward, but not over the form the menu opened.
    EXPECT_EQ(TouchStack::forms(), expected({main, opened.first()}));
    EXPECT_EQ(TouchStack::top(), opened.first());
    EXPECT_EQ(QApplication::activeWindow(), opened.first());
    Application().setMainForm(nullptr);
}

TEST_F(TouchFormTest, BoxClosedUnderANewerFormLeavesTheNewerOnTop)
{
    QPointer<Plain> main = new Plain(nullptr, 800);
    main->Show();
    // The main window's busy box, then the form that the busy box announced, which closes it.
    QPointer<TMetroMsg> busy = METROMSGBUSY();
    QPointer<Plain> capture = new Plain(main, 600);
    capture->Show();
    METROMSGBUSY(true);
    QTest::qWait(20);
    EXPECT_EQ(TouchStack::forms(), expected({main, capture}));
    EXPECT_EQ(QApplication::activeWindow(), capture.data());

    // A form shown without activation stays on top but leaves the activation where it was.
    QPointer<Plain> passive = new Plain(capture, 200);
    passive->Show(showNoActivateBit);
    EXPECT_EQ(TouchStack::top(), passive.data());
    EXPECT_EQ(QApplication::activeWindow(), capture.data());
    passive->Close(true);

    // Closing the top form hands the activation back to its opener.
    capture->Close(true);
    QTest::qWait(20);
    EXPECT_EQ(TouchStack::forms(), expected({main}));
    EXPECT_EQ(QApplication::activeWindow(), main.data());
}
