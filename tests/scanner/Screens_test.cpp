// Pictures of the main window and the settings form on a 1280 x 800 monitor, written to the
// build folder for a person to look at, with a few checks of their layout.
#include "scanner/Ajustes.h"
#include "scanner/Principal.h"
#include "scanner/ScannerParametros.h"

#include "kit/TBevel.h"
#include "kit/TButtonEx.h"
#include "kit/TTabsFolder.h"
#include "resources/Resources.h"
#include "touch/Monitor.h"
#include "touch/TouchEffects.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>

namespace {

struct Monitor1280x800
{
    Monitor1280x800()
    {
        initResources();
        setMonitorOverride(QRect(0, 0, 1280, 800));
        setEffectsReader([] { return false; });
    }
    ~Monitor1280x800()
    {
        setMonitorOverride(std::nullopt);
        setEffectsReader({});
    }
};

QString picturePath(const char *name)
{
    return QString(TEST_BINARY_DIR) + "/" + name;
}

QColor colourAt(QWidget *widget, QPoint point)
{
    return widget->grab().toImage().pixelColor(point);
}

}  // namespace

TEST(Screens, MainWindowFillsTheMonitorWithItsBarAndFourButtons)
{
    Monitor1280x800 monitor;
    QPointer<TPrincipal> window = new TPrincipal(nullptr);
    window->Show();
    QCoreApplication::processEvents();
    // The offscreen platform keeps windows on its own smaller screen: only the size counts.
    EXPECT_EQ(window->size(), QSize(1280, 800));
    const QImage image = window->grab().toImage();
    EXPECT_TRUE(image.save(picturePath("principal.png")));

    EXPECT_EQ(window->oBevel1->height(), 66);
    EXPECT_EQ(window->oBevel1->width(), 1280);
    EXPECT_EQ(colourAt(window->oBevel1, {400, 10}), QColor(117, 152, 166));
    EXPECT_EQ(window->oImage1->width(), 272);
    EXPECT_EQ(window->oImage1->mapTo(window, QPoint(0, 0)).x(), 1280 - 272);
    // The four buttons share the pane's height and stack from the top in their order.
    const TButtonEx *buttons[] = {window->oBtnInventario, window->oBtnEntrada, window->oBtnLista, window->oBtnAbrir};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(buttons[i]->height(), buttons[0]->height());
        if (i > 0) {
            EXPECT_GT(buttons[i]->y(), buttons[i - 1]->y() + buttons[i - 1]->height());
        }
    }
    EXPECT_EQ(colourAt(window->oBtnInventario, {10, 10}), QColor(28, 119, 168));
    EXPECT_EQ(colourAt(window->oBtnAbrir, {10, 10}), QColor(0, 132, 132));
    window->Close(true, false);
}

TEST(Screens, SettingsFormCentredWithTwoTabsAndItsButtons)
{
    Monitor1280x800 monitor;
    QPointer<TPrincipal> window = new TPrincipal(nullptr);
    window->Show();
    auto preferences = std::make_shared<TParametros>();
    OPARAMETROS = preferences;
    QPointer<TAjustes> form = new TAjustes(window);
    form->Show();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->size(), QSize(1200, 720));
    const QPoint centred(40, 40);
    EXPECT_EQ(form->oTabsFolder1->pageCount(), 2);
    EXPECT_EQ(form->oTabsFolder1->nOption(), 1);
    EXPECT_EQ(form->oBtnOk->size(), QSize(172, 50));
    EXPECT_LT(form->oBtnOk->mapTo(form, QPoint(0, 0)).x(), form->oBtnCancel->mapTo(form, QPoint(0, 0)).x());

    // The monitor as the user sees it: the dimmed main window under the form.
    QImage screen(1280, 800, QImage::Format_RGB32);
    QPainter painter(&screen);
    painter.drawPixmap(0, 0, window->grab());
    painter.fillRect(screen.rect(), QColor(0, 0, 0, 160));
    painter.drawPixmap(centred, form->grab());
    form->oTabsFolder1->setOption(2);
    painter.end();
    EXPECT_TRUE(screen.save(picturePath("ajustes.png")));
    QImage second(1280, 800, QImage::Format_RGB32);
    QPainter secondPainter(&second);
    secondPainter.drawPixmap(0, 0, window->grab());
    secondPainter.fillRect(second.rect(), QColor(0, 0, 0, 160));
    secondPainter.drawPixmap(centred, form->grab());
    secondPainter.end();
    EXPECT_TRUE(second.save(picturePath("ajustes-servidor.png")));

    form->BtnCancelClick();
    window->Close(true, false);
    OPARAMETROS.reset();
}
