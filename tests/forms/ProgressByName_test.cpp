// The progress window as the libraries without windows reach it: by name, with a reporter.
#include "common/CallByName.h"
#include "forms/MsgProgress.h"

#include <QApplication>
#include <QProgressBar>

#include <gtest/gtest.h>

TEST(ProgressByName, ReporterMovesTheBarWhileTheWindowIsOpen)
{
    // MSGPROGRESS is registered for FUNCEXECUTE before the call below.
    registerProgressByName();
    std::vector<Value> answers;
    int maximum = 0, value = 0;
    const Callback action = [&](const Arguments &arguments) {
        const Value reporter = arguments.at(0);
        reporter.call({"start", 250});
        reporter.call({"step", 100});
        // The bar is read from inside the action, because the window is open only while the action
        // runs.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *bar = window->findChild<QProgressBar *>(); bar && window->isVisible()) {
                maximum = bar->maximum();
                value = bar->value();
            }
        answers.push_back(reporter.call({"open"}));
        return Value();
    };
    // FUNCEXECUTE passes the reporter to the action as its first argument.
    FUNCEXECUTE("MSGPROGRESS", {"Enviar", "Enviando...", Value(action)});
    EXPECT_EQ(maximum, 250);
    EXPECT_EQ(value, 100);
    ASSERT_EQ(answers.size(), 1u);
    // Asked during the action, "open" answers true.
    EXPECT_EQ(answers[0], Value(true));
}
