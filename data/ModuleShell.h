#pragma once
// What the module record asks of the desktop shell without depending on it: the shell's
// toolbar as a module sees it, and the change-log window. The desktop forms supply both
// (forms/ModuleToolBar.h, forms/ChangeLogWindow.h); without them the module record's
// shell operations do nothing and answer none.
#include "common/Value.h"

#include <functional>
#include <string>

class TModule;

// The toolbar that the shell hands to BASEADDTOOLBAR, held in the main module's oToolBar.
class ShellToolBar : public Object
{
public:
    virtual int itemCount() const = 0;
    virtual bool lastItemIsSeparator() const = 0;
    // Whether one of its buttons has this caption and this tooltip (Windows-1252).
    virtual bool hasButton(const std::string &caption, const std::string &toolTip) const = 0;
    // The toolbar's own add operations. A button takes seven arguments: caption, picture
    // name, cargo (the key that presses it), click callback, tooltip, enabled (default
    // true) and visible (default true). Each answers the new item, or none.
    virtual Value addButton(const List &arguments) = 0;
    virtual Value addSeparator(const List &arguments) = 0;
};

// Shows a module's change-log window modally: the module (its addresses), the address
// of the product page and the name of the change-log resource as the caller gave them.
using ChangeLogWindowFunction =
    std::function<Value(TModule &module, const Value &address, const Value &resourceName)>;
void setChangeLogWindow(ChangeLogWindowFunction window);
