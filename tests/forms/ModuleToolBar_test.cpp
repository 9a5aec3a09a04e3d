// Modules add their buttons and separators to the shell's toolbar through the module
// record: no button twice with the same caption and tooltip, no separator on an empty
// toolbar or after another separator, and the buttons work like the form's own.
#include "common/ProgramName.h"
#include "data/Module.h"
#include "data/ModuleRegistry.h"
#include "forms/ModuleToolBar.h"
#include "forms/TForm.h"
#include "forms/TToolBar.h"
#include "tests/forms/ToolbarForm.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

QAction *itemOf(const Value &value)
{
    auto item = std::dynamic_pointer_cast<ToolBarItem>(value.object());
    return item ? item->action() : nullptr;
}

}  // namespace

TEST(ModuleToolBar, ButtonsOnceByCaptionAndTooltipSeparatorsBetweenItems)
{
    TForm *form = toolbarForm();
    TModule module;
    module.oToolBar = moduleToolBarValue(form->oToolbar);
    int pressed = 0;
    const Value click = Value(Callback([&](const std::vector<Value> &) {
        ++pressed;
        return Value();
    }));

    EXPECT_TRUE(module.AddSeparator().isNil()) << "no separator on an empty toolbar";

    QAction *changes = itemOf(module.AddButton({"Cambios", "BMP_OK", 118, click, "Ver los cambios"}));
    ASSERT_NE(changes, nullptr);
    auto *button = dynamic_cast<TToolButton *>(changes);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Cambios");
    EXPECT_EQ(button->toolTip(), "Ver los cambios");
    EXPECT_TRUE(button->isEnabled());

    struct Case
    {
        const char *caption;
        const char *toolTip;
        bool added;
    };
    const Case cases[] = {
        {"Cambios", "Ver los cambios", false},
        {"Cambios", "Otra cosa", true},
        {"Cambios", "", true},
        {"Cambios", "", false},
        {"Novedades", "Ver los cambios", true},
    };
    for (const Case &c : cases) {
        const int before = int(form->oToolbar->actions().size());
        const bool added = itemOf(module.AddButton({c.caption, Value(), Value(), Value(), c.toolTip})) != nullptr;
        EXPECT_EQ(added, c.added) << c.caption << " / " << c.toolTip;
        EXPECT_EQ(int(form->oToolbar->actions().size()), before + (c.added ? 1 : 0));
    }

    QAction *separator = itemOf(module.AddSeparator());
    ASSERT_NE(separator, nullptr);
    EXPECT_TRUE(separator->isSeparator());
    EXPECT_TRUE(module.AddSeparator().isNil()) << "no second separator in a row";
    QAction *disabled = itemOf(module.AddButton({"Salir", Value(), Value(), Value(), "", false}));
    ASSERT_NE(disabled, nullptr);
    EXPECT_FALSE(disabled->isEnabled());
    EXPECT_NE(itemOf(module.AddSeparator()), nullptr);

    // The key in the cargo presses the module's button like any of the form's.
    form->Show();
    QTest::keyClick(form, Qt::Key_F7);
    EXPECT_EQ(pressed, 1);
    form->Close(true);
}

TEST(ModuleToolBar, NothingWithoutAToolbar)
{
    TModule module;
    EXPECT_TRUE(module.AddButton({"Cambios"}).isNil());
    EXPECT_TRUE(module.AddSeparator().isNil());

    // A toolbar that has gone with its form takes nothing either.
    QPointer<TForm> form = toolbarForm();
    module.oToolBar = moduleToolBarValue(form->oToolbar);
    EXPECT_NE(itemOf(module.AddButton({"Cambios"})), nullptr);
    delete form;
    EXPECT_TRUE(module.AddButton({"Otro"}).isNil());
    EXPECT_TRUE(module.AddSeparator().isNil());
}

namespace {

// A main module that puts its buttons on the shell's toolbar when the shell hands it over.
class ToolbarModule : public TModule
{
public:
    Value AddToolBar(const Value &owner) override
    {
        auto main = std::dynamic_pointer_cast<TModule>(owner.object());
        return main ? main->AddButton({"Cambios", Value(), Value(), Value(), "Ver los cambios"}) : Value();
    }
    Value AddToolBarAfter(const Value &owner) override
    {
        auto main = std::dynamic_pointer_cast<TModule>(owner.object());
        return main ? main->AddSeparator() : Value();
    }
};

}  // namespace

TEST(ModuleToolBar, ShellHandsItsToolbarToTheModules)
{
    const std::string registeredName = SELFNAME();
    resetModuleRegistry();
    auto module = std::make_shared<ToolbarModule>();
    module->cName = registeredName;
    module->lPrincipal = true;
    REGISTERMODULE(module);

    TForm *form = toolbarForm();
    BASEADDTOOLBAR(moduleToolBarValue(form->oToolbar));
    const QList<QAction *> items = form->oToolbar->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), "Cambios");
    EXPECT_TRUE(items[1]->isSeparator());

    form->Close(true);
    resetModuleRegistry();
    EXPECT_EQ(SELFNAME(), registeredName);
}
