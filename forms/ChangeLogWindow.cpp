/*
 * Builds the modal change-log dialog and installs it as the module's change-log window. The
 * constructor lays out an intro label with an optional link, a text browser holding changeLogText
 * converted by TXT2HTML and labelMarkup, and a hidden banner. When a version URL is given, a
 * download starts. versionDownloaded passes the start of the reply to CHKVERSION along with
 * applicationVersion and, on a true result, shortens the log and shows the banner. m_reply is
 * non-null only while a check is running.
 */
#include "forms/ChangeLogWindow.h"

#include "common/Ansi.h"
#include "common/ApplicationInfo.h"
#include "data/Module.h"
#include "data/ModuleShell.h"
#include "data/ModuleUpdate.h"
#include "kit/Application.h"
#include "kit/Fonts.h"
#include "kit/Layout.h"

#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>

namespace {

// A transfer that stalls for this many milliseconds ends the check with an error.
constexpr int versionCheckTimeoutMs = 30000;
// The version file only needs its first line; nothing more is read.
constexpr qint64 versionFileLimit = 4096;
// Given in design units and passed through scaled before the log is resized.
constexpr int bannerShortening = 20;

QString shown(const std::string &text)
{
    QString s = toQt(text);
    // Line breaks are reduced to single newlines so that the replacements in labelMarkup match one
    // form.
    s.replace("\r\n", "\n");
    return s;
}

// The converted change log as the label's rich text: lines outside the items keep their
// breaks and indentation, and each item is a bulleted entry.
QString labelMarkup(const std::string &converted)
{
    using namespace ChangeLogWords;
    QString markup = shown(converted);
    const QString open = itemOpen, close = itemClose, lineBreak = itemBreak;
    // The break just before an item's end and the newline just before its start are removed before
    // the list tags go in, so neither shows as an extra blank line around the item.
    markup.replace(lineBreak + close, close);
    markup.replace("\n" + open, open);
    markup.replace(open, "<ul style=\"margin-top:0px; margin-bottom:0px\">" + open);
    markup.replace(close, close + "</ul>");
    // The empty line that closed an item stays visible, whatever follows it.
    markup.replace("</ul>\n", "</ul><br>");
    return "<div style=\"white-space:pre-wrap\">" + markup + "</div>";
}

}  // namespace

// The default opener; tests can replace it through the public static.
std::function<void(const QString &)> ChangeLogWindow::linkOpener = [](const QString &address) {
    QDesktopServices::openUrl(QUrl(address));
};

std::string changeLogText(const std::string &resourceName, bool wholeLog)
{
    QFile resource(QString(ChangeLogWords::resourcePrefix) + toQt(resourceName));
    // An empty name or a resource that will not open gives the fixed text instead of an empty log.
    if (resourceName.empty() || !resource.open(QIODevice::ReadOnly))
        return ChangeLogWords::missingLogText;
    const QByteArray bytes = resource.readAll();
    std::string text(bytes.constData(), size_t(bytes.size()));
    if (wholeLog)
        return text;
    const std::string tag = ChangeLogWords::versionTag;
    // A log that starts with the tag is kept whole. Otherwise heading + 1 skips the newline, so
    // the kept text starts with the tag itself; with no such line, the whole text is kept.
    if (text.compare(0, tag.size(), tag) == 0)
        return text;
    const size_t heading = text.find("\n" + tag);
    return heading == std::string::npos ? text : text.substr(heading + 1);
}

ChangeLogWindow::ChangeLogWindow(const std::string &address, const std::string &resourceName,
                                 const std::string &versionUrl, bool wholeLog, QWidget *parentForm)
    : TForm(parentForm), m_address(address)
{
    using namespace ChangeLogWords;
    cClassName = "TChangeLog";
    nBorderStyle = bsDIALOG;
    lMaxButton = lMinButton = false;
    nClientWidth = 578;
    nClientHeight = 404;
    lCentered = true;
    setCaption(windowCaption);
    Create();

    // With a link, the label is 38 high instead of 20 and the log starts at 52 instead of 32, so
    // the log ends at 382 in both layouts.
    const bool withLink = !address.empty();
    m_link = new QLabel(client());
    m_link->setWordWrap(true);
    m_link->setTextFormat(Qt::RichText);
    QString intro = shown(introText).toHtmlEscaped();
    if (withLink)
        intro += " <a href=\"" + toQt(address).toHtmlEscaped() + "\">" + shown(linkText).toHtmlEscaped() + "</a>";
    m_link->setText("<p style=\"line-height:120%\">" + intro + "</p>");
    setBounds(m_link, 20, 8, 462, withLink ? 38 : 20);
    // The clicked href is ignored; the stored address goes through linkOpener, so a replaced
    // opener sees it.
    QObject::connect(m_link, &QLabel::linkActivated, this, [this](const QString &) {
        if (linkOpener)
            linkOpener(toQt(m_address));
    });

    m_text = changeLogText(resourceName, wholeLog);
    m_log = new QTextBrowser(client());
    // Links inside the log do not make the browser navigate away from the log.
    m_log->setOpenLinks(false);
    m_log->setFont(makeFont(logFontName, logFontSize));
    m_log->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_log->setAutoFillBackground(true);
    m_log->document()->setDocumentMargin(8);
    m_log->verticalScrollBar()->setSingleStep(24);
    m_log->setHtml(labelMarkup(TXT2HTML(m_text)));
    if (withLink)
        setBounds(m_log, 20, 52, 538, 330);
    else
        setBounds(m_log, 20, 32, 538, 350);

    m_banner = new QLabel(shown(newVersionBanner), client());
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    m_banner->setFont(bold);
    m_banner->setAlignment(Qt::AlignCenter);
    m_banner->setAutoFillBackground(true);
    QPalette palette = m_banner->palette();
    palette.setColor(QPalette::Window, QColor(192, 0, 0));
    palette.setColor(QPalette::WindowText, Qt::white);
    m_banner->setPalette(palette);
    // The banner spans 372 to 396, over the log's last 10 units; versionDownloaded shortens the
    // log by 20 so that the two no longer overlap.
    setBounds(m_banner, 20, 372, 538, 24);
    m_banner->hide();

    if (!versionUrl.empty())
        startVersionCheck(versionUrl);
}

void ChangeLogWindow::startVersionCheck(const std::string &url)
{
    // The manager is parented to the window, so it and the reply it owns are destroyed with the
    // window.
    auto *network = new QNetworkAccessManager(this);
    QNetworkRequest request(QUrl(toQt(url)));
    request.setTransferTimeout(versionCheckTimeoutMs);
    m_reply = network->get(request);
    // The window is the connection's context, so the slot is not called once the window is
    // destroyed.
    QObject::connect(m_reply, &QNetworkReply::finished, this, [this] { versionDownloaded(); });
}

void ChangeLogWindow::versionDownloaded()
{
    // m_reply is cleared first, so versionCheckRunning turns false whatever the result.
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    // deleteLater, not delete, because this runs inside the reply's own finished signal.
    reply->deleteLater();
    const bool downloaded = reply->error() == QNetworkReply::NoError;
    // Only the first 4096 bytes are read. A failed download passes empty text with downloaded
    // false, and the CHKVERSION result alone decides whether the banner appears.
    const QByteArray bytes = downloaded ? reply->read(versionFileLimit) : QByteArray();
    if (!CHKVERSION(downloaded, std::string(bytes.constData(), size_t(bytes.size())), applicationVersion()))
        return;
    m_log->resize(m_log->width(), m_log->height() - scaled(bannerShortening));
    m_banner->show();
}

void installChangeLogWindow()
{
    setChangeLogWindow([](TModule &module, const Value &address, const Value &resourceName) {
        // Shift and Ctrl together override both arguments with the module's info page and the
        // default resource; a nil argument falls back to them as well.
        const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
        const bool wholeLog = (held & Qt::ShiftModifier) && (held & Qt::ControlModifier);
        const std::string page = wholeLog || address.isNil() ? module.cUrlInfo : address.text();
        const std::string resource =
            wholeLog || resourceName.isNil() ? std::string(ChangeLogWords::resourceName) : resourceName.text();
        auto *window = new ChangeLogWindow(page, resource, module.cUrlUpdate, wholeLog, Application().activeForm());
        window->ShowModal();
        // ShowModal returns before the nil Value is given back.
        return Value();
    });
}
