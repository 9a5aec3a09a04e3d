// Every way of showing a form runs its initialise event once in the form's life, also when
// the event itself shows the form again.
#include "TouchFixture.h"
#include "touch/TKB.h"

#include <QPointer>

#include <functional>
#include <memory>

TEST_F(TouchFormTest, EveryWayOfShowingInitialisesOnce)
{
    const std::vector<std::pair<const char *, std::function<TForm *()>>> forms = {
        {"form", [] { return new TForm(nullptr); }},
        {"touch form", [] { return new TMetroForm(nullptr); }},
        {"docked keyboard", [] { return new TKB(nullptr); }},
    };
    for (const auto &[kind, make] : forms) {
        QPointer<TForm> form = make();
        int runs = 0;
        form->OnInitialize = [&](TForm *self) {
            ++runs;
            self->Show();  // showing from inside does not run it again
        };
        form->Show();
        form->hide();
        form->Show();
        EXPECT_EQ(runs, 1) << kind;
        form->Close(true);
        QTest::qWait(10);
    }
}
