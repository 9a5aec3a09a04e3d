/*
 * Asks the Yes/No/Cancel close question through a replaceable handler kept in a function-local
 * static, or, when none is set, through the Spanish-labelled box that makeCloseQuestion builds.
 * setCloseQuestionHandler swaps the handler and returns the old one, so a test can put it back
 * afterwards.
 */
#include "forms/CloseQuestion.h"

#include "common/Ansi.h"

#include <QAbstractButton>

namespace {
CloseQuestionHandler &handler()
{
    static CloseQuestionHandler current;
    return current;
}
}  // namespace

CloseQuestionHandler setCloseQuestionHandler(CloseQuestionHandler next)
{
    CloseQuestionHandler before = std::move(handler());
    handler() = std::move(next);
    return before;
}

QMessageBox *makeCloseQuestion(QWidget *parent, const std::string &text)
{
    auto *box = new QMessageBox(QMessageBox::Question, parent ? parent->windowTitle() : QString(), toQt(text),
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    // Yes is the default button, so Return answers Sí.
    box->setDefaultButton(QMessageBox::Yes);
    box->button(QMessageBox::Yes)->setText(QStringLiteral("Sí"));
    box->button(QMessageBox::No)->setText(QStringLiteral("No"));
    box->button(QMessageBox::Cancel)->setText(QStringLiteral("Cancelar"));
    return box;
}

QMessageBox::StandardButton MSGYESNOCANCEL(QWidget *parent, const std::string &text)
{
    // A set handler answers instead of the box, which is then never built.
    if (handler())
        return handler()(parent, text);
    QMessageBox *box = makeCloseQuestion(parent, text);
    const int answer = box->exec();
    delete box;
    // exec returns the standard button that was pressed, so the cast gives Yes, No or Cancel.
    return QMessageBox::StandardButton(answer);
}
