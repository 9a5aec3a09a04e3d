#pragma once
// The touch form: shown over a dimmed backdrop that covers the monitor, with slide or zoom
// animations on show and close (nSlide, nSlideTime, the effects preference) and one colour
// style for all its controls. A click on the backdrop closes the form unless the backdrop's
// click handler was cleared (message boxes and input forms do that).
#include "forms/TForm.h"
#include "touch/TouchBackdrop.h"

#include <QPixmap>
#include <QPointer>
#include <optional>

class TMetroForm : public TForm
{
public:
    // Keeps the parent in oParentForm and builds the backdrop; the form is borderless.
    explicit TMetroForm(QWidget *parentForm = nullptr);
    ~TMetroForm() override;

    int nStyle() const { return m_style; }
    // Stores the style (0 light, 2 dark) and applies it to every control of the form.
    virtual void SetStyle(int style);

    int nSlide = 0;        // animation direction bits; 15 zooms from the centre
    int nSlideTime = 160;  // animation time in milliseconds
    int nOpacity = 160;    // alpha of the backdrop
    int nClrOpacity = 0;   // colour of the backdrop (RGB triple)
    // Stays above every touch form shown after it (a notice that waits for its answer while
    // the program goes on with waits and lists of its own).
    bool lKeptOnTop = false;
    QPointer<QWidget> oParentForm;
    QPixmap hBackground;   // the darkened capture of the screen under the form

    TouchBackdrop *backdrop() const { return m_backdrop; }

    // Shows the form over its backdrop, animated when effects are on; a mode with bit 4
    // shows it without activating it, so the focus stays where it was.
    virtual bool Show(int mode);
    void Show() override { Show(0); }
    // Closes the form, animated when effects are on and animate is true. A forced close
    // goes ahead even when OnClose refuses. Answers whether the form closed.
    bool Close(bool force = false, bool animate = true);

    // Copies the screen under the form (or the given area) darkened by a black fill of the
    // given alpha into hBackground.
    void CaptureBackground(int alpha = 160, std::optional<QRect> area = {});

    // F12 switches portrait and landscape in development installations; tests may force it.
    static bool debugKeysEnabled();
    static void setDebugKeys(std::optional<bool> enabled);

    // Codes of the deferred re-layout that follows a resize.
    enum { kmRelayout = 5232, kmRelayoutDone = 5233 };

protected:
    bool WMClose() override;
    bool WMKeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    // The kit's private message, posted to the form itself.
    virtual void WMKitMessage(int code);
    void resizeEvent(QResizeEvent *event) override;
    void customEvent(QEvent *event) override;

    void postKitMessage(int code);

private:
    int m_style = 2;
    QPointer<TouchBackdrop> m_backdrop;
};

// Applies a colour style to the controls in the widget, container by container: touch
// buttons take the style (and pictures named ...1 / ...2 swap to the matching one), labels
// take white (dark style) or RGB(96,96,96), keyboards take the style, grids their header,
// selection and text colours.
void SETSTYLE(QWidget *controls, int style);
