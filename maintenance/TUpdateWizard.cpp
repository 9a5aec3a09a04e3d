/*
 * Base of the touch update wizards. It builds a stacked widget with four pages whose indices are
 * UpdateFlow's Page values minus one, and it turns the flow's signals into page changes and bar
 * progress. A derived constructor passes in its flow, which becomes the wizard's child, then calls
 * buildPages with its texts and adds its own buttons to the question page. Ready and Failed pages
 * appear through Disconnect, which fills in the error label first. Keys go through FormKeyDown,
 * which the derived wizards extend.
 */
#include "maintenance/TUpdateWizard.h"

#include "common/Ansi.h"
#include "kit/Fonts.h"
#include "kit/Layout.h"
#include "kit/TButtonEx.h"
#include "kit/TLabel.h"
#include "kit/TextAlign.h"
#include "maintenance/UpdateFlow.h"
#include "touch/AnswerButton.h"

#include <QProgressBar>
#include <QStackedWidget>

#include <algorithm>

TUpdateWizard::TUpdateWizard(QWidget *parentForm, UpdateFlow *flow) : TMetroForm(parentForm), m_flow(flow)
{
    // Making the flow a child of the wizard deletes it, and its connections, together with the
    // wizard.
    m_flow->setParent(this);
}

TButtonEx *TUpdateWizard::makeButton(QWidget *page, const std::string &caption, int x, int textColour,
                                     int paneColour, const std::string &shortcut)
{
    auto *button = new TButtonEx(page, caption);
    // Every button sits at y 180 and is 172×50, at the foot of the 250-high page; callers choose
    // only x.
    setBounds(button, x, 180, 172, 50);
    button->setFont(makeFont("Arial", 18, 700));
    setAnswerButtonLook(button, textColour, paneColour, shortcut);
    return button;
}

TLabel *TUpdateWizard::makeLabel(QWidget *page, int x, int y, int width, int height, bool centred)
{
    auto *label = new TLabel(page);
    setBounds(label, x, y, width, height);
    label->setTextColour(rgbColour(255, 255, 255));
    label->setMultiLine(true);
    // centred adds vertical centring, and the text is left-aligned in both cases.
    label->setAlignment(centred ? (taLEFT | taVCENTER) : taLEFT);
    return label;
}

void TUpdateWizard::buildPages(int width, const Texts &texts)
{
    nBorderStyle = bsSPLASH;
    nClientWidth = width;
    nClientHeight = 250;
    lCentered = true;
    nClrPane = rgbColour(64, 87, 96);
    setCaption(texts.caption);
    setFont(makeFont("Arial", 20));
    // The form is created with the frame settings above before the pages are placed in its client
    // area.
    Create();

    oPages1 = new QStackedWidget(client());
    setBounds(oPages1, 0, 0, width, 250);
    // Pages are added in order, so Question is index 0 and Failed is index 3, which showPage
    // relies on.
    for (QWidget **page : {&oPage1, &oPage2, &oPage3, &oPage4}) {
        *page = new QWidget;
        oPages1->addWidget(*page);
    }

    oLabel1 = makeLabel(oPage1, 20, 20, width - 40, 140);
    oLabel1->setCaption(texts.question);

    oLabel2 = makeLabel(oPage2, 20, 20, width - 40, 80);
    oLabel2->setCaption(texts.wait);
    oProgressBar1 = new QProgressBar(oPage2);
    // Centres the bar: at width 500 it is 426 wide at x 37, and x is 37 at any width.
    setBounds(oProgressBar1, (width - (width - 74)) / 2, 110, width - 74, 34);
    oProgressBar1->setTextVisible(false);
    // A 0..0 range shows a busy bar until totalLength supplies a size.
    oProgressBar1->setRange(0, 0);
    oBtnStop = makeButton(oPage2, texts.stop, (width - 172) / 2, cancelButtonText, cancelButtonPane, "Esc");
    // The stop button starts hidden, and FormKeyDown gives Escape no meaning on the download page.
    oBtnStop->setVisible(false);
    oBtnStop->OnClick = [this](TButtonEx *) { BtnStopClick(); };

    oLabel4 = makeLabel(oPage3, 20, 20, width - 40, 140);
    oLabel4->setCaption(texts.install);
    oBtnInstalar = makeButton(oPage3, texts.installButton, (width - 172) / 2, acceptButtonText, acceptButtonPane, "Enter");
    oBtnInstalar->OnClick = [this](TButtonEx *) { BtnInstalarClick(); };

    oLabel5 = makeLabel(oPage4, 20, 10, width - 40, 40);
    oLabel5->setCaption(texts.failure);
    oError = makeLabel(oPage4, 17, 52, width - 34, 118, true);
    oBtnSalir = makeButton(oPage4, texts.exit, (width - 172) / 2, cancelButtonText, cancelButtonPane, "Esc");
    oBtnSalir->OnClick = [this](TButtonEx *) { BtnCancelClick(); };

    QObject::connect(m_flow, &UpdateFlow::pageChanged, this, [this](int page) {
        // Ready and Failed go through Disconnect, so the error text is set before the page
        // appears; the other pages are shown directly.
        if (page == UpdateFlow::Ready || page == UpdateFlow::Failed)
            Disconnect();
        else
            showPage(page);
    });
    // The bar counts in thousandths of the file, so any length fits its range.
    QObject::connect(m_flow, &UpdateFlow::totalLength, this, [this](qint64 bytes) {
        m_total = bytes;
        oProgressBar1->setRange(0, 1000);
    });
    QObject::connect(m_flow, &UpdateFlow::progress, this, [this](qint64 received) {
        if (m_total > 0)
            oProgressBar1->setValue(int(std::min<qint64>(1000, received * 1000 / m_total)));
    });

    OnKeyDown = [this](TForm *, int key, Qt::KeyboardModifiers) { return FormKeyDown(key); };
    showPage(UpdateFlow::Question);
}

void TUpdateWizard::showPage(int page)
{
    // Page values start at 1 and stack indices start at 0.
    oPages1->setCurrentIndex(page - 1);
}

void TUpdateWizard::BtnOkClick()
{
    // Each accepted download starts as a busy bar and ignores progress until its own length
    // arrives.
    m_total = 0;
    oProgressBar1->setRange(0, 0);
    m_flow->accept();
}

void TUpdateWizard::Disconnect()
{
    if (m_flow->page() == UpdateFlow::Failed)
        oError->setCaption(m_flow->errorText());
    showPage(m_flow->page());
}

void TUpdateWizard::BtnCancelClick()
{
    // The download is stopped first, so it does not keep running behind the closed form.
    m_flow->stop();
    nModalResult = 2;
    Close();
}

void TUpdateWizard::BtnStopClick()
{
    m_flow->stop();
}

// Question and Ready take Enter, Failed takes Escape, and Downloading takes no key; the result
// says whether the key was used.
bool TUpdateWizard::FormKeyDown(int key)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool escape = key == Qt::Key_Escape;
    switch (m_flow->page()) {
    case UpdateFlow::Question:
        if (enter)
            oBtnOk->click();
        return enter;
    case UpdateFlow::Ready:
        if (enter)
            oBtnInstalar->click();
        return enter;
    case UpdateFlow::Failed:
        if (escape)
            oBtnSalir->click();
        return escape;
    default:
        return false;
    }
}
