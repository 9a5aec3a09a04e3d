/*
 * Implements BuildWindow with a modal dialog. run shows the form and starts the build from a
 * zero-delay timer. write appends to an accumulated log and rewrites the memo, while askYesNo and
 * message open message boxes over the form. "Continuar" stays disabled until the build returns,
 * and the close handler refuses to close while it is disabled. installBuildWindow registers a
 * factory, so each build gets a new window.
 */
#include "scanner/BuildWindowForm.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "forms/TForm.h"
#include "kit/Application.h"
#include "kit/Fonts.h"
#include "kit/Layout.h"

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

namespace {
// The text goes through toQt, then "\r\n" line breaks are reduced to "\n".
QString shown(const std::string &text)
{
    QString s = toQt(text);
    s.replace("\r\n", "\n");
    return s;
}
}

BuildWindowForm::BuildWindowForm()
{
    m_form = new TForm(Application().activeForm());
    m_form->cClassName = "TCrearTablas";
    m_form->nBorderStyle = TForm::bsDIALOG;
    m_form->lMaxButton = m_form->lMinButton = false;
    m_form->lHelpIcon = false;
    m_form->nClientWidth = 445;
    m_form->nClientHeight = 234;
    m_form->lCentered = true;
    m_form->setCaption("Creando tablas...");
    m_form->Create();
    // The window must not go away while the build runs; "Continuar" closes it.
    m_form->OnClose = [this](TForm *) { return m_continue->isEnabled(); };

    m_log = new QPlainTextEdit(m_form->client());
    m_log->setReadOnly(true);
    m_log->setFont(makeFont("Courier New", 9));
    setBounds(m_log, 4, 4, 435, 190);

    m_continue = new QPushButton("Continuar", m_form->client());
    m_continue->setDefault(true);
    m_continue->setEnabled(false);
    setBounds(m_continue, 180, 200, 85, 26);
    // Modal result 1 is set before closing, so ShowModal returns with it.
    QObject::connect(m_continue, &QPushButton::clicked, m_form, [this] {
        m_form->nModalResult = 1;
        m_form->Close();
    });
}

BuildWindowForm::~BuildWindowForm()
{
    // Here the form exists only if run never showed it. After run, the QPointer is null and
    // nothing is closed twice.
    if (m_form)
        m_form->Close(true);
}

void BuildWindowForm::write(const std::string &text)
{
    // The whole log is kept and the memo is rewritten each time. The scroll to the maximum keeps
    // the newest text in sight.
    m_text += text;
    m_log->setPlainText(shown(m_text));
    m_log->verticalScrollBar()->setValue(m_log->verticalScrollBar()->maximum());
}

void BuildWindowForm::setAlert(bool alert)
{
    QPalette palette = m_log->palette();
    // An alert turns the memo text red. Clearing it restores the application's default text
    // colour.
    palette.setColor(QPalette::Text, alert ? QColor(255, 0, 0) : QApplication::palette().color(QPalette::Text));
    m_log->setPalette(palette);
}

void BuildWindowForm::processEvents()
{
    // This lets the window repaint and respond while a long build runs inside the timer callback.
    QApplication::processEvents();
}

bool BuildWindowForm::askYesNo(const std::string &question)
{
    return QMessageBox::question(m_form, shown("Atención"_ansi), shown(question), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void BuildWindowForm::message(const std::string &text)
{
    QMessageBox::information(m_form, shown("Atención"_ansi), shown(text));
}

bool BuildWindowForm::forcedCopyRequested()
{
    Qt::KeyboardModifiers held = QApplication::queryKeyboardModifiers();
    // A forced copy needs both Shift and Ctrl held at the moment the build starts.
    return (held & Qt::ShiftModifier) && (held & Qt::ControlModifier);
}

bool BuildWindowForm::run(const std::function<bool(bool forced)> &build, bool autoClose)
{
    bool success = false;
    // The build starts once the window is on screen, so its log is seen as it grows.
    QTimer::singleShot(0, m_form, [&] {
        success = build(forcedCopyRequested());
        m_continue->setEnabled(true);
        m_continue->setFocus();
        // With autoClose, a successful build closes the window without user action. A failed build
        // always waits for "Continuar".
        if (autoClose && success)
            m_continue->click();
    });
    m_form->ShowModal();
    m_form = nullptr;  // the form deleted itself when it closed
    return success;
}

std::string BuildWindowForm::logText() const
{
    return m_text;
}

void installBuildWindow()
{
    setBuildWindowFactory([] { return std::make_unique<BuildWindowForm>(); });
}
