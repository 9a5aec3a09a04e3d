/*
 * Drives the help page from a form, with touch effects off and a 1280 by 800 monitor. F1 opens one
 * help window, 1280 by 800, that holds the Spanish sections. A second F1 opens no second page, and
 * Escape closes it. The overrides are reset at the end so later tests see the real readers.
 */
#include "scanner/Ayuda.h"

#include "kit/TButtonEx.h"
#include "resources/Resources.h"
#include "tests/support/ShownWindow.h"
#include "touch/Monitor.h"
#include "touch/TouchEffects.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QTextBrowser>

TEST(HelpPage, F1OnAnyFormShowsTheSpanishHelpPageAndEscClosesIt)
{
    initResources();
    setEffectsReader([] { return false; });
    setMonitorOverride(QRect(0, 0, 1280, 800));
    installHelpPage();
    QPointer<TMetroForm> form = new TMetroForm(nullptr);
    form->nClientWidth = 400;
    form->nClientHeight = 300;
    form->Create();
    form->Show();
    QTest::keyClick(form, Qt::Key_F1);
    // The short waits let queued events run, so the window is shown or closed before it is looked
    // for.
    QTest::qWait(30);
    TAyuda *help = shownWindow<TAyuda>();
    ASSERT_NE(help, nullptr);
    const QString page = help->oTexto->toPlainText();
    for (const char *section : {"Puesta en marcha", "Anotar un documento", "Enviar", "Cuando no se llega al servidor"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(section))) << section;
    EXPECT_EQ(help->size(), QSize(1280, 800)) << "sized as the capture form";

    // A second F1 shows no second page.
    QTest::keyClick(help, Qt::Key_F1);
    QTest::qWait(30);
    int pages = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        pages += dynamic_cast<TAyuda *>(window) && window->isVisible();
    EXPECT_EQ(pages, 1);

    QTest::keyClick(help, Qt::Key_Escape);
    QTest::qWait(30);
    EXPECT_EQ(shownWindow<TAyuda>(), nullptr);
    form->Close(true);
    setMonitorOverride(std::nullopt);
    setEffectsReader(nullptr);
}
