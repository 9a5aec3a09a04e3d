/*
 * Builds the 800 by 66 bar aligned to the top of a full-screen form, and its 66-unit square menu
 * button aligned to the bar's left.
 */
#include "scanner/MenuBar.h"

#include "kit/Layout.h"
#include "kit/TBevel.h"
#include "kit/TButtonEx.h"

TBevel *createTopBar(QWidget *client, int pane)
{
    auto *bar = new TBevel(client);
    setBounds(bar, 0, 0, 800, 66);
    bar->setPaneColour(pane);
    setAlign(bar, alTOP);
    return bar;
}

TButtonEx *createMenuButton(TBevel *bar, int pane, std::function<void()> onClick)
{
    auto *button = new TButtonEx(bar);
    setBounds(button, 0, 0, 66, 66);
    button->setBitmap("MenuIco", 48, 48);
    button->setPaneColour(pane);
    button->setStyle(2);
    button->setFocusPolicy(Qt::NoFocus);
    // The wrapper drops the button argument, so callers pass a plain callback.
    button->OnClick = [onClick = std::move(onClick)](TButtonEx *) { onClick(); };
    setAlign(button, alLEFT);
    return button;
}
