/*
 * Builds a fixed-size dialog on the active form and shows it modally, returning whatever ShowModal
 * returns. The dialog holds a read-only memo with the report text and one default button, which
 * sets modal result 1 and closes the window.
 */
#include "forms/SqlErrorWindow.h"

#include "common/Ansi.h"
#include "forms/TForm.h"
#include "kit/Application.h"
#include "kit/Layout.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

int showSqlErrorWindow(const std::string &text, const std::string &caption, const std::string &button)
{
    auto *window = new TForm(Application().activeForm());
    window->cClassName = "TErrorForm";
    window->nBorderStyle = TForm::bsDIALOG;
    window->lMaxButton = window->lMinButton = false;
    window->lHelpIcon = false;
    window->nClientWidth = 600;
    window->nClientHeight = 220;
    window->setCaption(caption);
    window->SetIcon(window->style()->standardIcon(QStyle::SP_MessageBoxCritical));
    window->Create();
    auto *memo = new QPlainTextEdit(window->client());
    memo->setReadOnly(true);
    QString shown = toQt(text);
    // Each CRLF pair becomes a single line feed before the text goes into the memo, so the memo
    // gets one plain line break per line.
    shown.replace("\r\n", "\n");
    memo->setPlainText(shown);
    setBounds(memo, 6, 6, 588, 180);
    auto *close = new QPushButton(toQt(button), window->client());
    close->setDefault(true);
    close->setAutoDefault(true);
    setBounds(close, 255, 190, 90, 25);
    // The connection has the window as its context, so it goes away with the window.
    QObject::connect(close, &QPushButton::clicked, window, [window] {
        window->nModalResult = 1;
        window->Close();
    });
    window->lCentered = true;
    close->setFocus();
    return window->ShowModal();
}
