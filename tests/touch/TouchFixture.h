#pragma once
// Common set-up of the touch form tests: a known monitor, effects as the test sets them,
// and no windows left behind.
#include "touch/Monitor.h"
#include "touch/TMetroForm.h"
#include "touch/TouchEffects.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

class TouchFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setEffectsReader([] { return false; });
    }

    void TearDown() override
    {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *form = dynamic_cast<TForm *>(window))
                form->Close(true);
        QTest::qWait(20);
        setMonitorOverride(std::nullopt);
        setEffectsReader(nullptr);
        TMetroForm::setDebugKeys(std::nullopt);
    }

    template <class T> static QList<T *> openWindows()
    {
        QList<T *> found;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *typed = dynamic_cast<T *>(window); typed && typed->isVisible())
                found.append(typed);
        return found;
    }
};
