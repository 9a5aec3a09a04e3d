// The change-log window: its text from the program's resource, the link to the product
// page, and the banner that a newer published version brings. The version files are read
// through file addresses, so the download runs for real without a server. The shown
// window is grabbed to change_log_window.png in the build folder for a person to look at.
#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/ApplicationInfo.h"
#include "data/Module.h"
#include "data/ModuleShell.h"
#include "data/ModuleUpdate.h"
#include "forms/ChangeLogWindow.h"
#include "kit/Application.h"
#include "TempDir.h"
#include "tests/support/HangGuard.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

const char *const sampleLog = "CAMBIOS_PRUEBA";  // tests/forms/ChangeLogSample.txt

// The version file as published, in a folder of its own, and its file address.
class VersionFile
{
public:
    explicit VersionFile(const std::string &text)
    {
        QFile file(QString::fromStdString(m_folder.file("version.txt")));
        if (file.open(QIODevice::WriteOnly))
            file.write(text.data(), qint64(text.size()));
    }
    std::string url() const { return QUrl::fromLocalFile(QString::fromStdString(m_folder.file("version.txt"))).toString().toStdString(); }
    std::string missingUrl() const { return QUrl::fromLocalFile(QString::fromStdString(m_folder.file("none.txt"))).toString().toStdString(); }

private:
    TempDir m_folder;
};

// The program's version for the comparison, put back afterwards.
class ProgramVersion
{
public:
    explicit ProgramVersion(const std::string &version) : m_saved(applicationInfo().version)
    {
        applicationInfo().version = version;
    }
    ~ProgramVersion() { applicationInfo().version = m_saved; }

private:
    std::string m_saved;
};

QRect designBounds(const QWidget *widget)
{
    return widget->geometry();  // tests run at scale 100: pixels are design units
}

}  // namespace

TEST(ChangeLogWindow, TextFromTheFirstVersionHeadingOrWhole)
{
    const std::string tag = ChangeLogWords::versionTag;
    struct Case
    {
        std::string resource;
        bool whole;
        std::string starts;
    };
    const Case cases[] = {
        {sampleLog, false, tag + "1.03\r\n"},
        {sampleLog, true, "Lista de cambios del programa\r\n"},
        {"NO_EXISTE", false, ChangeLogWords::missingLogText},
        {"", true, ChangeLogWords::missingLogText},
    };
    for (const Case &c : cases) {
        const std::string text = changeLogText(c.resource, c.whole);
        EXPECT_EQ(text.substr(0, c.starts.size()), c.starts) << c.resource << " whole " << c.whole;
    }
}

TEST(ChangeLogWindow, LabelKeepsLinesAndShowsItems)
{
    auto *window = new ChangeLogWindow("", sampleLog, "", false);
    const QString shown = window->logLabel()->toPlainText();
    // Lines outside the items keep their own line and their indentation.
    EXPECT_TRUE(shown.contains("Notas para el soporte:\n    revisar la copia nocturna.")) << shown.toStdString();
    // An item joins its continuation lines, each on a line of its own, without the bullet.
    EXPECT_TRUE(shown.contains(toQt("Capturas: el teclado numérico acepta cantidades\ncon decimales."_ansi)))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains("- Nueva tarifa"));
    EXPECT_FALSE(shown.contains("Lista de cambios"));
    // Without a product page the link line is lower and the log starts higher.
    EXPECT_EQ(designBounds(window->linkLabel()), QRect(20, 8, 462, 20));
    EXPECT_EQ(designBounds(window->logLabel()), QRect(20, 32, 538, 350));
    EXPECT_FALSE(window->linkLabel()->text().contains("<a "));
    EXPECT_FALSE(window->versionCheckRunning());
    window->Close(true);
}

TEST(ChangeLogWindow, BannerOnlyForANewerPublishedVersion)
{
    const ProgramVersion program("1.2.7");  // "1.02" in the change log's form
    const std::string tag = ChangeLogWords::versionTag;
    struct Case
    {
        const char *what;
        std::string published;  // empty: the file is missing
        bool banner;
    };
    const Case cases[] = {
        {"newer", tag + "1.03\r\nresto", true},
        {"next major", tag + "2.00", true},
        {"same", tag + "1.02", false},
        {"older", tag + "1.01", false},
        {"not a version file", "<html>1.99</html>", false},
        {"missing", "", false},
    };
    for (const Case &c : cases) {
        const VersionFile file(c.published);
        auto *window = new ChangeLogWindow("https://murvex.example/novedades", sampleLog,
                                           c.published.empty() ? file.missingUrl() : file.url(), false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->versionCheckRunning(); }, hangGuardMs)) << c.what;
        EXPECT_EQ(window->banner()->isVisibleTo(window), c.banner) << c.what;
        EXPECT_EQ(designBounds(window->logLabel()), QRect(20, 52, 538, c.banner ? 310 : 330)) << c.what;
        window->Close(true);
    }
}

TEST(ChangeLogWindow, ModuleShowsItModallyWithItsAddresses)
{
    installChangeLogWindow();
    const ProgramVersion program("1.2.7");
    const VersionFile file(std::string(ChangeLogWords::versionTag) + "1.03\r\n");
    TModule module;
    module.cUrlInfo = "https://murvex.example/novedades";
    module.cUrlUpdate = file.url();

    QString opened;
    const auto savedOpener = ChangeLogWindow::linkOpener;
    ChangeLogWindow::linkOpener = [&](const QString &address) { opened = address; };

    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *window = dynamic_cast<ChangeLogWindow *>(top);
            if (!window || !window->isVisible() || window->versionCheckRunning())
                continue;
            poll.stop();
            seen = true;
            EXPECT_TRUE(window->isModal());
            EXPECT_EQ(window->cText(), ChangeLogWords::windowCaption);
            EXPECT_EQ(designBounds(window->linkLabel()), QRect(20, 8, 462, 38));
            EXPECT_TRUE(window->banner()->isVisible());
            EXPECT_EQ(window->logText().substr(0, 10), ChangeLogWords::versionTag);
            window->grab().save(TEST_BINARY_DIR "/change_log_window.png");
            emit window->linkLabel()->linkActivated("ignored");
            window->Close();
        }
    });
    poll.start(20);
    QTimer::singleShot(10000, [&] {
        // A window that never got ready must not keep the test waiting.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *window = dynamic_cast<ChangeLogWindow *>(top))
                window->Close(true);
    });
    // No address given: the module's product page.
    module.ChangeLog(Value(), sampleLog);
    ChangeLogWindow::linkOpener = savedOpener;
    EXPECT_TRUE(seen);
    EXPECT_EQ(opened, "https://murvex.example/novedades");
    setChangeLogWindow(nullptr);
}

TEST(ChangeLogWindow, WithoutTheWindowTheModuleDoesNothing)
{
    setChangeLogWindow(nullptr);
    TModule module;
    EXPECT_TRUE(module.ChangeLog().isNil());
}
