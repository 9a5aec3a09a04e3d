#pragma once
// The four pages shared by the two touch update wizards: question, download with its
// progress, install, and the error page with the download's text. The steps themselves
// are an UpdateFlow; the wizard shows them.
#include "touch/TMetroForm.h"
#include "touch/TouchButtonColours.h"

#include <string>

class QProgressBar;
class QStackedWidget;
class TButtonEx;
class TLabel;
class UpdateFlow;

class TUpdateWizard : public TMetroForm
{
public:
    QStackedWidget *oPages1 = nullptr;
    QWidget *oPage1 = nullptr, *oPage2 = nullptr, *oPage3 = nullptr, *oPage4 = nullptr;
    TLabel *oLabel1 = nullptr, *oLabel2 = nullptr, *oLabel4 = nullptr, *oLabel5 = nullptr, *oError = nullptr;
    TButtonEx *oBtnOk = nullptr, *oBtnStop = nullptr, *oBtnInstalar = nullptr, *oBtnSalir = nullptr;
    QProgressBar *oProgressBar1 = nullptr;

    UpdateFlow *flow() const { return m_flow; }

    void BtnOkClick();
    // The download ended: the install page, or the error page with the download's text.
    void Disconnect();
    void BtnCancelClick();
    virtual void BtnInstalarClick() = 0;
    void BtnStopClick();

protected:
    struct Texts
    {
        std::string caption, question, ok, wait, stop, install, installButton, failure, exit;
    };
    TUpdateWizard(QWidget *parentForm, UpdateFlow *flow);
    // Builds the pages for a client of the given width (height 250).
    void buildPages(int width, const Texts &texts);
    TButtonEx *makeButton(QWidget *page, const std::string &caption, int x, int textColour, int paneColour,
                          const std::string &shortcut);
    TLabel *makeLabel(QWidget *page, int x, int y, int width, int height, bool centred = false);
    void showPage(int page);
    // Enter and Esc press the buttons of the page on show.
    virtual bool FormKeyDown(int key);

    UpdateFlow *m_flow;
    qint64 m_total = 0;
};
