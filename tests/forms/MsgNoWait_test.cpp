/*
 * Tests the please-wait window made by MSGNOWAIT. While its handle lives, the forms shown before
 * it are disabled. When the handle ends, by scope end or by an exception, only the forms it
 * disabled are enabled again. ThreeForms shows three forms with the middle one already disabled,
 * so each test can see that it stays disabled. Called by name through FUNCEXECUTE, the window
 * lasts as long as any copy of the returned Value. The window also refuses a plain close, and
 * SetText sizes it as a new window of that text would be.
 */
#include "common/CallByName.h"
#include "forms/FormsRegistration.h"
#include "forms/MsgNoWait.h"

#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The form is shown at once and left open; ThreeForms or the test closes it.
TForm *shownForm(const char *caption)
{
    auto *form = new TForm;
    form->nClientWidth = 200;
    form->nClientHeight = 100;
    form->setCaption(caption);
    form->Show();
    return form;
}

struct ThreeForms
{
    ThreeForms() : first(shownForm("uno")), second(shownForm("dos")), third(shownForm("tres"))
    {
        second->setEnabled(false);
    }
    // The QPointer is null for a form already deleted, so only the forms still alive are closed.
    ~ThreeForms()
    {
        for (TForm *form : {first.data(), second.data(), third.data()})
            if (form)
                form->Close(true);
    }
    QPointer<TForm> first, second, third;
};

}  // namespace

TEST(MsgNoWait, DisablesTheOtherFormsAndReEnablesOnlyThose)
{
    ThreeForms forms;
    QPointer<TForm> opened;
    {
        // The form passed in is disabled like the others, as the next checks show.
        MsgNoWait wait = MSGNOWAIT("Abriendo la empresa. Por favor, espere...", forms.first);
        ASSERT_TRUE(wait.window());
        EXPECT_TRUE(wait.window()->isVisible());
        EXPECT_TRUE(wait.window()->isEnabled());
        EXPECT_FALSE(forms.first->isEnabled());
        EXPECT_FALSE(forms.second->isEnabled());
        EXPECT_FALSE(forms.third->isEnabled());
        // A form opened while the window is up is neither disabled nor re-enabled by it.
        opened = shownForm("nuevo");
        opened->setEnabled(false);
        wait.SetText("Otro texto");
        EXPECT_EQ(wait.window()->cText(), "Otro texto");
    }
    EXPECT_TRUE(forms.first->isEnabled());
    EXPECT_FALSE(forms.second->isEnabled());  // it was disabled before
    EXPECT_TRUE(forms.third->isEnabled());
    // The window did not disable this form, so it does not enable it again either.
    EXPECT_FALSE(opened->isEnabled());
    opened->Close(true);
}

TEST(MsgNoWait, TheHandleReEnablesTheFormsWhenTheCallerThrows)
{
    ThreeForms forms;
    QPointer<TMsgNoWait> window;
    // The throw leaves the block, and the handle's destructor runs during unwinding.
    EXPECT_THROW(
        {
            MsgNoWait wait = MSGNOWAIT("Guardando el documento. Por favor, espere...");
            window = wait.window();
            EXPECT_FALSE(forms.third->isEnabled());
            throw std::runtime_error("fallo");
        },
        std::runtime_error);
    EXPECT_TRUE(forms.first->isEnabled());
    EXPECT_FALSE(forms.second->isEnabled());
    EXPECT_TRUE(forms.third->isEnabled());
    // The window may be gone, with the QPointer null, or only hidden; either passes.
    EXPECT_TRUE(!window || !window->isVisible());
}

TEST(MsgNoWait, ByNameTheWindowLivesAsLongAsTheValue)
{
    registerFormsProcedures();
    ThreeForms forms;
    {
        Value wait = FUNCEXECUTE("MSGNOWAIT", {Value("Abriendo la empresa. Por favor, espere...")});
        ASSERT_TRUE(wait.isObject());
        EXPECT_FALSE(forms.first->isEnabled());
        // The copy keeps the window up after the first Value is cleared, and the forms come back
        // only when the copy goes at the end of the block.
        Value copy = wait;
        wait = Value();
        EXPECT_FALSE(forms.first->isEnabled());
    }
    EXPECT_TRUE(forms.first->isEnabled());
    EXPECT_FALSE(forms.second->isEnabled());
    EXPECT_TRUE(forms.third->isEnabled());
}

TEST(MsgNoWait, RefusesTheUsersClose)
{
    MsgNoWait wait = MSGNOWAIT("Espere...");
    // The window manager's close (Alt+F4, the system menu) is a plain close.
    EXPECT_FALSE(wait.window()->close());
    // Pending events run before the check, so a close or delete posted by the refusal would
    // already have taken effect.
    QApplication::processEvents();
    ASSERT_TRUE(wait.window());
    EXPECT_TRUE(wait.window()->isVisible());
}

// A new text is laid out as the first one: the window fits it the same way.
TEST(MsgNoWait, ANewTextIsSizedAsTheFirstOne)
{
    std::string longText;
    // Eighty words make a 640-character text that wraps over many lines.
    for (int i = 0; i < 80; ++i)
        longText += "palabra ";
    MsgNoWait first = MSGNOWAIT(longText);
    const QSize sized = first.window()->size();
    MsgNoWait second = MSGNOWAIT("Un momento");
    const int shortHeight = second.window()->height();
    second.SetText(longText);
    // After SetText, the window has the exact size of a window made with the long text, and the
    // short text brings back the short height.
    EXPECT_EQ(second.window()->size(), sized);
    EXPECT_GT(sized.height(), shortHeight);
    second.SetText("Un momento");
    EXPECT_EQ(second.window()->height(), shortHeight);
}
