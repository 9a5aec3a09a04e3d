/*
 * A top-level window with an optional toolbar bevel and a client widget sized to the contents
 * margins; special forms paint their own title bar with close, help, clock, notes and task
 * buttons. Create works out the flags, title heights and size once, and Show runs Create and the
 * one-shot OnInitialize before it places and shows the window. On special forms the mouse goes
 * through hitTest to move, resize, open the system menu or press title buttons, whose hot and
 * pressed flags drive paintTitleBar. Keys try the toolbar buttons' keys and menu shortcuts first,
 * then the Ctrl+Alt title shortcuts, then OnKeyDown. Closing asks WMClose, where OnClose can
 * refuse unless the close is forced.
 */
#include "forms/TForm.h"

#include "common/Ansi.h"
#include "forms/FormPlacement.h"
#include "common/AnsiLiteral.h"
#include "common/CallByName.h"
#include "forms/TBtnBmp.h"
#include "forms/TToolBar.h"
#include "forms/TitlePictures.h"
#include "kit/Application.h"
#include "kit/Colour.h"
#include "kit/Fonts.h"
#include "kit/Layout.h"
#include "kit/ModalLoop.h"
#include "kit/Pane.h"
#include "kit/TBevel.h"
#include "kit/VirtualKeys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QUrl>
#include <QWindow>

// Top and bottom colours of the title band gradient, shared by every form; a development build
// draws its own green pair instead.
int TForm::nClrTitle1 = rgbColour(0, 108, 181);
int TForm::nClrTitle2 = rgbColour(124, 162, 203);
// When set, Create covers the window active at that moment with a translucent black backdrop while
// the form is shown.
bool TForm::lDark = false;

// The default opener ignores the keyword and opens the help file with the desktop's handler;
// replace it to use the keyword.
std::function<void(const QString &, const QString &)> TForm::helpOpener = [](const QString &file, const QString &) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
};

// Checked once per run: a dev.mark file beside the executable paints the title band green.
bool TForm::lIsDev()
{
    static const bool isDev =
        QFileInfo::exists(QFileInfo(QCoreApplication::applicationFilePath()).absolutePath() + "/dev.mark");
    return isDev;
}

// Each form deletes itself once closed. The client widget holds the subclass's controls and is
// kept on the contents rectangle by placeClient.
TForm::TForm(QWidget *parentForm) : QWidget(parentForm, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_client = new QWidget(this);
    m_client->setMouseTracking(true);
    m_icon = Application().icon();
}

TForm::~TForm()
{
    endBackdrop();
}

std::string TForm::cText() const
{
    return fromQt(windowTitle());
}

void TForm::setCaption(const std::string &caption)
{
    setWindowTitle(toQt(caption));
    update();
}

void TForm::SetIcon(const QIcon &icon)
{
    m_icon = icon;
    setWindowIcon(icon);
    update();
}

void TForm::setPaneColour(int colour)
{
    nClrPane = colour;
    update();
}

TitleBarLayout TForm::titleBarLayout() const
{
    TitleBarLayout layout;
    layout.nCaptionHeight = nCaptionHeight;
    layout.nIconHeight = nIconHeight;
    layout.nTopMargin = nTopMargin;
    layout.lSizeable = lSizeable;
    layout.lCloseBox = lCloseButton;
    layout.lClockIcon = lClockIcon;
    layout.lNotesIcon = lNotesIcon;
    layout.lTaskButton = lTaskButton;
    return layout;
}

int TForm::hitTest(QPoint windowPoint) const
{
    if (!lSpecial)
        return htCLIENT;
    return titleHitTest(titleBarLayout(), size(), windowPoint);
}

void TForm::Create()
{
    // Later calls return at once, so Show can call Create on a form that is already created.
    if (m_created)
        return;
    m_created = true;
    const int scale = Application().nScale();
    // A client size of zero keeps the window's current size, because the resize below only happens
    // when both sizes are positive.
    int clientWidth = nClientWidth ? scaled(nClientWidth) : 0;
    int clientHeight = nClientHeight ? scaled(nClientHeight) : 0;

    // The window active now is remembered in hParentForm so that closing can enable and activate
    // it again; the calculator never gets a backdrop.
    if (lDark && cClassName != "TCalculator") {
        hParentForm = QApplication::activeWindow();
        makeBackdrop();
    }

    const bool hasBorder = nBorderStyle != bsNONE && nBorderStyle != bsSPLASH;
    // A bordered form draws its own title bar when it is a dialog other than TErrorForm, or when
    // it has neither a maximise nor a minimise button; a form with a minimise button keeps the
    // system frame.
    lSpecial = hasBorder && ((nBorderStyle == bsDIALOG && cClassName != "TErrorForm") || (!lMaxButton && !lMinButton));
    Qt::WindowFlags flags = Qt::Window;
    if (lSpecial || !hasBorder) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
        if (lCloseButton)
            flags |= Qt::WindowCloseButtonHint;
        if (lMaxButton)
            flags |= Qt::WindowMaximizeButtonHint;
        if (lMinButton)
            flags |= Qt::WindowMinimizeButtonHint;
    }
    setWindowFlags(flags);
    if (lSpecial) {
        if (m_icon.isNull())
            m_icon = Application().icon();
        nCaptionHeight = captionHeightFor(scale);
        nIconHeight = iconHeightFor(scale);
        // Only a special form that is not a dialog can be resized by its edges.
        lSizeable = nBorderStyle != bsDIALOG;
    }
    // A toolbar with no top margin set gets a bevel 32 units high.
    if (lToolbar && nTopMargin == 0)
        nTopMargin = 32;
    if (nTopMargin != 0) {
        // At scale 150 a margin of 32 adds mulDiv(44, 150, 100) = 66, plus the caption height less
        // the icon height.
        clientHeight += mulDiv(nTopMargin + 12, scale, 100) - nIconHeight + nCaptionHeight;
        oBevel = new TBevel(m_client);
        oBevel->resize(oBevel->width(), scaled(nTopMargin));
        setAlign(oBevel, alTOP, QMargins(80, 0, 2, 4));
        if (lToolbar) {
            oToolbar = new TToolBar(oBevel);
            const int pictureSize = SCALEIMAGESIZE(24);
            oToolbar->setIconSize(QSize(pictureSize, pictureSize));
            setAlign(oToolbar, alCLIENT);
        }
    }
    keepAvailableTitleButtons();

    // Only special forms reserve margins for the painted title bar and frame; with the system
    // frame the client fills the whole window.
    const QMargins margins = lSpecial ? nonClientMargins(titleBarLayout()) : QMargins();
    setContentsMargins(margins);
    if (clientWidth > 0 && clientHeight > 0)
        resize(clientWidth + margins.left() + margins.right(), clientHeight + margins.top() + margins.bottom());
    placeClient();
}

void TForm::keepAvailableTitleButtons()
{
    // A title button stays on only if it was asked for, its function exists by name, and a click
    // handler is set. Painting, hit testing and the Ctrl+Alt shortcuts read these flags
    // afterwards.
    lTaskButton = lTaskButton && FUNCEXISTS("XTareas") && TaskClick;
    lClockIcon = lClockIcon && FUNCEXISTS("VerRegistroDatos") && ClockClick;
    lNotesIcon = lNotesIcon && FUNCEXISTS("Notas") && NotesClick;
}

void TForm::setClientSize(int width, int height)
{
    const QMargins margins = contentsMargins();
    // Width and height are in unscaled units and are scaled here; the current margins are added so
    // the client area ends up at that size.
    resize(scaled(width) + margins.left() + margins.right(), scaled(height) + margins.top() + margins.bottom());
}

QSize TForm::clientSize() const
{
    return contentsRect().size();
}

void TForm::placeClient()
{
    m_client->setGeometry(contentsRect());
}

// A separate black tool window, 120/255 opaque, that never takes the focus. It covers the
// remembered parent window, or else the primary screen, and stays hidden until Show.
void TForm::makeBackdrop()
{
    auto *backdrop = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::Tool |
                                              Qt::WindowDoesNotAcceptFocus);
    backdrop->setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette palette = backdrop->palette();
    palette.setColor(QPalette::Window, Qt::black);
    backdrop->setPalette(palette);
    backdrop->setAutoFillBackground(true);
    backdrop->setWindowOpacity(120 / 255.0);
    QRect area;
    if (hParentForm)
        area = hParentForm->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->geometry();
    backdrop->setGeometry(area);
    oFormFondo = backdrop;
}

void TForm::endBackdrop()
{
    if (oFormFondo) {
        oFormFondo->hide();
        // The backdrop is deleted once control returns to the event loop, and the pointer is
        // cleared so a second call does nothing.
        oFormFondo->deleteLater();
        oFormFondo = nullptr;
    }
}

void TForm::createAndInitialize()
{
    Create();
    if (OnInitialize) {
        // Taken out first: an initialisation that shows the form again does not run twice.
        auto initialize = std::move(OnInitialize);
        OnInitialize = nullptr;
        initialize(this);
    }
}

void TForm::Show()
{
    createAndInitialize();
    auto *parentForm = dynamic_cast<TForm *>(parentWidget());
    // The screen is the parent form's, otherwise the primary one; with neither, a 1024 x 768 area
    // is assumed.
    QScreen *screen = parentForm ? parentForm->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The form is centred over a visible parent form's frame, otherwise over the work area.
    if (lCentered) {
        const QRect parentArea = parentForm && parentForm->isVisible() ? parentForm->frameGeometry() : QRect();
        move(centredPlace(size(), area, parentArea.isValid() ? &parentArea : nullptr));
    }
    // lResize shortens a form taller than the work area so that it fits, keeping its width.
    if (lResize && height() > area.height())
        resize(width(), area.height());
    move(clampToWorkArea(geometry(), area).topLeft());
    // The backdrop is shown first and disabled, and the form's raise below keeps the form above
    // it.
    if (oFormFondo && lDark) {
        oFormFondo->show();
        oFormFondo->setEnabled(false);
    }
    QWidget::show();
    raise();
    activateWindow();
}

void TForm::Hide()
{
    if (oFormFondo) {
        oFormFondo->hide();
        if (hParentForm) {
            hParentForm->setEnabled(true);
            hParentForm->activateWindow();
        }
    }
    QWidget::hide();
}

bool TForm::Close(bool force)
{
    // The force flag lasts only for this one close, so WMClose skips OnClose; it is reset whether
    // or not the close went through.
    m_forceClose = force;
    const bool closed = QWidget::close();
    m_forceClose = false;
    return closed;
}

int TForm::ShowModal()
{
    // The wait ends when the form closes, hides or is deleted, and the QPointer notices the
    // deletion. If the form is already gone, the result is 0.
    QPointer<TForm> self(this);
    setWindowModality(Qt::ApplicationModal);
    m_modalDone = false;
    Show();
    waitWhile([&] { return self && !self->m_modalDone && self->isVisible(); });
    return self ? self->nModalResult : 0;
}

bool TForm::WMClose()
{
    // A refusal from OnClose keeps the form open. Otherwise the backdrop is removed and the window
    // beneath it is enabled and activated again.
    if (!m_forceClose && OnClose && !OnClose(this))
        return false;
    if (oFormFondo) {
        endBackdrop();
        if (hParentForm) {
            hParentForm->setEnabled(true);
            hParentForm->activateWindow();
        }
    }
    return true;
}

void TForm::closeEvent(QCloseEvent *event)
{
    if (!WMClose()) {
        event->ignore();
        return;
    }
    // This ends ShowModal's wait.
    m_modalDone = true;
    event->accept();
}

bool TForm::scanToolbar(int key, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    // Hidden and disabled buttons are skipped. The first button that matches and has OnClick is
    // clicked, and the scan stops there.
    for (TToolButton *button : oToolbar->buttons()) {
        if (!button->isEnabled() || !button->isVisible())
            continue;
        const Value &cargo = button->Cargo;
        if (cargo.isNumber() || cargo.isList()) {
            bool match;
            if (cargo.isNumber()) {
                // A number in Cargo is a bare key, matched only when neither Ctrl nor Shift is
                // held.
                match = int(cargo.number()) == key && !ctrl && !shift;
            } else {
                // For a list, every element must be the key or a held modifier: {Vk::Control, 'S'}
                // matches Ctrl+S, and it fails if Ctrl is not held.
                match = cargo.size() > 0;
                for (size_t i = 0; i < cargo.size() && match; ++i) {
                    const int element = int(cargo.at(i).number());
                    match = element == key || (element == Vk::Control && ctrl) || (element == Vk::Shift && shift);
                }
            }
            if (match && button->OnClick) {
                button->Click();
                return true;
            }
        } else if (button->oMenu && key >= Vk::F1 && key <= Vk::F12) {
            // The menu writes Ctrl and Shift in either order.
            const std::string fKey = "F" + std::to_string(key - Vk::F1 + 1);
            // Ctrl+Shift+F5, for example, is looked for as "Ctrl+Mayús+F5" or "Mayús+Ctrl+F5"
            // after the tab in a menu entry's text.
            const std::string ctrlText = ctrl ? "Ctrl+" : "", shiftText = shift ? "Mayús+"_ansi : "";
            const QString first = toQt(ctrlText + shiftText + fKey), second = toQt(shiftText + ctrlText + fKey);
            for (QAction *entry : button->oMenu->actions()) {
                const QString text = entry->text();
                const qsizetype tab = text.indexOf('\t');
                if (tab < 0)
                    continue;
                const QString shortcut = text.mid(tab + 1);
                if (shortcut == first || shortcut == second) {
                    entry->trigger();
                    break;
                }
            }
        }
    }
    return false;
}

bool TForm::WMKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (oToolbar && scanToolbar(key, modifiers))
        return true;
    // The title shortcuts work only while their button flag survived keepAvailableTitleButtons, so
    // the handler called is always set.
    if ((modifiers & Qt::ControlModifier) && (modifiers & Qt::AltModifier)) {
        if (key == 'T' && lTaskButton) {
            TaskClick(this);
            return true;
        }
        if (key == 'R' && lClockIcon) {
            ClockClick(this);
            return true;
        }
        if (key == 'N' && lNotesIcon) {
            NotesClick(this);
            return true;
        }
    }
    return OnKeyDown && OnKeyDown(this, key, modifiers);
}

void TForm::keyPressEvent(QKeyEvent *event)
{
    const int key = vkOf(event);
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    bool handled = false;
    // F10 goes to WMKeyDown before the Alt test. Alt without Ctrl reaches only OnSysKeyDown and
    // never counts as handled.
    if (key == Vk::F10) {
        handled = WMKeyDown(key, modifiers);
    } else if ((modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier)) {
        if (OnSysKeyDown)
            OnSysKeyDown(this, key, modifiers);
    } else if (key == Vk::F1 && !(modifiers & (Qt::ControlModifier | Qt::ShiftModifier)) && !oToolbar) {
        WMHelp();
        handled = true;
    } else {
        handled = WMKeyDown(key, modifiers);
    }
    const QString typed = event->text();
    // Text that no key handler took is fed to OnChar one converted character at a time, provided
    // it is printable, Return or Backspace and was typed without Ctrl or Alt.
    if (!handled && OnChar && !typed.isEmpty() && !(modifiers & (Qt::ControlModifier | Qt::AltModifier)) &&
        (typed.at(0).isPrint() || key == Vk::Return || key == Vk::Back)) {
        for (char ch : fromQt(typed))
            OnChar(this, ch);
        handled = true;
    }
    if (handled)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void TForm::WMHelp()
{
    QString name;
    // The help file is the answer of SELFNAME plus ".chm" when that function exists and answers,
    // otherwise the program's path without its extension.
    if (FUNCEXISTS("SELFNAME"))
        name = toQt(FUNCEXECUTE("SELFNAME").text());
    if (name.isEmpty()) {
        const QFileInfo program(QCoreApplication::applicationFilePath());
        name = program.absolutePath() + "/" + program.completeBaseName();
    }
    // The keyword is cHelpId upper-cased, or the window title when cHelpId is empty.
    const QString keyword = cHelpId.empty() ? windowTitle() : toQt(cHelpId).toUpper();
    if (helpOpener)
        helpOpener(name + ".chm", keyword);
}

TBtnBmp *TForm::AddButton(const std::string &pictureName, const std::string &text, const std::string &toolTip,
                          int textColour, int fontSize, int width)
{
    if (!oToolbar || (pictureName.empty() && text.empty()))
        return nullptr;
    const QFont font = makeFont("Arial", fontSize, 700);
    if (width <= 0) {
        // The text is measured at the unscaled font size, and 24 for a picture plus 16 of padding
        // are added before scaling: text 40 wide with a picture at scale 150 gives mulDiv(80, 150,
        // 100) = 120.
        const int textWidth = text.empty() ? 0 : QFontMetrics(makeFont("Arial", fontSize * 100 / Application().nScale(), 700)).horizontalAdvance(toQt(text));
        width = mulDiv(textWidth + (pictureName.empty() ? 0 : 24) + 16, Application().nScale(), 100);
    }
    // Every other control on the bevel moves left by the new width and the toolbar's right margin
    // grows by it, so added buttons stack leftwards from the right edge.
    for (QObject *object : oBevel->children()) {
        auto *control = qobject_cast<QWidget *>(object);
        if (control && control != oToolbar)
            control->move(control->x() - width, control->y());
    }
    const QMargins margins(0, 0, descaled(oBevel->width() - oToolbar->geometry().right() - 1 + width), 0);
    setAlign(oToolbar, alCLIENT, margins);
    auto *button = new TBtnBmp(oBevel, text);
    button->setToolTip(toQt(toolTip));
    // SetBitmaps of TBtnBmp turns 24 into SCALEIMAGESIZE(24).
    button->setBitmapSize(24, 24);
    button->SetBitmaps(pictureName);
    button->setFont(font);
    button->setTextColour(textColour >= 0 ? textColour : systemColour(SystemColour::WindowText));
    button->setFocusPolicy(Qt::NoFocus);
    button->setFlat(true);
    button->setGeometry(oBevel->width() - width, 0, width, scaled(32));
    // The button is anchored to the right, so it stays at the bevel's right end when the form is
    // resized.
    setAnchors(button, akTOP | akRIGHT);
    button->show();
    return button;
}

void TForm::clearTitleFlags()
{
    lClosing = lCloseHot = lHelping = lHelpHot = false;
    lClocking = lClockHit = lClockHot = false;
    lNotesing = lNotesHit = lNotesHot = false;
    lTasking = lTaskHit = lTaskHot = false;
}

void TForm::trackHot(int hit)
{
    const bool closeHot = hit == htCLOSE, helpHot = hit == htHELP;
    if (closeHot != lCloseHot || helpHot != lHelpHot) {
        lCloseHot = closeHot;
        lHelpHot = helpHot;
        update();
    }
    // When a button's hot state changes, its shown-pressed flag is reset to whether it was
    // pressed, so moving back onto a pressed button shows it pressed again.
    auto track = [this](bool nowHot, bool &hot, bool &shownPressed, bool pressedDown) {
        if (nowHot != hot) {
            hot = nowHot;
            shownPressed = pressedDown;
            update();
        }
    };
    track(hit == htCLOCK, lClockHot, lClocking, lClockHit);
    track(hit == htNOTES, lNotesHot, lNotesing, lNotesHit);
    track(hit == htTASK, lTaskHot, lTasking, lTaskHit);
}

void TForm::mousePressEvent(QMouseEvent *event)
{
    if (!lSpecial || event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const int hit = hitTest(event->position().toPoint());
    // A new press clears the earlier press flags. A title button registers as pressed only while
    // its icon is shown.
    lClosing = lHelping = lTasking = lTaskHit = false;
    switch (hit) {
    case htCLOSE: lClosing = true; break;
    case htHELP: lHelping = lHelpIcon; break;
    case htCLOCK: lClocking = lClockHit = lClockIcon; break;
    case htNOTES: lNotesing = lNotesHit = lNotesIcon; break;
    case htTASK: lTasking = lTaskHit = lTaskButton; break;
    case htCAPTION:
        if (windowHandle())
            windowHandle()->startSystemMove();
        break;
    case htSYSMENU: {
        QMenu menu(this);
        if (lSizeable)
            menu.addAction(toQt(isMaximized() ? "Restaurar" : "Maximizar"), this,
                           [this] { isMaximized() ? showNormal() : showMaximized(); });
        QAction *closeEntry = menu.addAction(toQt("Cerrar"), this, [this] { Close(); });
        closeEntry->setEnabled(lCloseButton);
        menu.exec(event->globalPosition().toPoint());
        break;
    }
    // Only the left, right and bottom edges and the two bottom corners start a system resize; the
    // caption area moves the window instead.
    case htLEFT: case htRIGHT: case htBOTTOM: case htBOTTOMLEFT: case htBOTTOMRIGHT: {
        Qt::Edges edges;
        if (hit == htLEFT || hit == htBOTTOMLEFT)
            edges |= Qt::LeftEdge;
        if (hit == htRIGHT || hit == htBOTTOMRIGHT)
            edges |= Qt::RightEdge;
        if (hit == htBOTTOM || hit == htBOTTOMLEFT || hit == htBOTTOMRIGHT)
            edges |= Qt::BottomEdge;
        if (windowHandle())
            windowHandle()->startSystemResize(edges);
        break;
    }
    default:
        return QWidget::mousePressEvent(event);
    }
    update();
    event->accept();
}

void TForm::mouseMoveEvent(QMouseEvent *event)
{
    if (!lSpecial)
        return QWidget::mouseMoveEvent(event);
    const int hit = hitTest(event->position().toPoint());
    trackHot(hit);
    switch (hit) {
    case htLEFT: case htRIGHT: setCursor(Qt::SizeHorCursor); break;
    case htBOTTOM: setCursor(Qt::SizeVerCursor); break;
    case htBOTTOMLEFT: setCursor(Qt::SizeBDiagCursor); break;
    case htBOTTOMRIGHT: setCursor(Qt::SizeFDiagCursor); break;
    default: unsetCursor(); break;
    }
}

void TForm::mouseReleaseEvent(QMouseEvent *event)
{
    if (!lSpecial || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const int hit = hitTest(event->position().toPoint());
    // The flags are copied before clearTitleFlags resets them. An action fires only when the
    // release lands on the button where the press started, so dragging off cancels it.
    const bool closing = lClosing, helping = lHelping, tasking = lTasking, clocking = lClocking, notesing = lNotesing;
    clearTitleFlags();
    update();
    if (hit == htCLOSE && closing)
        Close();
    else if (hit == htHELP && helping)
        WMHelp();
    else if (hit == htTASK && tasking && TaskClick)
        TaskClick(this);
    else if (hit == htCLOCK && clocking && ClockClick)
        ClockClick(this);
    else if (hit == htNOTES && notesing && NotesClick)
        NotesClick(this);
    event->accept();
}

void TForm::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Double-clicking the caption of a sizeable special form toggles between maximised and normal.
    if (lSpecial && lSizeable && hitTest(event->position().toPoint()) == htCAPTION) {
        isMaximized() ? showNormal() : showMaximized();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void TForm::leaveEvent(QEvent *event)
{
    // Leaving the window drops every hot state and the task press, so no button stays lit.
    lCloseHot = lHelpHot = lClockHot = lNotesHot = lTaskHot = false;
    lTasking = false;
    update();
    QWidget::leaveEvent(event);
}

void TForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // OnActivate runs only when the form gains activation, not when it loses it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && OnActivate)
        OnActivate(this);
    // A special form paints its title itself, so a title change needs a repaint.
    if (event->type() == QEvent::WindowTitleChange)
        update();
}

void TForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (OnShow)
        OnShow(this);
}

void TForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeClient();
    if (OnSize && width() > 0)
        OnSize(this, width(), height());
}

void TForm::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // oMoveForm follows this form by the same offset: moving this form 10 pixels right moves it 10
    // pixels right too.
    if (oMoveForm && oMoveForm != this)
        oMoveForm->move(oMoveForm->pos() + event->pos() - event->oldPos());
}

void TForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A pane colour below zero means the system button-face colour. Special forms fill only the
    // contents rectangle and leave the rest to paintTitleBar.
    const int pane = nClrPane >= 0 ? nClrPane : systemColour(SystemColour::ButtonFace);
    paintPane(painter, lSpecial ? contentsRect() : rect(), pane, nGradientStyle, nClrPane2);
    if (lSpecial)
        paintTitleBar(painter);
}

void TForm::paintTitleBar(QPainter &painter)
{
    const int W1 = width() - 1;
    const int H1 = height() - 1;
    const int E = extraHeight(titleBarLayout());
    const int B = frameWidth(titleBarLayout());
    const int Bp = B - 1;
    const int cap = nCaptionHeight;
    const int scale = Application().nScale();
    const QColor background = toQColor(nClrPane >= 0 ? nClrPane : systemColour(SystemColour::ButtonFace));
    auto box = [](int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); };

    // Frame.
    painter.setPen(toQColor(systemColour(SystemColour::ButtonShadow)));
    painter.drawRect(1, 1, W1 - 2, H1 - 2);
    painter.setPen(toQColor(systemColour(SystemColour::ButtonHighlight)));
    painter.drawLine(0, H1, 0, 0);
    painter.drawLine(0, 0, W1, 0);
    painter.setPen(toQColor(systemColour(SystemColour::DarkShadow)));
    painter.drawLine(W1, 0, W1, H1);
    painter.drawLine(W1, H1, 0, H1);
    // Border strips.
    painter.fillRect(box(2, cap + E, B, H1 - 1), background);
    painter.fillRect(box(W1 - Bp, cap + E, W1 - 1, H1 - 1), background);
    painter.fillRect(box(2, H1 - Bp, W1 - 1, H1 - 1), background);
    // Caption band, shade band and the strip under them.
    if (lIsDev())
        paintVerticalGradient(painter, box(2, 2, W1 - 1, cap - 4), rgbColour(0, 106, 64), rgbColour(86, 150, 100));
    else
        paintVerticalGradient(painter, box(2, 2, W1 - 1, cap - 4), nClrTitle1, nClrTitle2);
    paintVerticalGradient(painter, box(2, cap - 4, W1 - 1, cap), rgbColour(160, 160, 160), rgbColour(240, 240, 240));
    painter.fillRect(box(2, cap, W1 - 1, cap + E), background);
    // The application icon on its backdrop.
    const int backdropSize = scale >= 125 ? 70 : 52;
    painter.drawPixmap(4, 2, titlePicture(TitlePicture::IconBackdrop, backdropSize));
    if (!m_icon.isNull()) {
        if (scale > 124)
            painter.drawPixmap(14, 11, m_icon.pixmap(48, 48));
        else
            painter.drawPixmap(13, 11, m_icon.pixmap(32, 32));
    }
    // Caption text with its shadow.
    const int b = (cap - 30) / 2;
    if (!windowTitle().isEmpty()) {
        QFont font = QApplication::font("QMdiSubWindowTitleBar");
        font.setBold(true);
        if (font.pixelSize() > 0)
            font.setPixelSize(font.pixelSize() + 1);
        else
            font.setPointSizeF(font.pointSizeF() + 1);
        painter.setFont(font);
        // The text runs from just past the icon to 33 pixels before the right edge and is cut with
        // an ellipsis when too long.
        QRect text = box(scale < 125 ? 64 : 90, 5, W1 - 33, cap - 5);
        const QString shown = painter.fontMetrics().elidedText(windowTitle(), Qt::ElideRight, text.width());
        // The title is drawn twice, first dark blue and then in the window colour one pixel up and
        // left, so the blue copy shows as a shadow.
        painter.setPen(QColor(0, 0, 128));
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
        painter.setPen(toQColor(systemColour(SystemColour::Window)));
        painter.drawText(text.translated(-1, -1), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
        // The task label and picture are drawn only when the title has text. They are pressed,
        // hot, green-tinted while the task is active, or otherwise light.
        if (lTaskButton) {
            QFont taskFont = font;
            taskFont.setUnderline(lTaskActive);
            painter.setFont(taskFont);
            int colour;
            TitleState state;
            if (lTasking) {
                colour = systemColour(SystemColour::ButtonShadow);
                state = TitleState::Pressed;
            } else if (lTaskHot) {
                colour = systemColour(SystemColour::Window);
                state = TitleState::Hot;
            } else {
                colour = lTaskActive ? rgbColour(176, 255, 192) : systemColour(SystemColour::Light);
                state = TitleState::Normal;
            }
            painter.setPen(toQColor(colour));
            painter.drawText(box(W1 - 180, 4, W1 - 125, cap - 6), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                             "Tarea");
            painter.drawPixmap(W1 - 180, b + 6, titlePicture(TitlePicture::Task, 16, state, lTaskActive));
        }
    }
    auto state = [](bool hot, bool pressed) {
        return hot && pressed ? TitleState::Pressed : (hot ? TitleState::Hot : TitleState::Normal);
    };
    // The close picture is always drawn, in its pressed state when lCloseButton is off.
    painter.drawPixmap(W1 - 25, b + 2, titlePicture(TitlePicture::Close, 24,
                                                    lCloseButton ? state(lCloseHot, lClosing) : TitleState::Pressed));
    // The help, clock and notes pictures sit at fixed offsets from the right edge and appear only
    // while their flags are on.
    if (lHelpIcon)
        painter.drawPixmap(W1 - 48, b + 2, titlePicture(TitlePicture::Help, 24, state(lHelpHot, lHelping)));
    if (lClockIcon)
        painter.drawPixmap(W1 - 80, b + 4, titlePicture(TitlePicture::Clock, 20, state(lClockHot, lClocking)));
    if (lNotesIcon)
        painter.drawPixmap(W1 - 110, b + 4, titlePicture(TitlePicture::Notes, 20, state(lNotesHot, lNotesing), lNotesOn));
}
