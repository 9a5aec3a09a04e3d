/*
 * Tests the window that shows a database build. run calls the build with forced false, logs what
 * it writes and keeps "Continuar" disabled while it runs, then answers the build's result.
 * installBuildWindow routes CREARTABLAS through that window, which makes the database and leaves
 * no temporary file.
 */
#include "data/DatabaseBuilder.h"
#include "data/ModuleRegistry.h"
#include "data/MurvexModule.h"
#include "scanner/BuildWindowForm.h"
#include "TempDir.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <gtest/gtest.h>

TEST(BuildWindowForm, ShowsTheLogAndEndsWithTheBuildsResult)
{
    for (bool outcome : {true, false}) {
        BuildWindowForm window;
        bool forcedSeen = true;
        QPushButton *button = nullptr;
        bool enabledDuringBuild = true;
        // Without automatic closing the window waits for "Continuar": press it once it is enabled.
        if (!outcome) {
            // When the build fails the window waits for "Continuar"; clicking once the enabled
            // button takes focus, queued so run's own event loop handles it, lets the test go on.
            QObject::connect(qApp, &QApplication::focusChanged, qApp, [&](QWidget *, QWidget *now) {
                if (auto b = qobject_cast<QPushButton *>(now); b && b->isEnabled() && b->text() == "Continuar")
                    QMetaObject::invokeMethod(b, &QPushButton::click, Qt::QueuedConnection);
            });
        }
        bool result = window.run(
            [&](bool forced) {
                forcedSeen = forced;
                window.write("Murvex.db\r\n");
                window.write("Articulos ... 3\r\n");
                for (QWidget *w : QApplication::topLevelWidgets())
                    for (auto *b : w->findChildren<QPushButton *>())
                        if (b->text() == "Continuar")
                            button = b, enabledDuringBuild = b->isEnabled();
                return outcome;
            },
            outcome);
        // Dropped after each round so the handler clicks in no later window.
        QObject::disconnect(qApp, &QApplication::focusChanged, qApp, nullptr);
        EXPECT_EQ(result, outcome);
        EXPECT_FALSE(forcedSeen);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(enabledDuringBuild);
        EXPECT_EQ(window.logText(), "Murvex.db\r\nArticulos ... 3\r\n");
    }
}

TEST(BuildWindowForm, CreatesAScannerDatabaseInsideTheWindow)
{
    TempDir dir;
    resetModuleRegistry();
    MURVEXINIT();
    TMurvexModule::setPasswordSource([] { return std::string("clave-de-prueba"); });
    installBuildWindow();
    const std::string db = dir.file("Murvex.db");
    EXPECT_TRUE(CREARTABLAS({db, {}}, true, false, true));
    EXPECT_TRUE(std::filesystem::exists(db));
    // The file named with "$$$" must be gone once the build ends.
    EXPECT_FALSE(std::filesystem::exists(dir.file("Murvex.$$$")));
    setBuildWindowFactory({});
    TMurvexModule::setPasswordSource({});
    resetModuleRegistry();
}
