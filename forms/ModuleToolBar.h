#pragma once
// A form's toolbar as the module record sees it: the value a desktop shell gives to
// BASEADDTOOLBAR, so that modules add their buttons and separators through
// TModule::AddButton and AddSeparator.
#include "data/ModuleShell.h"

#include <QPointer>

class QAction;
class TToolBar;

class ModuleToolBar : public ShellToolBar
{
public:
    explicit ModuleToolBar(TToolBar *toolBar);

    int itemCount() const override;
    bool lastItemIsSeparator() const override;
    bool hasButton(const std::string &caption, const std::string &toolTip) const override;
    // Caption, picture name, cargo, click callback (called without arguments), tooltip,
    // enabled, visible.
    Value addButton(const List &arguments) override;
    // The separator takes no settings; the arguments are not used.
    Value addSeparator(const List &arguments) override;

    TToolBar *toolBar() const { return m_toolBar; }

private:
    QPointer<TToolBar> m_toolBar;
};

// An item that ModuleToolBar added, as a value: the button or the separator.
class ToolBarItem : public Object
{
public:
    explicit ToolBarItem(QAction *action) : m_action(action) {}
    QAction *action() const { return m_action; }

private:
    QPointer<QAction> m_action;
};

// The toolbar as a value for BASEADDTOOLBAR.
Value moduleToolBarValue(TToolBar *toolBar);
