/*
 * TMenu and TMenuBar share two helpers. One builds and appends a TMenuItem with its text colour.
 * The other recolours the style option after the base class has filled it, so the style paints
 * everything else as usual.
 */
#include "forms/TMenuItem.h"

#include "common/Ansi.h"
#include "kit/Colour.h"

#include <QStyleOptionMenuItem>

namespace {

// The option is left untouched for actions that are not TMenuItems, for a negative colour, and for
// entries that are selected or disabled. Only the Active and Inactive groups are set, so the
// Disabled colours stay the style's.
void applyTextColour(QStyleOptionMenuItem *option, const QAction *action, bool selected)
{
    const auto *item = dynamic_cast<const TMenuItem *>(action);
    if (!item || item->nClrText < 0 || selected || !action->isEnabled())
        return;
    // Every text role a style might use for the entry's label gets the colour, in both groups.
    const QColor colour = toQColor(item->nClrText);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            option->palette.setColor(group, role, colour);
}

template <class Menu>
TMenuItem *addItem(Menu *menu, const std::string &text, int textColour)
{
    // The menu becomes the item's QObject parent. The colour is set before the item is added, so
    // its first painting already uses it.
    auto *item = new TMenuItem(text, menu);
    item->nClrText = textColour;
    menu->addAction(item);
    return item;
}

}  // namespace

TMenuItem::TMenuItem(const std::string &text, QObject *parent) : QAction(toQt(text), parent) {}

TMenuItem *TMenu::AddItem(const std::string &text, int textColour)
{
    return addItem(this, text, textColour);
}

void TMenu::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const
{
    QMenu::initStyleOption(option, action);
    // An entry counts as selected when it is the menu's active, highlighted action.
    applyTextColour(option, action, action == activeAction());
}

TMenuItem *TMenuBar::AddItem(const std::string &text, int textColour)
{
    return addItem(this, text, textColour);
}

void TMenuBar::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const
{
    QMenuBar::initStyleOption(option, action);
    applyTextColour(option, action, action == activeAction());
}
