/*
 * Holds the change-log window callback in a function-local static that the desktop sets, and adds
 * toolbar items through the ShellToolBar held in oToolBar. When either is absent the calls answer
 * none.
 */
#include "data/ModuleShell.h"

#include "data/Module.h"

#include <memory>

namespace {

ChangeLogWindowFunction &changeLogWindow()
{
    static ChangeLogWindowFunction window;
    return window;
}

std::shared_ptr<ShellToolBar> shellToolBar(const Value &toolBar)
{
    return std::dynamic_pointer_cast<ShellToolBar>(toolBar.object());
}

}  // namespace

void setChangeLogWindow(ChangeLogWindowFunction window)
{
    changeLogWindow() = std::move(window);
}

Value TModule::ChangeLog(const Value &address, const Value &resourceName)
{
    if (!changeLogWindow())
        return {};
    return changeLogWindow()(*this, address, resourceName);
}

Value TModule::AddButton(const List &arguments)
{
    const std::shared_ptr<ShellToolBar> toolBar = shellToolBar(oToolBar);
    if (!toolBar)
        return {};
    // Caption and tooltip are the first and fifth arguments; missing ones become none, and the
    // list is padded with none to seven before it is handed on.
    const Value caption = arguments.size() > 0 ? arguments[0] : Value();
    const Value toolTip = arguments.size() > 4 ? arguments[4] : Value();
    if (toolBar->hasButton(caption.text(), toolTip.text()))
        return {};
    List seven = arguments;
    seven.resize(7);
    return toolBar->addButton(seven);
}

Value TModule::AddSeparator(const List &arguments)
{
    const std::shared_ptr<ShellToolBar> toolBar = shellToolBar(oToolBar);
    if (!toolBar || toolBar->itemCount() == 0 || toolBar->lastItemIsSeparator())
        return {};
    return toolBar->addSeparator(arguments);
}
