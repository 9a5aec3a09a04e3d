/*
 * Routes every desktop message box through messageBox. messageBox gives the kind, text and title
 * to the handler when one is set, and otherwise shows a QMessageBox over the active form. The
 * handler lives in a function-local static; setDesktopMessageHandler swaps it and returns the
 * previous one. registerDesktopQuestions exposes MSGNOYES by name.
 */
#include "forms/DesktopMessages.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/CallByName.h"
#include "data/Empresas.h"
#include "kit/Application.h"

#include <QMessageBox>

namespace {

DesktopMessageHandler &handler()
{
    static DesktopMessageHandler current;
    return current;
}

bool messageBox(DesktopMessageKind kind, const std::string &text, const std::string &title)
{
    if (handler())
        return handler()(kind, text, title);
    QWidget *parent = Application().activeForm();
    // An empty title falls back to "Atención".
    const QString caption = toQt(title.empty() ? std::string("Atención"_ansi) : title);
    switch (kind) {
    case DesktopMessageKind::Information:
        // Information and warning boxes report true once closed.
        QMessageBox::information(parent, caption, toQt(text));
        return true;
    case DesktopMessageKind::Warning:
        QMessageBox::warning(parent, caption, toQt(text));
        return true;
    case DesktopMessageKind::Question:
        // Only the Yes button gives true; No or closing the box gives false. The two question
        // kinds differ only in the preselected button.
        return QMessageBox::question(parent, caption, toQt(text), QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::Yes) == QMessageBox::Yes;
    case DesktopMessageKind::QuestionNoFirst:
        return QMessageBox::question(parent, caption, toQt(text), QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    }
    // Reached only for a kind value outside the four enumerators.
    return false;
}

}  // namespace

DesktopMessageHandler setDesktopMessageHandler(DesktopMessageHandler next)
{
    DesktopMessageHandler previous = std::move(handler());
    handler() = std::move(next);
    return previous;
}

void MSGINFO(const std::string &text, const std::string &title)
{
    messageBox(DesktopMessageKind::Information, text, title);
}

void MSGWARNING(const std::string &text, const std::string &title)
{
    messageBox(DesktopMessageKind::Warning, text, title);
}

bool MSGYESNO(const std::string &text, const std::string &title)
{
    return messageBox(DesktopMessageKind::Question, text, title);
}

bool MSGNOYES(const std::string &text, const std::string &title)
{
    return messageBox(DesktopMessageKind::QuestionNoFirst, text, title);
}

void registerDesktopQuestions()
{
    // An existing function of that name is kept. The registered one asks with its first argument
    // as text, or with empty text when there is no argument.
    if (!FUNCEXISTS(EmpresaNames::askNoYes))
        registerFunction(EmpresaNames::askNoYes, [](const Arguments &arguments) {
            return Value(MSGNOYES(arguments.empty() ? std::string() : arguments[0].text()));
        });
}
