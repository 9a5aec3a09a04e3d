#pragma once
// The form class of the program. A form is built in two steps: the constructor, then the
// settings (border style, boxes, client size in design units, caption, top band, toolbar,
// title buttons), then Create(). Controls go into client().
//
// A "special" form draws its own title bar: a gradient caption band over a large icon
// backdrop, a shadowed caption and the title buttons (close, help, clock, notes, task),
// hit-tested, tracked and painted by the form. That is every form with a border whose
// style is dialog (except the error form), or that has neither a maximise nor a minimise
// box. Borderless and splash forms (the touch forms among them) have no title bar.
//
// Forms are made with new and delete themselves when closed.
#include "common/Value.h"
#include "forms/TitleBar.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

class TBevel;
class TBtnBmp;
class TToolBar;

class TForm : public QWidget
{
public:
    enum BorderStyle { bsNONE = 0, bsSINGLE = 1, bsSIZEABLE = 2, bsDIALOG = 3, bsTOOLWINDOW = 4, bsSIZETOOLWIN = 5,
                       bsSPLASH = 6 };

    explicit TForm(QWidget *parentForm = nullptr);
    ~TForm() override;

    // Settings read by Create().
    int nBorderStyle = bsSIZEABLE;
    bool lMaxButton = true;
    bool lMinButton = true;
    bool lCloseButton = true;  // the close box
    int nClientWidth = 0;      // design units; 0 keeps the current size
    int nClientHeight = 0;
    bool lHelpIcon = true;
    bool lToolbar = false;
    int nTopMargin = 0;        // height of the top band in design units; 0 = none
    bool lTaskButton = false;
    bool lTaskActive = false;
    bool lClockIcon = false;
    bool lNotesIcon = false;
    bool lNotesOn = false;
    bool lResize = false;
    bool lReadOnly = false;
    bool lCentered = false;
    bool lAutoScroll = false;
    std::string cHelpId;
    // Class name as the program knows it ("TErrorForm", "TCalculator" ...).
    std::string cClassName = "TForm";

    // Shared by every form.
    static int nClrTitle1;  // RGB(0,108,181)
    static int nClrTitle2;  // RGB(124,162,203)
    static bool lDark;      // new forms get the dimmed backdrop
    static bool lIsDev();   // a development marker file "dev.mark" lies in the program folder

    // Fixed by Create().
    bool lSpecial = false;
    bool lSizeable = false;
    int nCaptionHeight = 30;
    int nIconHeight = 55;
    TBevel *oBevel = nullptr;
    TToolBar *oToolbar = nullptr;
    QPointer<QWidget> oFormFondo;   // the backdrop window
    QPointer<QWidget> hParentForm;  // active window when the backdrop was made
    QPointer<QWidget> oMoveForm;    // a companion that moves with this form

    // Title-bar state.
    bool lClosing = false, lCloseHot = false, lHelping = false, lHelpHot = false;
    bool lClocking = false, lClockHit = false, lClockHot = false;
    bool lNotesing = false, lNotesHit = false, lNotesHot = false;
    bool lTasking = false, lTaskHit = false, lTaskHot = false;

    virtual void Create();
    // The form's window exists once Create() has run.
    bool hasWindow() const { return m_created; }
    QWidget *client() const { return m_client; }

    std::string cText() const;
    void setCaption(const std::string &caption);
    void SetIcon(const QIcon &icon);
    QIcon oIcon() const { return m_icon; }

    // Pane of the client area (-1: the system's window colour) with an optional gradient.
    int nClrPane = -1;
    int nGradientStyle = 0;
    int nClrPane2 = -1;
    void setPaneColour(int colour);

    // Client size in design units.
    void setClientSize(int width, int height);
    QSize clientSize() const;

    // A flat button at the right end of the top band (only with a toolbar, and a picture
    // or a text).
    TBtnBmp *AddButton(const std::string &pictureName, const std::string &text, const std::string &toolTip = {},
                       int textColour = -1, int fontSize = 12, int width = 0);

    virtual void Show();
    virtual void Hide();
    // Closes the form; force closes it even when OnClose refuses. Answers whether it closed.
    bool Close(bool force = false);
    // Shows the form and waits until it closes; answers nModalResult.
    int ShowModal();
    int nModalResult = 0;
    void Redraw() { update(); }

    // Title buttons: a wanted button stays on only when its feature exists in the program
    // and the handler is set.
    std::function<void(TForm *)> TaskClick;
    std::function<void(TForm *)> ClockClick;
    std::function<void(TForm *)> NotesClick;

    // Events of the form. OnKeyDown answers true when it handled the key (no character
    // event follows); OnClose answers false to refuse a close that is not forced.
    std::function<void(TForm *)> OnInitialize;
    std::function<void(TForm *)> OnShow;
    std::function<void(TForm *)> OnActivate;
    std::function<bool(TForm *)> OnClose;
    std::function<void(TForm *, int width, int height)> OnSize;
    std::function<bool(TForm *, int key, Qt::KeyboardModifiers modifiers)> OnKeyDown;
    std::function<void(TForm *, char ch)> OnChar;
    std::function<void(TForm *, int key, Qt::KeyboardModifiers modifiers)> OnSysKeyDown;

    // The geometry of the title bar as built.
    TitleBarLayout titleBarLayout() const;
    int hitTest(QPoint windowPoint) const;

    // Key handling of the form: toolbar Cargo keys, F-key menu entries, the Ctrl+Alt title
    // shortcuts, then OnKeyDown. Answers true when the key was used.
    virtual bool WMKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Opens the help file at the form's keyword.
    virtual void WMHelp();

    // How the help file is opened (the desktop's viewer); replaceable.
    static std::function<void(const QString &file, const QString &keyword)> helpOpener;

protected:
    // Creates the window when not yet done and runs OnInitialize, once in the form's life:
    // the first step of every way of showing it.
    void createAndInitialize();
    // A wanted title button stays on only when its feature exists in the program and the
    // form answers its click; run by Create() and again by subclasses that want buttons
    // after it.
    void keepAvailableTitleButtons();

    // The close message: answers true when the close goes ahead.
    virtual bool WMClose();
    bool isForcedClose() const { return m_forceClose; }

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

    // Fits the client area to the form's current size.
    void placeClient();

private:
    void makeBackdrop();
    void endBackdrop();
    void paintTitleBar(QPainter &painter);
    void trackHot(int hit);
    bool scanToolbar(int key, Qt::KeyboardModifiers modifiers);
    void clearTitleFlags();

    QWidget *m_client = nullptr;
    QIcon m_icon;
    bool m_created = false;
    bool m_forceClose = false;
    bool m_inModalLoop = false;
    bool m_modalDone = false;
};
