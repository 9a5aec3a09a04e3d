#pragma once
// The variation picker: one button per variation of an article, laid out in rows over the
// capture form. The click on a button takes that variation.
#include "data/DataSource.h"
#include "touch/TMetroForm.h"

#include <optional>
#include <string>

class TButtonEx;

// Sizes of the picker for a capture form of width x height and the given number of
// variations. Button and client sizes are in design units; the client size is already
// multiplied by the scale percentage.
struct VariationPickerLayout
{
    int columns = 0;       // 6, or 3 on a portrait capture form
    int buttonWidth = 0;
    int buttonHeight = 0;
    int rows = 0;          // rows the picker is sized for
    int perRow = 0;        // buttons per row
    int clientWidth = 0;
    int clientHeight = 0;
    // Top-left corner of the index-th button (from 0).
    int buttonLeft(int index) const { return 20 + (perRow ? index % perRow : 0) * (buttonWidth + 14); }
    int buttonTop(int index) const { return 20 + (perRow ? index / perRow : 0) * (buttonHeight + 16); }
};
VariationPickerLayout variationPickerLayout(int width, int height, int count, int scalePercent);

// The article's variations in line order: Variacion, Nombre, Precio, Stock, CBarras.
Rows loadVariations(TDataSource &db, const std::string &article);

struct VariationChoice
{
    std::string cVariacion, cNombre, cCBarras;
    double nPrecio = 0;
    double nStock = 0;
};

class TVariaciones : public TMetroForm
{
public:
    explicit TVariaciones(QWidget *captureForm);

    std::string cArticulo;
    std::string cVariacion, cCBarras, cNombre;
    double nPrecio = 0;
    double nStock = 0;

    // Fills the picker with the article's variations and sizes it for the capture form's
    // size (the parent's, unless given).
    void Load(TDataSource &db, const std::string &article, QSize captureSize = {});
    void OkClick(TButtonEx *button);

    // Raised by OkClick before the form closes (the form deletes itself once closed).
    std::function<void(const VariationChoice &)> OnChoose;
    const VariationPickerLayout &layout() const { return m_layout; }

private:
    VariationPickerLayout m_layout;
};

// Opens the picker over the capture form, waits and answers the chosen variation; none
// when it was closed any other way.
std::optional<VariationChoice> PICKVARIATION(QWidget *captureForm, TDataSource &db, const std::string &article);
