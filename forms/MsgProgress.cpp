/*
 * Builds the progress window, the modal message, the default alert and MSGPROGRESS by name. Both
 * windows defer their action: OnShow posts a zero-delay timer, so the action runs once the modal
 * loop is running, inside silentBlock, and the window is then closed. QPointer guards let the code
 * notice that the window went away while the action ran, for example after Cancelar. The by-name
 * form wraps a callback action so that it receives a reporter that drives the bar.
 */
#include "forms/MsgProgress.h"

#include "common/Ansi.h"
#include "common/CallByName.h"
#include "common/ErrorObject.h"
#include "forms/TBtnBmp.h"
#include "kit/Application.h"
#include "kit/Layout.h"
#include "kit/ModalLoop.h"
#include "kit/TLabel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

namespace {

// A modal message window: refuses the user's closes.
class TModalMessage : public TForm
{
public:
    using TForm::TForm;

protected:
    // Only a forced close reaches the base; a close by the user is refused.
    bool WMClose() override { return isForcedClose() && TForm::WMClose(); }
};

}  // namespace

std::function<void(const std::string &, const std::string &)> kitAlertBox = [](const std::string &text,
                                                                               const std::string &title) {
    // An empty title falls back to the application's description.
    QMessageBox::warning(Application().activeForm(), toQt(title.empty() ? Application().cDescription() : title),
                         toQt(text));
};

void MSGPROGRESS(const ProgressAction &action, const std::string &title, const std::string &text)
{
    auto *window = new TForm(Application().mainForm());
    window->nBorderStyle = TForm::bsDIALOG;
    window->nClientWidth = 271;
    window->nClientHeight = 127;
    window->lHelpIcon = false;
    window->setCaption(title);
    window->Create();
    auto *group = new QGroupBox(window->client());
    setBounds(group, 4, 0, 262, 122);
    auto *label = new TLabel(group, text);
    setBounds(label, 10, 16, 242, 20);
    auto *bar = new QProgressBar(group);
    setBounds(bar, 10, 40, 242, 25);
    bar->setTextVisible(false);
    auto *cancel = new TBtnBmp(group, "Cancelar");
    cancel->SetBitmaps("BMP_CANCEL16");
    setBounds(cancel, 86, 80, 90, 28);
    QPointer<TForm> guard(window);
    // The button holds a guard, so a click after the window is gone does nothing; otherwise it
    // asks for an ordinary Close.
    cancel->OnClick = [guard](XBtnBmp *) {
        if (guard)
            guard->Close();
    };
    window->OnShow = [action, label, bar](TForm *shown) {
        QPointer<TForm> self(shown);
        // The zero timer lets ShowModal enter its loop before the action runs inside it.
        QTimer::singleShot(0, shown, [self, action, label, bar] {
            if (action)
                silentBlock([&] { action(self, label, bar); });
            // The close is posted again rather than done at once, and only if the action left the
            // window alive.
            if (self)
                QTimer::singleShot(0, self, [self] {
                    if (self)
                        self->Close();
                });
        });
    };
    window->lCentered = true;
    window->ShowModal();
}

void MODALMESSAGE(const std::string &text, const std::string &title, const QIcon &icon,
                  const std::function<void(TForm *)> &action)
{
    auto *window = new TModalMessage(nullptr);
    window->nBorderStyle = TForm::bsDIALOG;
    window->nClientWidth = 400;
    window->nClientHeight = 150;
    window->lHelpIcon = false;
    window->lCloseButton = false;
    window->setCaption(title.empty() ? Application().cDescription() : title);
    if (!icon.isNull())
        window->SetIcon(icon);
    window->Create();
    auto *label = new TLabel(window->client());
    label->setMultiLine(true);
    setBounds(label, 60, 20, 320, 100);
    label->setAutoSize(true);
    label->setCaption(text);
    const QSize client = window->clientSize();
    // The height follows the label with a floor: if scaled left numbers unchanged, a label 20 high
    // would give max(80, 90) = 90 and one 50 high would give 110.
    const int height = std::max(label->height() + scaled(60), scaled(90));
    const QMargins frame = window->contentsMargins();
    // The frame margins are added to the client size to get the window size.
    window->resize(client.width() + frame.left() + frame.right(), height + frame.top() + frame.bottom());
    window->OnShow = [action](TForm *shown) {
        QPointer<TForm> self(shown);
        QTimer::singleShot(0, shown, [self, action] {
            // Pending events are processed first so the message is painted before the action runs.
            processMessages();
            if (action && self)
                silentBlock([&] { action(self); });
            if (self)
                self->Close(true);
        });
    };
    window->lCentered = true;
    window->ShowModal();
}

void METROMSGALERT(const std::string &text, const std::string &title)
{
    // When the program's own box is registered by name it wins over the kit's box and receives
    // only the text; the title is dropped.
    if (FUNCEXISTS("METROMSGINFO"))
        FUNCEXECUTE("METROMSGINFO", {Value(text)});
    else if (kitAlertBox)
        kitAlertBox(text, title);
}

void registerProgressByName()
{
    // (title, text, action): the action is called with a reporter, itself called with
    // ("start", total), ("step", reached) or ("open") -> whether the window is still open.
    registerFunction("MSGPROGRESS", [](const Arguments &arguments) {
        const auto text = [&](size_t i) { return i < arguments.size() ? arguments[i].text() : std::string(); };
        const Value action = arguments.size() > 2 ? arguments[2] : Value();
        MSGPROGRESS(
            [action](TForm *window, TLabel *, QProgressBar *bar) {
                // The reporter keeps the window in a QPointer, so "open" answers false once the
                // window is closed or destroyed.
                QPointer<TForm> open(window);
                const Callback reporter = [open, bar](const Arguments &report) -> Value {
                    const std::string what = report.empty() ? std::string() : report[0].text();
                    if (what == "open")
                        return Value(!open.isNull() && open->isVisible());
                    // Start and step change the bar only while the window lives; a missing number
                    // counts as 0, and ("step", 40) sets the bar to 40 of the total given by
                    // start.
                    if (open && what == "start")
                        bar->setMaximum(int(report.size() > 1 ? report[1].number() : 0));
                    if (open && what == "step") {
                        bar->setValue(int(report.size() > 1 ? report[1].number() : 0));
                        // Events are processed after each step, so the bar repaints and a Cancelar
                        // click is handled while the caller's loop runs.
                        QCoreApplication::processEvents();
                    }
                    return Value();
                };
                // A non-callback action leaves the window to open and close at once.
                if (action.isCallback())
                    action.call({Value(reporter)});
            },
            text(0), text(1));
        return Value();
    });
}
