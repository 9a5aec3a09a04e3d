#pragma once
// The question "Yes, No or Cancel" that a form asks before it closes with changes. Tests
// (and the pictures of the question) replace what answers it.
#include <QMessageBox>
#include <functional>
#include <string>

using CloseQuestionHandler = std::function<QMessageBox::StandardButton(QWidget *parent, const std::string &text)>;
// Returns the handler in force before; an empty one puts the message box back.
CloseQuestionHandler setCloseQuestionHandler(CloseQuestionHandler handler);
// The message box as it is shown (not yet shown), for the handler of a test to look at.
QMessageBox *makeCloseQuestion(QWidget *parent, const std::string &text);
// Yes, No or Cancel.
QMessageBox::StandardButton MSGYESNOCANCEL(QWidget *parent, const std::string &text);
