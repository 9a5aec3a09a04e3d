#pragma once
// The change-log window of a module: the program's change log (a raw-data resource of the
// program) as formatted text, under a line that links to the product page, with a red
// banner when the published version file announces a version above the program's.
#include "forms/TForm.h"

#include <functional>
#include <string>

class QLabel;
class QNetworkReply;
class QTextBrowser;

class ChangeLogWindow : public TForm
{
public:
    // address: the product page ("" for no link); resourceName: the change log's resource;
    // versionUrl: the published version file ("" for no check, which starts at once in
    // the background); wholeLog: the whole log, not from its first version heading.
    ChangeLogWindow(const std::string &address, const std::string &resourceName, const std::string &versionUrl,
                    bool wholeLog, QWidget *parentForm = nullptr);

    QLabel *linkLabel() const { return m_link; }
    QTextBrowser *logLabel() const { return m_log; }
    QLabel *banner() const { return m_banner; }
    // The change log as shown, before its conversion to the label's markup (Windows-1252).
    const std::string &logText() const { return m_text; }
    bool versionCheckRunning() const { return m_reply != nullptr; }

    // How the product page is opened (the desktop's default program); replaceable.
    static std::function<void(const QString &address)> linkOpener;

private:
    void startVersionCheck(const std::string &url);
    void versionDownloaded();

    std::string m_address;
    std::string m_text;
    QLabel *m_link = nullptr;
    QTextBrowser *m_log = nullptr;
    QLabel *m_banner = nullptr;
    QNetworkReply *m_reply = nullptr;  // owned by the window's network access
};

// The change log of the program's resources, from the first line that heads a version
// (or whole; also whole when no line does), or the fixed text when the program has none.
std::string changeLogText(const std::string &resourceName, bool wholeLog);

// Makes TModule::ChangeLog show this window modally. Holding Shift and Ctrl while it opens
// shows the whole log with the module's own product page and the program's change log.
void installChangeLogWindow();
