/*
 * Builds a modal preview dialog whose preview widget repaints by replaying the recorded pages.
 * Print replays them onto the real printer and accepts; Close rejects. The lambdas hold pages and
 * printer by reference, so both must outlive the dialog.
 */
#include "printing/PagePreview.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "forms/TPreviewControl.h"
#include "printing/XPrinter.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

QDialog *createPagePreview(const XPrinter &pages, QPrinter &printer)
{
    auto *dialog = new QDialog;
    dialog->setWindowTitle(toQt("Vista previa"_ansi));
    auto *preview = new TPreviewControl(&printer, dialog);
    preview->setObjectName("preview");
    // Each paint request replays the pages onto the target the preview widget supplies, not onto
    // the caller's printer.
    QObject::connect(preview, &QPrintPreviewWidget::paintRequested, dialog,
                     [&pages](QPrinter *target) { pages.replayRecordedPages(*target); });
    auto *print = new QPushButton(toQt("Imprimir"), dialog);
    auto *close = new QPushButton(toQt("Cerrar"), dialog);
    QObject::connect(print, &QPushButton::clicked, dialog, [&pages, &printer, dialog] {
        pages.replayRecordedPages(printer);
        dialog->accept();
    });
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(preview, 1);
    layout->addLayout(buttons);
    dialog->resize(800, 900);
    return dialog;
}

void showPagePreview(const XPrinter &pages, QPrinter &printer, bool maximised)
{
    // The unique_ptr deletes the dialog after exec returns, and with it the widgets it parents.
    std::unique_ptr<QDialog> dialog(createPagePreview(pages, printer));
    if (maximised)
        dialog->setWindowState(Qt::WindowMaximized);
    dialog->exec();
}
