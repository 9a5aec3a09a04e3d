#pragma once
// The toolbar of a form's top band. Its buttons are actions that carry a Cargo: a key code
// (or a list of codes, 16 standing for Shift and 17 for Ctrl) that presses the button from
// the keyboard; a button may drop down a menu whose entries show their shortcut after a TAB.
#include "common/Value.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <functional>
#include <string>

class TToolButton : public QAction
{
public:
    explicit TToolButton(QObject *parent) : QAction(parent) {}

    Value Cargo;
    std::string cToolTip;  // as given (Windows-1252); empty when none was given
    std::function<void(TToolButton *)> OnClick;
    QMenu *oMenu = nullptr;

    // Presses the button: runs its OnClick.
    void Click();

    // Width limits of the button in design units; 0 = no limit.
    int nMinWidth() const { return m_minWidth; }
    int nMaxWidth() const { return m_maxWidth; }
    void setMinWidth(int units);
    void setMaxWidth(int units);

private:
    friend class TToolBar;
    // Applies the limits to the button's widget on every toolbar that shows it.
    void applyWidths();

    int m_minWidth = 0;
    int m_maxWidth = 0;
};

class TToolBar : public QToolBar
{
public:
    explicit TToolBar(QWidget *parent);

    // A button with a caption (Windows-1252), an optional picture name, a Cargo, a click
    // handler, a tooltip, and whether it is enabled and visible.
    TToolButton *AddButton(const std::string &caption, const std::string &pictureName = {}, Value cargo = {},
                           std::function<void(TToolButton *)> onClick = {}, const std::string &toolTip = {},
                           bool enabled = true, bool visible = true);
    QAction *AddSeparator();
    // A button that drops down a menu.
    TToolButton *AddMenuButton(const std::string &caption, QMenu *menu, const std::string &pictureName = {});
    QList<TToolButton *> buttons() const;
};
