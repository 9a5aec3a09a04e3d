#pragma once
// The "Creando tablas..." window in which a database build runs: the build's log in a
// read-only memo, its questions in message boxes, and "Continuar" once it has ended.
#include "data/DatabaseBuilder.h"
#include "forms/TForm.h"

#include <QPointer>
#include <memory>

class QPlainTextEdit;
class QPushButton;

class BuildWindowForm : public BuildWindow
{
public:
    BuildWindowForm();
    ~BuildWindowForm() override;

    void write(const std::string &text) override;
    void setAlert(bool alert) override;
    void processEvents() override;
    bool askYesNo(const std::string &question) override;
    void message(const std::string &text) override;
    bool forcedCopyRequested() override;
    bool run(const std::function<bool(bool forced)> &build, bool autoClose) override;

    // The log as shown so far (Windows-1252, "\r\n" line breaks).
    std::string logText() const;

private:
    QPointer<TForm> m_form;
    QPlainTextEdit *m_log = nullptr;
    QPushButton *m_continue = nullptr;
    std::string m_text;
};

// Installs the window as the one every database build runs in.
void installBuildWindow();
