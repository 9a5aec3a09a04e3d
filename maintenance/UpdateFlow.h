#pragma once
// The steps of the two update wizards, without their windows: the question, the checked
// download with its progress, the install, and the error page with the download's text.
#include "maintenance/FileDownload.h"
#include "maintenance/PriceListInfo.h"

#include <QObject>
#include <QPointer>

#include <string>

class UpdateFlow : public QObject
{
    Q_OBJECT
public:
    enum Page { Question = 1, Downloading = 2, Ready = 3, Failed = 4 };

    UpdateFlow(std::string url, std::string targetPath, QObject *parent = nullptr);

    int page() const { return m_page; }
    const std::string &errorText() const { return m_errorText; }
    const std::string &targetPath() const { return m_targetPath; }
    FileDownload *download() const { return m_download; }

    // The user accepted: page 2 and the download starts.
    void accept();
    // Cancels a running download (it then ends on the error page).
    void stop();

signals:
    void pageChanged(int page);
    void totalLength(qint64 bytes);
    void progress(qint64 bytesReceived);

protected:
    // The downloaded file still matches the checksum it was verified against.
    bool downloadStillValid();
    void showError(const std::string &text);

private:
    void downloadEnded();
    void setPage(int page);

    std::string m_url;
    std::string m_targetPath;
    QPointer<FileDownload> m_download;
    QByteArray m_digest;
    int m_page = Question;
    std::string m_errorText;
};

// The self-update: downloads the installer, then starts the configured command and ends
// the program.
class ProgramUpdateFlow : public UpdateFlow
{
    Q_OBJECT
public:
    explicit ProgramUpdateFlow(QObject *parent = nullptr);
    // True when the installer was started (the program is then ended through the hook).
    bool install();
};

// The price-list update: downloads the archive, installs its database and records the
// installed version.
class PriceListUpdateFlow : public UpdateFlow
{
    Q_OBJECT
public:
    explicit PriceListUpdateFlow(PriceListInfo info, QObject *parent = nullptr);
    const PriceListInfo &info() const { return m_info; }
    bool install();

private:
    PriceListInfo m_info;
};
