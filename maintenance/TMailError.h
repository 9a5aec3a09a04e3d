#pragma once
// The consent dialog of an error report (a desktop form): it explains what is sent, shows
// "Error.log" on request, and sends the report or not.
#include "forms/TForm.h"

class QPushButton;
class TLabel;

class TMailError : public TForm
{
public:
    explicit TMailError(QWidget *parentForm = nullptr);

    TLabel *oLabel1 = nullptr;
    TLabel *oLabel2 = nullptr;
    TLabel *oHyperLink1 = nullptr;
    QPushButton *oSend = nullptr;
    QPushButton *oButton2 = nullptr;

    void CreateForm();
    void FormShow();
    // Shows "Error.log" in a read-only window.
    void HyperLink1Click();
    // Disables the button, sends the report and closes the dialog.
    void SendClick(QPushButton *button);
};

// The explanation text of the dialog (Windows-1252).
std::string mailErrorExplanation();

// Makes the error handler use the windows of the program: the error box, the consent
// dialog over the main form, and the wait cursor while a report is sent.
void installMailErrorWindows();
