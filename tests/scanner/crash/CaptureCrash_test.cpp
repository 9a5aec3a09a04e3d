// A capture killed with SIGKILL loses no line whose save had returned, and the document
// stays offered for reopening. The program (capture_crash_child, the real start-up and the
// real capture form) runs in a folder of its own, without a server; it tells on stdout each
// line it saved. The test kills it at a random point of the stream, twice, kills a repair of
// the database at each step of its file swap, then starts it once more and compares what
// the program shows with what had been confirmed.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <csignal>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace {

struct SavedLine
{
    std::string code;
    double quantity = 0;
};
// Document number -> line number -> the line as last confirmed.
using Confirmed = std::map<int, std::map<int, SavedLine>>;

class Program
{
public:
    Program(const TempDir &dir, const QStringList &arguments, const std::string &errorFile)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // Settings and data of the user stay in the test's folder.
        environment.insert("HOME", QString::fromStdString(dir.path()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(dir.file("config")));
        environment.insert("XDG_DATA_HOME", QString::fromStdString(dir.file("data")));
        m_process.setProcessEnvironment(environment);
        m_process.setStandardErrorFile(QString::fromStdString(errorFile));
        m_process.start(QStringLiteral(CAPTURE_CRASH_CHILD), arguments);
    }

    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_process.processId()), SIGKILL);
            m_process.waitForFinished(10000);
        }
    }

    // The next line of output; "" when the program ended or stayed silent too long.
    std::string nextLine(int timeoutMs = 120000)
    {
        while (!m_process.canReadLine()) {
            if (m_process.state() == QProcess::NotRunning || !m_process.waitForReadyRead(timeoutMs)) {
                if (m_process.canReadLine())
                    break;
                const QByteArray rest = m_process.readAll();
                return rest.trimmed().toStdString();
            }
        }
        return m_process.readLine().trimmed().toStdString();
    }

    void killNow() { ::kill(pid_t(m_process.processId()), SIGKILL); }

    bool endedBySignal()
    {
        m_process.waitForFinished(30000);
        return m_process.exitStatus() == QProcess::CrashExit;
    }

    bool endedNormally()
    {
        return m_process.waitForFinished(120000) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }

    // What is left in the pipe once the program has ended.
    std::vector<std::string> remainingLines()
    {
        std::vector<std::string> lines;
        std::istringstream rest(m_process.readAll().toStdString());
        for (std::string line; std::getline(rest, line);)
            lines.push_back(line);
        return lines;
    }

private:
    QProcess m_process;
};

std::vector<std::string> words(const std::string &line)
{
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

// Takes note of a SAVED line; other lines are only shown.
void note(const std::string &line, Confirmed &confirmed, int &savedCount)
{
    const std::vector<std::string> w = words(line);
    if (w.size() == 5 && w[0] == "SAVED") {
        confirmed[std::stoi(w[1])][std::stoi(w[2])] = {w[3], std::stod(w[4])};
        ++savedCount;
    } else if (!w.empty() && w[0] != "UNSAVED") {
        std::printf("  program: %s\n", line.c_str());
    }
}

}  // namespace

TEST(CaptureCrash, EveryConfirmedLineSurvivesAKillAndTheDocumentStaysPending)
{
    TempDir dir;
    ::mkdir(dir.file("config").c_str(), 0700);
    ::mkdir(dir.file("data").c_str(), 0700);
    {
        std::ofstream key(dir.file("Murvex.key"));
        key << "CompanyPassword=Clave-Caida-Programa\nHashKey=0123456789ABCDEF\nServerKey=clave-compartida\n";
    }
    ::chmod(dir.file("Murvex.key").c_str(), 0600);

    const int rounds = 3;
    std::mt19937 random(20261214);
    Confirmed confirmed;
    std::set<int> documents;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Program program(dir, {"capture", QString::fromStdString(dir.path()), QString::number(round + 1)},
                        dir.file("capture-" + std::to_string(round) + ".err"));
        std::string line;
        do {
            line = program.nextLine();
            ASSERT_FALSE(line.empty()) << "the capture form did not open; see " << dir.file("capture-0.err");
            if (line.rfind("READY ", 0) != 0)
                std::printf("  program: %s\n", line.c_str());
        } while (line.rfind("READY ", 0) != 0);
        documents.insert(std::stoi(line.substr(6)));

        // Somewhere in the middle of the stream of scans.
        const int killAfter = std::uniform_int_distribution<int>(5, 60)(random);
        int saved = 0;
        while (saved < killAfter) {
            line = program.nextLine();
            ASSERT_FALSE(line.empty()) << "the program stopped typing";
            note(line, confirmed, saved);
        }
        program.killNow();
        ASSERT_TRUE(program.endedBySignal());
        // Lines written before the signal arrived were confirmed as well.
        for (const std::string &rest : program.remainingLines())
            note(rest, confirmed, saved);
        std::printf("  round %d: killed after %d confirmed scans\n", round, saved);
    }

    // A repair of the database killed at each step of its file swap, each followed by a
    // normal start in the next run.
    int swapSteps = 0;
    for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE("rebuild killed at swap step " + std::to_string(step));
        Program rebuild(dir, {"rebuild", QString::fromStdString(dir.path()), QString::number(step)},
                        dir.file("rebuild.err"));
        // A repair that ends says what it kept (a message box) before the helper reports.
        std::string line = rebuild.nextLine();
        while (line.rfind("BOX ", 0) == 0)
            line = rebuild.nextLine();
        if (line.rfind("REBUILT ", 0) == 0) {
            EXPECT_TRUE(rebuild.endedNormally());
            swapSteps = std::stoi(line.substr(8));
            break;
        }
        ASSERT_TRUE(line.empty()) << line;
        ASSERT_TRUE(rebuild.endedBySignal()) << "see " << dir.file("rebuild.err");
    }
    EXPECT_GE(swapSteps, 5) << "the swap's steps were not all reached";
    std::printf("  rebuild killed at each of %d swap steps\n", swapSteps);

    // The program started again: what it has and what it offers.
    Program program(dir, {"check", QString::fromStdString(dir.path())}, dir.file("check.err"));
    std::set<int> pending;
    Confirmed stored;
    for (std::string line = program.nextLine(); line != "END"; line = program.nextLine()) {
        ASSERT_FALSE(line.empty()) << "the restarted program did not report; see " << dir.file("check.err");
        const std::vector<std::string> w = words(line);
        if (w.size() >= 2 && w[0] == "PENDING")
            pending.insert(std::stoi(w[1]));
        else if (w.size() == 5 && w[0] == "LINE")
            stored[std::stoi(w[1])][std::stoi(w[2])] = {w[3], std::stod(w[4])};
        else
            std::printf("  program: %s\n", line.c_str());
    }
    EXPECT_TRUE(program.endedNormally());

    ASSERT_EQ(documents.size(), size_t(rounds));
    for (int document : documents)
        EXPECT_TRUE(pending.count(document)) << "document " << document << " is not offered again";

    // Every confirmed line is there with its code and at least its confirmed quantity. At
    // most one scan per kill may have been saved without being told (killed in between).
    int unconfirmedScans = 0;
    for (const auto &[document, lines] : confirmed) {
        for (const auto &[number, line] : lines) {
            auto found = stored[document].find(number);
            ASSERT_NE(found, stored[document].end()) << "line " << number << " of document " << document << " lost";
            EXPECT_EQ(found->second.code, line.code) << "line " << number << " of document " << document;
            EXPECT_GE(found->second.quantity, line.quantity) << "line " << number << " of document " << document;
        }
        for (const auto &[number, line] : stored[document]) {
            auto known = lines.find(number);
            unconfirmedScans += int(line.quantity - (known == lines.end() ? 0 : known->second.quantity));
        }
    }
    EXPECT_LE(unconfirmedScans, rounds);
    EXPECT_GT(confirmed.size(), 0u);
}
