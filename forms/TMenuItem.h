#pragma once
// Menu entries with a text colour of their own (nClrText, -1 = the menu's colour). The
// colour shows on an entry that is neither selected nor disabled, in pop-up menus (TMenu)
// and on menu bars (TMenuBar); the rest of the painting is the style's.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <string>

class TMenuItem : public QAction
{
public:
    // The text (Windows-1252) may carry its shortcut after a TAB.
    TMenuItem(const std::string &text, QObject *parent);

    int nClrText = -1;
};

class TMenu : public QMenu
{
public:
    explicit TMenu(QWidget *parent = nullptr) : QMenu(parent) {}

    TMenuItem *AddItem(const std::string &text, int textColour = -1);

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;
};

class TMenuBar : public QMenuBar
{
public:
    explicit TMenuBar(QWidget *parent = nullptr) : QMenuBar(parent) {}

    TMenuItem *AddItem(const std::string &text, int textColour = -1);

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;
};
