/*
 * TToolBar builds its buttons as TToolButton actions. AddButton sets caption, icon, Cargo,
 * handler, tooltip and state, then routes the action's triggered signal to Click, which runs
 * OnClick. Width limits are kept in design units on the action and pushed onto the widget that
 * each toolbar made for it. AddMenuButton builds on AddButton, and buttons() picks the
 * TToolButtons out of the toolbar's actions.
 */
#include "forms/TToolBar.h"

#include "common/Ansi.h"
#include "kit/Application.h"
#include "kit/Pictures.h"

#include <QToolButton>
#include <algorithm>

void TToolButton::Click()
{
    // A button without a handler does nothing when pressed.
    if (OnClick)
        OnClick(this);
}

void TToolButton::setMinWidth(int units)
{
    // A negative width is stored as 0, which means no limit.
    m_minWidth = std::max(0, units);
    applyWidths();
}

void TToolButton::setMaxWidth(int units)
{
    m_maxWidth = std::max(0, units);
    applyWidths();
}

void TToolButton::applyWidths()
{
    // An action can be added to several toolbars, so every toolbar it belongs to is visited.
    // Objects that are not toolbars, and toolbars that made no widget for it, are skipped.
    for (QObject *object : associatedObjects()) {
        auto *toolbar = qobject_cast<QToolBar *>(object);
        QWidget *widget = toolbar ? toolbar->widgetForAction(this) : nullptr;
        if (!widget)
            continue;
        // A limit of 0 maps to Qt's own extremes: a minimum of 0 and a maximum of QWIDGETSIZE_MAX.
        // Any other limit is scaled from design units to pixels.
        widget->setMinimumWidth(m_minWidth ? scaled(m_minWidth) : 0);
        widget->setMaximumWidth(m_maxWidth ? scaled(m_maxWidth) : QWIDGETSIZE_MAX);
    }
}

TToolBar::TToolBar(QWidget *parent) : QToolBar(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setMovable(false);
    setFloatable(false);
}

TToolButton *TToolBar::AddButton(const std::string &caption, const std::string &pictureName, Value cargo,
                                 std::function<void(TToolButton *)> onClick, const std::string &toolTip,
                                 bool enabled, bool visible)
{
    // The toolbar is the button's parent and owns it.
    auto *button = new TToolButton(this);
    button->setText(toQt(caption));
    const QPixmap pixmap = picture(pictureName);
    // An unknown picture name gives a null pixmap, and the button then has no icon.
    if (!pixmap.isNull())
        button->setIcon(QIcon(pixmap));
    button->Cargo = std::move(cargo);
    button->OnClick = std::move(onClick);
    button->cToolTip = toolTip;
    if (!toolTip.empty())
        button->setToolTip(toQt(toolTip));
    button->setEnabled(enabled);
    button->setVisible(visible);
    // The button is the context object, so the connection ends when the button is destroyed.
    connect(button, &QAction::triggered, button, [button] { button->Click(); });
    addAction(button);
    // The widths can only be applied after addAction, because the toolbar creates the button's
    // widget there.
    button->applyWidths();
    return button;
}

QAction *TToolBar::AddSeparator()
{
    return addSeparator();
}

TToolButton *TToolBar::AddMenuButton(const std::string &caption, QMenu *menu, const std::string &pictureName)
{
    // Built as a plain button first, so it gets the same caption, picture and width handling.
    TToolButton *button = AddButton(caption, pictureName);
    button->oMenu = menu;
    button->setMenu(menu);
    // InstantPopup makes a press open the menu at once. If the widget is not a QToolButton, the
    // pop-up mode is left as it is.
    if (auto *tool = qobject_cast<QToolButton *>(widgetForAction(button)))
        tool->setPopupMode(QToolButton::InstantPopup);
    return button;
}

QList<TToolButton *> TToolBar::buttons() const
{
    QList<TToolButton *> result;
    for (QAction *action : actions())
        if (auto *button = dynamic_cast<TToolButton *>(action))
            result.append(button);
    return result;
}
