/*
 * Shows an article's variations as a grid of buttons over the capture form and answers the one
 * tapped. Load reads the rows, sizes the form and makes one button per row; a click copies that
 * row's fields into the form and goes on to OkClick, which raises OnChoose and closes it.
 * PICKVARIATION sets OnChoose before the modal wait, so the choice lands in its local result.
 */
#include "scanner/Variaciones.h"

#include "kit/Application.h"
#include "kit/Colour.h"
#include "kit/Fonts.h"
#include "kit/Layout.h"
#include "kit/TButtonEx.h"
#include "touch/Monitor.h"

#include <algorithm>
#include <cmath>

VariationPickerLayout variationPickerLayout(int width, int height, int count, int scalePercent)
{
    VariationPickerLayout layout;
    // Landscape gets 6 columns and portrait 3, and the button width leaves room for two more as
    // margins. For 800x480 and 7 variations: width round(800/8)=100, height round(6000/98)=61,
    // rows (7+5)/6=2, perRow 4, content 4*114+26=482 by 2*77+26=180.
    layout.columns = width < height ? 3 : 6;
    layout.buttonWidth = int(std::lround(double(width) / (layout.columns + 2)));
    layout.buttonHeight = int(std::lround(60.0 * layout.buttonWidth / 98.0));
    // Sized with room to spare; at least one row so that an article without variations
    // still gives a (buttonless) picker instead of a division by zero.
    layout.rows = std::max(1, (count + 5) / layout.columns);
    // Rounding up spreads the buttons evenly over the rows; with no variations perRow is 0, which
    // buttonLeft and buttonTop allow for, and the width falls to its 290 minimum.
    layout.perRow = (count + layout.rows - 1) / layout.rows;
    const int contentWidth = std::max(290, layout.perRow * (layout.buttonWidth + 14) + 26);
    const int contentHeight = layout.rows * (layout.buttonHeight + 16) + 26;
    layout.clientWidth = contentWidth * scalePercent / 100;
    layout.clientHeight = contentHeight * scalePercent / 100;
    return layout;
}

Rows loadVariations(TDataSource &db, const std::string &article)
{
    return db.QueryArray("SELECT Variacion, Nombre, Precio, Stock, CBarras FROM Variaciones WHERE Articulo=? "
                         "ORDER BY NLinea",
                         {Value(article)});
}

TVariaciones::TVariaciones(QWidget *captureForm) : TMetroForm(captureForm)
{
    nSlide = 15;
    nBorderStyle = bsSPLASH;
    nClientWidth = 298;
    nClientHeight = 102;
    lCentered = true;
    setCaption("Variaciones");
    setPaneColour(rgbColour(64, 128, 128));
    setFont(makeFont("Arial Narrow", 16));
    Create();
}

void TVariaciones::Load(TDataSource &db, const std::string &article, QSize captureSize)
{
    cArticulo = article;
    if (!captureSize.isValid())
        captureSize = oParentForm ? oParentForm->size() : QSize(800, 480);
    const Rows rows = loadVariations(db, article);
    m_layout = variationPickerLayout(captureSize.width(), captureSize.height(), int(rows.size()),
                                     Application().nScale());
    // The client size already carries the scale; the kit scales design units again.
    const int scale = std::max(1, Application().nScale());
    // Dividing back by the scale hands the kit unscaled units: at 150 the width 482 became 723,
    // and 723*100/150 gives 482 again; max keeps a zero scale from dividing by zero.
    setClientSize(m_layout.clientWidth * 100 / scale, m_layout.clientHeight * 100 / scale);
    for (size_t i = 0; i < rows.size(); ++i) {
        // The caption is the variation's code, the first column; OkClick reads it back from there.
        auto *button = new TButtonEx(client(), rows[i].empty() ? std::string() : rows[i][0].toString());
        button->setFont(makeFont("Arial Narrow", 16, QFont::Bold));
        setBounds(button, m_layout.buttonLeft(int(i)), m_layout.buttonTop(int(i)), m_layout.buttonWidth,
                  m_layout.buttonHeight);
        // Copied into the handler because rows ends with Load; a missing column gives an empty
        // string or 0.
        const Row row = rows[i];
        button->OnClick = [this, row](TButtonEx *clicked) {
            cNombre = row.size() > 1 ? row[1].toString() : std::string();
            nPrecio = row.size() > 2 ? row[2].number() : 0;
            nStock = row.size() > 3 ? row[3].number() : 0;
            cCBarras = row.size() > 4 ? row[4].toString() : std::string();
            OkClick(clicked);
        };
        button->show();
    }
    const QRect monitor = monitorRect(this);
    move(monitor.center() - rect().center());
}

void TVariaciones::OkClick(TButtonEx *button)
{
    cVariacion = button->cCaption();
    // OnChoose runs before Close, while the form and its values still stand.
    if (OnChoose)
        OnChoose(VariationChoice{cVariacion, cNombre, cCBarras, nPrecio, nStock});
    nModalResult = 1;
    Close(true);
}

std::optional<VariationChoice> PICKVARIATION(QWidget *captureForm, TDataSource &db, const std::string &article)
{
    std::optional<VariationChoice> chosen;
    auto *picker = new TVariaciones(captureForm);
    picker->Load(db, article);
    // ShowModal waits for the form to close, so chosen still exists when OnChoose fires; any other
    // close leaves it empty.
    picker->OnChoose = [&chosen](const VariationChoice &choice) { chosen = choice; };
    picker->ShowModal();
    return chosen;
}
