#include "grid/TEditBrowse.h"
#include "kit/Colour.h"
#include "kit/TButtonEx.h"
#include "kit/TLabel.h"
#include "touch/TMetroForm.h"
#include "touch/XKeyboard.h"

namespace {

// Pictures come in pairs for the two styles: "...1" for the light one, "...2" for the dark.
std::string pictureForStyle(const std::string &name, int style)
{
    if (name.empty())
        return name;
    std::string result = name;
    if (style == 0 && result.back() == '2')
        result.back() = '1';
    else if (style == 2 && result.back() == '1')
        result.back() = '2';
    return result;
}

void styleButton(TButtonEx *button, int style)
{
    button->setStyle(style);
    const std::string picture = pictureForStyle(button->cBitmap(), style);
    if (picture != button->cBitmap())
        button->setBitmap(picture);
}

// The dark style gives the grid a flat dark-teal header and selection with white texts;
// the others give it the themed header and the rounded selection box with grey texts.
void styleGrid(TEditBrowse &grid, int style)
{
    const int white = rgbColour(255, 255, 255);
    const int grey = rgbColour(96, 96, 96);
    const int texts = style == 2 ? white : grey;
    if (style == 2) {
        grid.nHeaderStyle = GridModel::hsFLAT;
        grid.nClrPaneHeader = rgbColour(65, 102, 110);
        grid.nSelStyle = GridModel::msDEFAULT;
        grid.nClrSelFocusPane = rgbColour(115, 152, 160);
        grid.nClrSelPane = rgbColour(134, 176, 184);
    } else {
        grid.nHeaderStyle = GridModel::hsDEFAULT;
        grid.nSelStyle = GridModel::msOFFICE2007;
    }
    for (const auto &column : grid.aColumns)
        column->nClrText = texts;
    grid.nClrSelText = texts;
    grid.nClrSelFocusText = texts;
}

} // namespace

void SETSTYLE(QWidget *controls, int style)
{
    if (!controls)
        return;
    for (QObject *object : controls->children()) {
        auto *control = qobject_cast<QWidget *>(object);
        if (!control || control->isWindow())
            continue;
        if (auto *button = dynamic_cast<TButtonEx *>(control)) {
            styleButton(button, style);
        } else if (auto *label = dynamic_cast<TLabel *>(control)) {
            label->setTextColour(style == 2 ? rgbColour(255, 255, 255) : rgbColour(96, 96, 96));
        } else if (auto *grid = dynamic_cast<TEditBrowse *>(control)) {
            styleGrid(*grid, style);
        } else if (auto *keyboard = dynamic_cast<XKeyboard *>(control)) {
            keyboard->SetStyle(style);
        } else {
            SETSTYLE(control, style);
        }
        control->update();
    }
}
