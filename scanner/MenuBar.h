#pragma once
// The bar across the top of the scanner's full-screen forms: 66 units high, with the
// menu button (the "MenuIco" picture, flat, never taking the focus) at its left.
#include <functional>

class QWidget;
class TBevel;
class TButtonEx;

TBevel *createTopBar(QWidget *client, int pane);
TButtonEx *createMenuButton(TBevel *bar, int pane, std::function<void()> onClick);
