// Builds a sample desktop form with its title bar, toolbar and a few controls, grabs it
// offscreen to sample_form.png in the build folder for a person to look at, and checks a
// few pixels and places.
#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "forms/NamedPictures.h"
#include "forms/TForm.h"
#include "forms/TMaskEdit.h"
#include "forms/TNoEdit.h"
#include "forms/TToolBar.h"
#include "kit/Colour.h"
#include "kit/Fonts.h"
#include "kit/Layout.h"
#include "kit/TBevel.h"
#include "kit/TButtonEx.h"
#include "kit/TCardList.h"
#include "kit/TLabel.h"
#include "kit/TSwitch.h"
#include "kit/TextAlign.h"
#include "kit/TTabsFolder.h"

#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// Builds the form without showing it; the caller shows and closes it.
TForm *sampleForm()
{
    auto *form = new TForm;
    // A sizeable form without maximise and minimise boxes gets the drawn title bar, and lToolbar
    // adds the band that the toolbar buttons go on.
    form->nBorderStyle = TForm::bsSIZEABLE;
    form->lMaxButton = form->lMinButton = false;
    form->lToolbar = true;
    form->nClientWidth = 640;
    form->nClientHeight = 360;
    // The icon is drawn at runtime: a rounded blue square with white vertical bars on a
    // transparent ground.
    QPixmap icon(48, 48);
    icon.fill(Qt::transparent);
    {
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(28, 119, 168));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(4, 4, 40, 40, 8, 8);
        painter.setPen(QPen(Qt::white, 4));
        for (int x = 12; x <= 36; x += 6)
            painter.drawLine(x, 14, x, 34);
    }
    form->SetIcon(QIcon(icon));
    form->setCaption("Artículos - Ficha del artículo"_ansi);
    // Create makes the toolbar that the next lines fill, so it must come first.
    form->Create();

    form->oToolbar->AddButton("Nuevo", "BMP_OK", Value(113), [](TToolButton *) {});
    form->oToolbar->AddButton("Borrar", "BMP_CANCEL16", Value(119), [](TToolButton *) {});
    auto *menu = new QMenu(form);
    menu->addAction(toQt("Listado de artículos\tF5"_ansi));
    form->oToolbar->AddMenuButton("Listados", menu, "BMP_REFRESH");
    form->AddButton("BMP_CANCEL16", "Salir");

    QWidget *client = form->client();
    auto *code = new TLabel(client, "Código"_ansi);
    // Bounds are given in the client's coordinates, as x, y, width and height.
    setBounds(code, 16, 60, 90, 24);
    code->setAlignment(taLEFT | taVCENTER);
    auto *codeEdit = new TMaskEdit(client);
    setBounds(codeEdit, 110, 60, 160, 24);
    codeEdit->SetValue(std::string("8412345678905"));

    auto *name = new TLabel(client, "Nombre");
    setBounds(name, 16, 92, 90, 24);
    name->setAlignment(taLEFT | taVCENTER);
    auto *nameEdit = new TEdit(client);
    setBounds(nameEdit, 110, 92, 300, 24);
    // A required edit is painted pink while empty, which the test checks at the name edit.
    nameEdit->setRequired(true);

    auto *price = new TLabel(client, "PVP");
    setBounds(price, 16, 124, 90, 24);
    price->setAlignment(taLEFT | taVCENTER);
    auto *priceEdit = new TMaskEdit(client);
    priceEdit->SetValue(1234.5);
    // The value is set before the picture, and the picture then shows it in the "@E" form.
    priceEdit->SetPicture("@E 999,999.99");
    setBounds(priceEdit, 110, 124, 120, 24);
    priceEdit->setRightAligned(true);

    auto *stock = new TNoEdit(client);
    // "=stock" is a named picture, resolved through the table the test sets before building the
    // form.
    stock->SetPicture("=stock");
    stock->SetValue(42.0);
    stock->setAlignment(taRIGHT | taVCENTER);
    setBounds(stock, 240, 124, 80, 24);

    auto *panel = new TBevel(client);
    // The test reads this colour back at a point inside the panel below the card list.
    panel->setPaneColour(rgbColour(60, 99, 128));
    setBounds(panel, 16, 160, 608, 190);
    auto *cards = new TCardList(panel);
    setBounds(cards, 8, 8, 360, 174);
    cards->nClrPane = rgbColour(171, 200, 211);
    cards->nClrActive = 0xFFFFFF;
    cards->nClrHot = rgbColour(199, 218, 226);
    // A card of 50 pixels holds the two 25-pixel lines laid out by the items below.
    cards->setCardHeight(50);
    cards->AddItem(1, 0, 0, 120, 25);
    cards->AddItem(2, 120, 0, 0, 25, taRIGHT | taVCENTER);
    const int name3 = cards->AddItem(3, 0, 25, 0, 25);
    cards->item(name3).font = makeFont("Arial Narrow", 11, 700);
    cards->setData({{Value("0001"), Value("5,00"), Value("Camiseta azul talla M")},
                    {Value("0002"), Value("12,50"), Value("Pantalón vaquero"_ansi)},
                    {Value("0003"), Value("1,00"), Value("Calcetines de lana")}});
    // The second card becomes current and is drawn in nClrActive, white, which the test checks.
    cards->setIndex(2);
    // For the third row, item 3 is drawn in red, and item 2 gets a euro sign after its value on
    // every card. Returning true lets the card be drawn.
    cards->OnCardPaint = [](TCardList *, int item, std::string &value, int &text, int &, int row) {
        if (item == 3 && row == 3)
            text = rgbColour(192, 64, 64);
        if (item == 2)
            value += " €"_ansi;
        return true;
    };

    auto *ok = new TButtonEx(panel, "Aceptar");
    setBounds(ok, 384, 8, 216, 56);
    ok->setFont(makeFont("Arial", 16, 700));
    ok->setPaneColour(rgbColour(58, 117, 0));
    ok->setTextColour(0xFFFFFF);
    ok->setShortcut("Enter");
    ok->setBitmap("BMP_OK", 32, 32);
    auto *cancel = new TButtonEx(panel, "Cancelar");
    setBounds(cancel, 384, 72, 216, 56);
    cancel->setFont(makeFont("Arial", 16, 700));
    cancel->setPaneColour(rgbColour(183, 17, 9));
    cancel->setTextColour(0xFFFFFF);
    cancel->setShortcut("Esc");
    auto *effects = new TSwitch(panel);
    effects->setTexts("Sí"_ansi, "No");
    effects->setValue(true);
    setBounds(effects, 384, 140, 186, 40);
    effects->setFont(makeFont("Arial", 12, 400));
    return form;
}

}  // namespace

TEST(SampleForm, GrabbedOffscreenLooksRight)
{
    // The named-picture table is global, so it is saved here and put back at the end.
    const Value saved = SETPICTURES();
    SETPICTURES(List{Value(List{Value("stock"), Value("@E 99,999.999")})});
    TForm *form = sampleForm();
    form->Show();
    const QPixmap shot = form->grab();
    ASSERT_FALSE(shot.isNull());
    const std::string file = std::string(TEST_BINARY_DIR) + "/sample_form.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(file)));

    const QImage image = shot.toImage();
    // The width adds an 8-pixel frame on each side. The height adds 44 - 25 for the toolbar band,
    // 35 above the client and 8 below, so 360 becomes 422.
    EXPECT_EQ(image.size(), QSize(640 + 16, 360 + 44 - 25 + 35 + 8));
    // The caption band starts in the first title colour and the shade band is grey.
    const QColor top = image.pixelColor(200, 3);
    // The top row is close to a pure blue, with blue within 12 of 181 and red under 30.
    EXPECT_NEAR(top.blue(), 181, 12);
    EXPECT_LT(top.red(), 30);
    const QColor shade = image.pixelColor(200, form->nCaptionHeight - 3);
    // Equal red and blue mark the grey shade band at the bottom of the caption.
    EXPECT_EQ(shade.red(), shade.blue());
    // The card list's current (second) card is white, the panel around it blue-grey.
    const QPoint client = form->client()->geometry().topLeft();
    // The offset 16 + 8 reaches the card list inside the panel, and the added height lands inside
    // the second card.
    EXPECT_EQ(image.pixelColor(client + QPoint(16 + 8 + 300, 160 + 8 + 4 + 54 + 20)), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(client + QPoint(20, 345)), QColor(60, 99, 128));
    // The required name edit is pink while empty.
    EXPECT_EQ(image.pixelColor(client + QPoint(400, 96)), QColor(255, 200, 200));
    // The picture table is restored only after the form is closed.
    form->Close(true);
    SETPICTURES(saved);
}
