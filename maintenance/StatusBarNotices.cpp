/*
 * Shows update notices as a small icon in the main form's status bar. show replaces any earlier
 * notice with a label that has a standard icon and an escaped HTML tooltip, pops that tooltip up
 * as a balloon once the event loop runs, and sends a mouse release on the label to the stored
 * click callback through an event filter. remove hides the tooltip and schedules the label's
 * deletion, and an up-to-date notice removes itself when its balloon time is over.
 * statusBarNotices hands out a new instance as an UpdateNotices.
 */
#include "common/Ansi.h"
#include "kit/Application.h"
#include "maintenance/DesktopUpdate.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolTip>

namespace {

// How long the balloon tooltip stays, and how long an up-to-date notice lives before it removes
// itself.
constexpr int balloonMs = 8000;

// The notice: a small picture at the end of the main form's status bar, with a tooltip, a
// balloon when it appears and, for a ready update, a click that starts the install.
class StatusBarNotices : public QObject, public UpdateNotices
{
public:
    void show(Kind kind, const std::string &title, const std::string &balloon,
              const std::function<void()> &onClick) override
    {
        // Only one notice exists at a time: the earlier label is scheduled for deletion and its
        // callback is dropped before the new one is built.
        remove();
        QWidget *main = Application().mainForm();
        // With no main form, or no status bar child of that object name, nothing is shown, and the
        // earlier notice is already gone.
        QStatusBar *bar = main ? main->findChild<QStatusBar *>("oStatusBar1") : nullptr;
        if (!bar)
            return;
        auto *notice = new QLabel(bar);
        const QStyle::StandardPixmap icon =
            kind == Ready ? QStyle::SP_MessageBoxInformation : QStyle::SP_FileDialogContentsView;
        notice->setPixmap(notice->style()->standardIcon(icon).pixmap(16, 16));
        notice->setFixedSize(20, 20);
        notice->setAlignment(Qt::AlignCenter);
        // Title and balloon are HTML-escaped, so any markup characters in them show as plain text
        // inside the bold title and line break.
        const QString tip = "<b>" + toQt(title).toHtmlEscaped() + "</b><br>" + toQt(balloon).toHtmlEscaped();
        notice->setToolTip(tip);
        // Searching gets no hand cursor, but its callback is still stored and still fires if one
        // was given.
        if (kind != Searching)
            notice->setCursor(Qt::PointingHandCursor);
        bar->addPermanentWidget(notice);
        // m_notice is a QPointer, so it turns null if the status bar deletes the label first.
        m_notice = notice;
        m_onClick = onClick;
        notice->installEventFilter(this);
        // Deferred to the event loop so the label already has its place in the bar when
        // mapToGlobal is taken; using the label as context drops the call if the label is deleted
        // first.
        QTimer::singleShot(0, notice, [notice, tip] {
            QToolTip::showText(notice->mapToGlobal(QPoint(10, 0)), tip, notice, QRect(), balloonMs);
        });
        // The timer is bound to the label, so a notice that has already been replaced never fires
        // this and removes its successor.
        if (kind == UpToDate)
            QTimer::singleShot(balloonMs, notice, [this] { remove(); });
    }

    void remove() override
    {
        if (m_notice) {
            QToolTip::hideText();
            // deleteLater rather than delete, because remove also runs from a timer whose context
            // is this very label.
            m_notice->deleteLater();
        }
        m_notice = nullptr;
        m_onClick = nullptr;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_notice && event->type() == QEvent::MouseButtonRelease && m_onClick) {
            QToolTip::hideText();
            // The callback is copied before it is called, because it may call show or remove,
            // which replace or clear m_onClick while it is running.
            const auto click = m_onClick;
            click();
            // The release is consumed, and every other event goes on to the default filter.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QLabel> m_notice;
    std::function<void()> m_onClick;
};

}  // namespace

// Each call makes a separate notice object that has nothing on show yet.
std::unique_ptr<UpdateNotices> statusBarNotices()
{
    return std::make_unique<StatusBarNotices>();
}
