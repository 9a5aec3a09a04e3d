/*
 * Adapts a TToolBar to the shell's toolbar interface. Queries read the bar's actions and buttons,
 * and additions forward to AddButton or AddSeparator and wrap the resulting action in a
 * ToolBarItem value. The toolbar is held by a QPointer, so once it is destroyed every method
 * answers zero, false or an empty value.
 */
#include "forms/ModuleToolBar.h"

#include "common/Ansi.h"
#include "forms/TToolBar.h"

#include <memory>

namespace {

Value itemValue(QAction *action)
{
    // A null action gives an empty value rather than an item.
    if (!action)
        return {};
    return Value(std::shared_ptr<Object>(std::make_shared<ToolBarItem>(action)));
}

bool flag(const List &arguments, size_t index)
{
    // A missing or non-logical argument counts as true, so enabled and visible default to on.
    return index < arguments.size() && arguments[index].isLogical() ? arguments[index].logical() : true;
}

}  // namespace

ModuleToolBar::ModuleToolBar(TToolBar *toolBar) : m_toolBar(toolBar) {}

int ModuleToolBar::itemCount() const
{
    return m_toolBar ? int(m_toolBar->actions().size()) : 0;
}

bool ModuleToolBar::lastItemIsSeparator() const
{
    return m_toolBar && !m_toolBar->actions().isEmpty() && m_toolBar->actions().last()->isSeparator();
}

bool ModuleToolBar::hasButton(const std::string &caption, const std::string &toolTip) const
{
    if (!m_toolBar)
        return false;
    for (const TToolButton *button : m_toolBar->buttons())
        if (fromQt(button->text()) == caption && button->cToolTip == toolTip)
            return true;
    return false;
}

Value ModuleToolBar::addButton(const List &arguments)
{
    if (!m_toolBar)
        return {};
    const auto argument = [&](size_t index) { return index < arguments.size() ? arguments[index] : Value(); };
    std::function<void(TToolButton *)> onClick;
    // Only a callback argument becomes a click handler; anything else leaves the button with an
    // empty handler.
    if (const Value click = argument(3); click.isCallback())
        onClick = [click](TToolButton *) { click.call(); };
    return itemValue(m_toolBar->AddButton(argument(0).text(), argument(1).text(), argument(2), std::move(onClick),
                                          argument(4).text(), flag(arguments, 5), flag(arguments, 6)));
}

Value ModuleToolBar::addSeparator(const List &)
{
    return m_toolBar ? itemValue(m_toolBar->AddSeparator()) : Value();
}

Value moduleToolBarValue(TToolBar *toolBar)
{
    return Value(std::shared_ptr<Object>(std::make_shared<ModuleToolBar>(toolBar)));
}
