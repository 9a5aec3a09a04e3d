/*
 * Tests the side menu: where its buttons sit, what its captions and labels read, how it closes and
 * which forms it opens by name. MainWindow sets a borderless 800 x 600 form as the application's
 * main form, because the exit button's caption depends on whether the menu was opened from the
 * main form or from another form. Its destructor clears the main form before closing it. Opened is
 * a small touch form used both as a non-main opener and as a form registered for opening by name.
 */
#include "TouchFixture.h"
#include "TouchTestSupport.h"
#include "common/AnsiLiteral.h"
#include "common/ApplicationInfo.h"
#include "touch/TMenuLateral.h"
#include "touch/TouchFormRegistry.h"

#include "kit/Application.h"
#include "kit/TButtonEx.h"
#include "kit/TLabel.h"

#include <QPointer>

namespace {

// A 300 x 200 touch form; Create is called after the client size is set, so the form is built at
// that size.
class Opened : public TMetroForm
{
public:
    explicit Opened(QWidget *parent) : TMetroForm(parent)
    {
        nClientWidth = 300;
        nClientHeight = 200;
        Create();
    }
};

// A main window for the menus to open from.
struct MainWindow
{
    // Held as a QPointer so that the destructor can tell whether a test has already closed and
    // deleted the form.
    QPointer<TForm> form = new TForm;
    MainWindow()
    {
        form->nBorderStyle = TForm::bsNONE;
        form->Create();
        form->resize(800, 600);
        // Registered as the main form, so a menu opened from it labels its bottom button Salir
        // instead of Cerrar.
        Application().setMainForm(form);
    }
    ~MainWindow()
    {
        // Cleared first, so later tests find no main form pointing at a closed one.
        Application().setMainForm(nullptr);
        if (form)
            form->Close(true);
    }
};

} // namespace

TEST_F(TouchFormTest, SideMenuButtonsStackFromTheBottom)
{
    MainWindow main;
    main.form->Show();
    QPointer<TMenuLateral> menu = new TMenuLateral(main.form);
    TButtonEx *settings = menu->AddButton("Ajustes", "Ajustes");
    TButtonEx *wifi = menu->AddButton("Reconectar\rWiFi", "Wifi", {}, 24);
    TButtonEx *update = menu->AddButton("Actualizar\rdatos", "Enviar", {}, 24);
    menu->Show();
    // The short wait lets the menu finish showing and lay out its buttons before their places are
    // read.
    QTest::qWait(20);

    const int height = monitorRect(menu).height();
    // The menu runs the full monitor height at its left edge and is 390 wide.
    EXPECT_EQ(menu->geometry(), QRect(0, 0, 390, height));
    const int clientHeight = menu->client()->height();
    // Buttons stack upward from the client bottom with gaps of 8. Salir is 80 high, at
    // clientHeight - 88. Ajustes is 90 high, at clientHeight - 186. A two-line button adds 24 to
    // its height, so wifi sits at clientHeight - 308 and update at clientHeight - 430.
    struct Case { TButtonEx *button; int top; } cases[] = {
        {menu->oBtnSalir, clientHeight - 8 - 80},
        {settings, clientHeight - 96 - 90},
        {wifi, clientHeight - 186 - 24 - 8 - 90},
        {update, clientHeight - 308 - 24 - 8 - 90},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button->cCaption());
        // Each button is inset 8 on both sides of the menu: 8 + 374 + 8 = 390.
        EXPECT_EQ(c.button->x(), 8);
        EXPECT_EQ(c.button->width(), 374);
        EXPECT_EQ(c.button->y(), c.top);
    }
    EXPECT_EQ(settings->cCaption(), "   Ajustes");
    // The \r in the given caption comes out as \n, and each line gets its own three-space indent.
    EXPECT_EQ(wifi->cCaption(), "   Reconectar\n   WiFi");
    EXPECT_EQ(menu->oBtnSalir->cCaption(), "   Salir"); // opened from the main window
    EXPECT_EQ(menu->oLabel1->cCaption(), "Recolector de datos");
    // rfind at position 0 can only match at the start, so this checks that the caption begins with
    // Versión.
    EXPECT_EQ(menu->oLabel2->cCaption().rfind("Versión "_ansi, 0), 0u);
    savePicture(menu, "side-menu");
}

TEST_F(TouchFormTest, SideMenuShowsTheWholeVersionWithItsBuildNumber)
{
    // The version is shared program state, so it is saved here and restored at the end for the
    // other tests.
    const std::string before = applicationInfo().version;
    applicationInfo().version = "10.2.0.17";
    MainWindow main;
    QPointer<TMenuLateral> menu = new TMenuLateral(main.form);
    menu->Show();
    EXPECT_EQ(menu->oLabel2->cCaption(), "Versión 10.2.0.17"_ansi);
    menu->Close(true);
    applicationInfo().version = before;
}

TEST_F(TouchFormTest, SideMenuOfAnotherFormClosesItWithTheCloseButton)
{
    MainWindow main;
    // Opened is not the main form, so the menu's bottom button becomes Cerrar and closes this
    // opener along with the menu.
    QPointer<Opened> other = new Opened(main.form);
    other->Show();
    QPointer<TMenuLateral> menu = new TMenuLateral(other);
    menu->Show();
    EXPECT_EQ(menu->oBtnSalir->cCaption(), "   Cerrar");
    menu->oBtnSalir->click();
    // The short wait lets both windows finish closing before they are checked.
    QTest::qWait(10);
    EXPECT_FALSE(menu && menu->isVisible());
    EXPECT_FALSE(other && other->isVisible());
}

TEST_F(TouchFormTest, SideMenuKeysAndBackdrop)
{
    MainWindow main;
    QPointer<TMenuLateral> menu = new TMenuLateral(main.form);
    menu->Show();
    // Shift+Escape must leave the menu open; only a plain Escape closes it.
    QTest::keyClick(menu, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(menu->isVisible());
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_FALSE(menu && menu->isVisible());

    menu = new TMenuLateral(main.form);
    menu->Show();
    // x = 700 lies beyond the 390-wide menu, on the backdrop.
    QTest::mouseClick(menu->backdrop(), Qt::LeftButton, Qt::NoModifier, QPoint(700, 300));
    EXPECT_FALSE(menu && menu->isVisible());
}

TEST_F(TouchFormTest, SideMenuOpensOnlyRegisteredFormsByName)
{
    MainWindow main;
    registerTouchForm("TOpenedSample", [](QWidget *parent) { return new Opened(parent); });
    QPointer<TMenuLateral> menu = new TMenuLateral(main.form);
    TButtonEx *unknown = menu->AddButton("Nada", "Ajustes", "QWidget");
    // The lower-case topenedsample still opens TOpenedSample, so the lookup ignores case; QWidget
    // is not registered, so that button opens nothing.
    TButtonEx *known = menu->AddButton("Abrir", "Ajustes", "topenedsample");
    menu->Show();
    unknown->click();
    EXPECT_TRUE(menu->isVisible());
    // oFormFocus stays empty when no form was opened.
    EXPECT_FALSE(menu->oFormFocus);
    known->click();
    QTest::qWait(10);
    EXPECT_FALSE(menu && menu->isVisible());
    QList<Opened *> opened = openWindows<Opened>();
    ASSERT_EQ(opened.size(), 1);
    // The new form's parent form is the main form, not the menu that opened it.
    EXPECT_EQ(opened.first()->oParentForm, main.form.data());
}
