// The repair of a damaged company database as the start meets it, and as the word REPARAR
// asks for it: one question, what became of it, the damaged file kept byte for byte under
// the name the box gives, and nothing left behind that the next start stumbles on.
#include "data/Empresas.h"

#include "AcceptingWindow.h"
#include "CompanyFixture.h"
#include "DataTestSupport.h"
#include "Spectator.h"
#include "common/AnsiLiteral.h"
#include "common/CallByName.h"
#include "common/ErrorObject.h"
#include "common/Ansi.h"
#include "common/KeyFile.h"
#include "common/SqlErrorReport.h"
#include "data/DatabaseBuilder.h"
#include "data/EmpresaWords.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sched.h>
#include <set>
#include <sstream>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class CompanyRepair : public CompanyTest
{
protected:
    // A shop's database: 12 pending documents of 30 lines, 12 sent ones, a catalogue.
    void makeShop()
    {
        for (const std::string &name : files())
            QFile::remove(QString::fromStdString(path(name)));
        ASSERT_TRUE(company->Crear("", ""));
        ASSERT_TRUE(company->Cerrar());
        auto db = connect();
        db->BeginTrans();
        for (int number = 1; number <= 24; ++number) {
            const bool sent = number > 12;
            db->Execute(std::string("INSERT INTO ") + (sent ? "Enviados" : "Documentos") +
                            "(Numero,Tipo,Fecha,Hora) VALUES(?,'IN','2026-12-01','10:00')",
                        {number});
            for (int line = 1; line <= 30; ++line)
                db->Execute(std::string("INSERT INTO ") + (sent ? "EnviadosLineas" : "Lineas") +
                                "(Numero,NLinea,Articulo,Cantidad,Precio) VALUES(?,?,?,?,2.5)",
                            {number, line, "A" + std::to_string(number * 100 + line) + std::string(60, 'x'), line});
        }
        for (int a = 1; a <= 300; ++a)
            db->Execute("INSERT INTO Articulos(Codigo,Nombre) VALUES(?,?)", {"A" + std::to_string(a), std::string(80, 'n')});
        db->CommitTrans();
    }

    // The pages of the file that hold what is named: "VersionDB" its page, "lines" five leaf
    // pages of the document lines.
    std::vector<int> pagesOf(const std::string &what)
    {
        auto db = connect();
        std::vector<int> pages;
        if (what == "VersionDB") {
            pages.push_back(int(db->QueryValue("SELECT rootpage FROM sqlite_master WHERE name='VersionDB'").number()));
        } else {
            for (const Row &row : db->QueryArray("SELECT pageno FROM dbstat WHERE name IN ('Lineas','EnviadosLineas')"
                                                 " AND pagetype='leaf' ORDER BY pageno LIMIT 5"))
                pages.push_back(int(row.at(0).number()));
        }
        return pages;
    }

    void zeroPages(const std::vector<int> &pages)
    {
        std::fstream file(path("Murvex.db"), std::ios::in | std::ios::out | std::ios::binary);
        for (int page : pages) {
            file.seekp(std::streamoff(page - 1) * 4096);
            file.write(std::string(4096, '\0').data(), 4096);
        }
    }

    // The files of the program folder but the key file.
    std::set<std::string> files() const
    {
        std::set<std::string> names;
        for (const QString &name : QDir(QString::fromStdString(m_dir.path())).entryList(QDir::Files | QDir::Hidden))
            if (name != "Murvex.key" && !name.endsWith(".log"))
                names.insert(name.toStdString());
        return names;
    }
};

}  // namespace

// Damage anywhere in the file is found at the open, the repair offered once (at the start,
// or by REPARAR), and the backup the summary names is the damaged file byte for byte, also
// after the repaired file is opened again: no upgrade follows the repair and builds over it.
TEST_F(CompanyRepair, DamageAnywhereIsRepairedOnceAndTheBackupIsTheDamagedFile)
{
    const struct
    {
        const char *damage;
        std::vector<const char *> parts;
    } damages[] = {
        {"the modules' versions", {"VersionDB"}},
        {"the versions and document lines", {"VersionDB", "lines"}},
        {"document lines only", {"lines"}},
    };
    for (const auto &d : damages) {
        for (const bool viaRepairWord : {false, true}) {
            SCOPED_TRACE(std::string(d.damage) + (viaRepairWord ? ", REPARAR" : ", start"));
            makeShop();
            std::vector<int> pages;
            for (const char *part : d.parts)
                for (int page : pagesOf(part))
                    pages.push_back(page);
            zeroPages(pages);
            const std::string damaged = fileBytes(path("Murvex.db"));

            {
                Spectator user;
                const bool repaired = !viaRepairWord || company->Reparar();
                const bool opened = company->Abrir();
                EXPECT_TRUE(repaired);
                ASSERT_TRUE(opened);
                EXPECT_TRUE(user.errors.empty()) << user.errors.front();
                ASSERT_EQ(user.questions.size(), 1u);
                EXPECT_NE(user.questions[0].find("¿Desea repararla ahora?"_ansi), std::string::npos);
                ASSERT_EQ(user.alerts.size(), 1u);
                EXPECT_NE(user.alerts[0].find("Se ha reparado la base de datos"), std::string::npos) << user.alerts[0];
                EXPECT_NE(user.alerts[0].find("Murvex.bak"), std::string::npos) << user.alerts[0];
            }
            EXPECT_EQ(ODB->QueryValue("PRAGMA integrity_check").text(), "ok");
            EXPECT_EQ(rebuildsLogged(*ODB), 1);
            EXPECT_TRUE(fileBytes(path("Murvex.bak")) == damaged) << "the backup is not the damaged file";
            ASSERT_TRUE(company->Cerrar());

            // Opened again: nothing to ask, nothing built again.
            Spectator user;
            ASSERT_TRUE(company->Abrir());
            EXPECT_TRUE(user.questions.empty()) << user.questions.front();
            EXPECT_TRUE(user.alerts.empty()) << user.alerts.front();
            EXPECT_TRUE(fileBytes(path("Murvex.bak")) == damaged) << "the backup is not the damaged file";
            ASSERT_TRUE(company->Cerrar());
        }
    }
}

// A damage the user does not want repaired now is said once, without an error report; the
// file stays as it was. At the start a No to the repair lets a file that still reads open.
TEST_F(CompanyRepair, ARepairDeclinedLeavesTheFileAndSaysSoOnce)
{
    for (const bool viaRepairWord : {false, true}) {
        SCOPED_TRACE(viaRepairWord ? "REPARAR" : "start");
        makeShop();
        zeroPages(pagesOf("VersionDB"));
        const std::string damaged = fileBytes(path("Murvex.db"));
        Spectator user(false);
        EXPECT_FALSE(viaRepairWord && company->Reparar());
        EXPECT_TRUE(company->Abrir());
        EXPECT_TRUE(user.errors.empty()) << user.errors.front();
        EXPECT_EQ(user.questions.size(), 1u);
        ASSERT_EQ(user.alerts.size(), 1u);
        EXPECT_NE(user.alerts[0].find("ha encontrado errores"), std::string::npos) << user.alerts[0];
        ASSERT_TRUE(company->Cerrar());
        EXPECT_FALSE(exists("Murvex.bak"));
    }
}

// A file of which nothing reads (cut to its first page) is said to be beyond repair, kept as
// it is, and no repair is promised for the next start.
TEST_F(CompanyRepair, AFileOfWhichNothingReadsIsSaidToBeBeyondRepair)
{
    for (const bool viaRepairWord : {false, true}) {
        SCOPED_TRACE(viaRepairWord ? "REPARAR" : "start");
        makeShop();
        ASSERT_EQ(::truncate(path("Murvex.db").c_str(), 4096), 0);
        const std::string damaged = fileBytes(path("Murvex.db"));
        Spectator user;
        EXPECT_FALSE(viaRepairWord && company->Reparar());
        EXPECT_FALSE(company->Abrir());
        EXPECT_TRUE(user.errors.empty()) << user.errors.front();
        EXPECT_EQ(user.questions.size(), 1u);
        ASSERT_EQ(user.alerts.size(), 1u);
        EXPECT_NE(user.alerts[0].find("no se ha podido recuperar nada"), std::string::npos) << user.alerts[0];
        EXPECT_NE(user.alerts[0].find("Murvex.db"), std::string::npos) << user.alerts[0];
        EXPECT_EQ(user.alerts[0].find("vuelva a abrir"), std::string::npos) << user.alerts[0];
        EXPECT_TRUE(fileBytes(path("Murvex.db")) == damaged) << "the damaged file changed";
        EXPECT_EQ(files(), std::set<std::string>{"Murvex.db"});
    }
}

// A file the key file's password does not open is no damage: under REPARAR too the open says
// that the key file does not match, as a gap of the installation, and offers no repair.
TEST_F(CompanyRepair, UnderTheRepairWordAWrongKeyFileKeepsItsOwnMessage)
{
    makeShop();
    std::ofstream(path("Murvex.key")) << "CompanyPassword=Otra-Clave-16ch\nHashKey=0123456789ABCDEF\n";
    std::vector<ErrorObject> raised;
    Spectator user;
    const ErrorHandler spectator = setErrorHandler([&](const ErrorObject &error) { raised.push_back(error); });
    EXPECT_FALSE(company->Reparar());
    EXPECT_FALSE(company->Abrir());
    setErrorHandler(spectator);
    EXPECT_TRUE(user.questions.empty()) << user.questions.front();
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].subsystem, InstallationKeys::errorSubsystem);
    EXPECT_NE(raised[0].description.find("El archivo de claves " + path("Murvex.key") + " no corresponde a la base de datos"),
              std::string::npos)
        << raised[0].description;
    EXPECT_FALSE(exists("Murvex.bak"));
}

// The repair killed at every step of its work on the disk (each table it writes, each
// rename, link, erase and flush): the next start repairs or opens, asks at most once, leaves
// no lock, copy or second "original" behind, and the backup is the damaged file.
TEST_F(CompanyRepair, KilledAnywhereInTheRepairTheNextStartFindsNothingInItsWay)
{
    const struct
    {
        const char *damage;
        bool schema;  // the first page, so that the repair reads page by page
    } damages[] = {{"versions and lines", false}, {"first page", true}};
    for (const auto &d : damages) {
        makeShop();
        if (d.schema) {
            std::fstream file(path("Murvex.db"), std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(100);
            file.write(std::string(200, '\x33').data(), 200);
        } else {
            std::vector<int> pages = pagesOf("lines");
            pages.push_back(pagesOf("VersionDB").front());
            zeroPages(pages);
        }
        const std::string damaged = fileBytes(path("Murvex.db"));

        // How many writes and disk steps a whole repair makes.
        int writes = 0, steps = 0;
        {
            Spectator user;
            setBuildSwapStepHook([&](const char *, const std::string &) { ++steps; });
            class CountingWindow : public AcceptingWindow
            {
            public:
                explicit CountingWindow(int &count) : m_count(count) {}
                void write(const std::string &) override { ++m_count; }

            private:
                int &m_count;
            };
            setBuildWindowFactory([&] { return std::make_unique<CountingWindow>(writes); });
            ASSERT_TRUE(company->Abrir());
            setBuildSwapStepHook({});
            ASSERT_TRUE(company->Cerrar());
        }
        ASSERT_GT(writes, 10);
        ASSERT_GT(steps, 5);

        // Every disk step; every other table written (the ones between are alike).
        for (int kill = 0; kill < writes + steps; kill += kill < writes ? 2 : 1) {
            const bool inSwap = kill >= writes;
            SCOPED_TRACE(std::string(d.damage) + ": killed at " + (inSwap ? "disk step " : "write ") +
                         std::to_string(inSwap ? kill - writes : kill));
            for (const std::string &name : files())
                QFile::remove(QString::fromStdString(path(name)));
            {
                std::ofstream(path("Murvex.db"), std::ios::binary) << damaged;
            }
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // The repair, killed where this round says.
                int at = 0;
                class KilledWindow : public AcceptingWindow
                {
                public:
                    KilledWindow(int &at, int kill) : m_at(at), m_kill(kill) {}
                    void write(const std::string &) override
                    {
                        if (m_at++ == m_kill)
                            ::raise(SIGKILL);
                    }

                private:
                    int &m_at;
                    int m_kill;
                };
                registerFunction(EmpresaNames::askNoYes, [](const Arguments &) { return Value(true); });
                registerFunction(EmpresaNames::alert, [](const Arguments &) { return Value(); });
                setErrorHandler([](const ErrorObject &) {});
                setBuildWindowFactory([&] { return std::make_unique<KilledWindow>(at, kill); });
                setBuildSwapStepHook([&](const char *, const std::string &) {
                    if (at++ == kill)
                        ::raise(SIGKILL);
                });
                company->Abrir();
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

            {
                Spectator user;
                ASSERT_TRUE(company->Abrir());
                EXPECT_TRUE(user.errors.empty()) << user.errors.front();
                EXPECT_LE(user.questions.size(), 1u);
                ASSERT_TRUE(company->Cerrar());
            }
            EXPECT_TRUE(fileBytes(path("Murvex.bak")) == damaged) << "the backup is not the damaged file";
            std::set<std::string> left = files();
            left.erase("Murvex.db");
            left.erase("Murvex.bak");
            left.erase("Murvex.original");
            left.erase("Murvex.log");
            EXPECT_TRUE(left.empty()) << *left.begin();

            // And the start after it has nothing to ask.
            Spectator user;
            ASSERT_TRUE(company->Abrir());
            EXPECT_TRUE(user.questions.empty()) << user.questions.front();
            ASSERT_TRUE(company->Cerrar());
        }
    }
}

namespace {

// What a repair on a small disk said and left, told by the child process that mounted the disk
// (the parent does not see it), one "name<TAB>text" a line.
class ChildReport
{
public:
    void add(const std::string &name, const std::string &text) { m_text += name + "\t" + escaped(text) + "\n"; }
    void add(const std::string &name, const std::vector<std::string> &texts)
    {
        for (const std::string &text : texts)
            add(name, text);
    }
    const std::string &text() const { return m_text; }

    static std::multimap<std::string, std::string> read(const std::string &report)
    {
        std::multimap<std::string, std::string> entries;
        std::istringstream lines(report);
        for (std::string line; std::getline(lines, line);) {
            const size_t tab = line.find('\t');
            if (tab != std::string::npos)
                entries.emplace(line.substr(0, tab), unescaped(line.substr(tab + 1)));
        }
        return entries;
    }

private:
    static std::string escaped(const std::string &text)
    {
        std::string out;
        for (char c : text)
            out += c == '\\' ? "\\\\" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
        return out;
    }
    static std::string unescaped(const std::string &text)
    {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\\' || i + 1 == text.size()) {
                out += text[i];
                continue;
            }
            const char next = text[++i];
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        }
        return out;
    }
    std::string m_text;
};

std::vector<std::string> entriesOf(const std::multimap<std::string, std::string> &entries, const std::string &name)
{
    std::vector<std::string> found;
    for (auto [it, end] = entries.equal_range(name); it != end; ++it)
        found.push_back(it->second);
    return found;
}

// A disk of its own for this process: a tmpfs over the folder, in a mount namespace that no
// other process shares. Empty when it is there, otherwise why not.
std::string mountSmallDisk(const std::string &folder)
{
    const auto failed = [](const char *step) { return std::string(step) + ": " + std::strerror(errno); };
    if (::unshare(CLONE_NEWNS) != 0)
        return failed("a mount namespace of its own (unshare)");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return failed("private mounts");
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64m,mode=0700") != 0)
        return failed("a tmpfs over the program folder");
    // The current folder was the folder beneath the disk.
    if (::chdir(folder.c_str()) != 0)
        return failed("the disk as the current folder");
    return {};
}

// The disk's size: what it holds now and `free` bytes more.
bool resizeDisk(const std::string &folder, int64_t free)
{
    struct statvfs disk
    {
    };
    if (::statvfs(folder.c_str(), &disk) != 0)
        return false;
    const int64_t used = int64_t(disk.f_blocks - disk.f_bfree) * int64_t(disk.f_frsize);
    const std::string options = "size=" + std::to_string(used + free);
    return ::mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0;
}

// Another program fills the disk to its last byte.
void fillDisk(const std::string &file)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
}

// The build window of a user who accepts the repair, while another program fills the disk at
// the moment the build has written `fillsAt` (none: never) and, when `freesAt` is given, frees
// it again once the build has written that; everything written is kept in `log`.
class FillingWindow : public AcceptingWindow
{
public:
    FillingWindow(std::string &log, std::string fillsAt, std::string freesAt, std::string filler)
        : m_log(log), m_fillsAt(std::move(fillsAt)), m_freesAt(std::move(freesAt)), m_filler(std::move(filler))
    {
    }
    void write(const std::string &text) override
    {
        m_log += text;
        if (!m_fillsAt.empty() && m_log.find(m_fillsAt) != std::string::npos && !m_filled) {
            fillDisk(m_filler);
            m_filled = true;
        }
        if (!m_freesAt.empty() && m_log.find(m_freesAt) != std::string::npos)
            QFile::remove(toQt(m_filler));
    }

private:
    std::string &m_log;
    std::string m_fillsAt, m_freesAt, m_filler;
    bool m_filled = false;
};

// What the build writes as it begins to copy a table's rows (its name, then "Añadiendo
// registros..."), once the table is made.
std::string copyingRowsOf(const std::string &table)
{
    std::string name = " " + table + ".";
    name.resize(21, ' ');
    return name + BuildWords::addingText;
}

}  // namespace

// A disk too full for the repair, known before it begins or met while it writes (another
// program fills it), is said as a full disk, with what to do: no "Error SQL" box, no error
// report, no word of damage. The damaged file and the earlier backup stay as they were, nothing
// of the repair is left behind (all read when the box says so), and once there is room again
// the same repair goes through. The disk is a small tmpfs in a mount namespace of a child process (root, as the CI runs).
TEST_F(CompanyRepair, AFullDiskDuringTheRepairIsSaidAsSuchAndChangesNothing)
{
    enum class Damage { Lines, FirstPage, None };
    const std::string pageByPage = std::string(BuildWords::pageByPage).substr(0, 30);
    const struct
    {
        const char *name;
        Damage damage;
        std::string fillsAt;  // what the build writes when the disk fills; empty: too full before
        std::string freesAt = {};  // what it writes when the disk has room again; empty: not before the end
    } cases[] = {
        {"document lines, too little room before", Damage::Lines, ""},
        {"document lines, full as a table is made", Damage::Lines, " Lineas."},
        {"document lines, full during the copy row by row", Damage::Lines, copyingRowsOf("Lineas")},
        {"document lines, full for a moment during the copy row by row", Damage::Lines, copyingRowsOf("Lineas"),
         " LineasBorradas."},
        {"first page, too little room before", Damage::FirstPage, ""},
        {"first page, full during the page-by-page copy", Damage::FirstPage, pageByPage},
        {"first page, full during the new copy", Damage::FirstPage, copyingRowsOf("Lineas")},
        {"REPARAR on a sound file, too little room before", Damage::None, ""},
        {"REPARAR on a sound file, full during its copy", Damage::None, copyingRowsOf("Lineas")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        makeShop();
        const std::string earlierBackup = fileBytes(path("Murvex.db"));
        if (c.damage == Damage::Lines) {
            zeroPages(pagesOf("lines"));
        } else if (c.damage == Damage::FirstPage) {
            std::fstream file(path("Murvex.db"), std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(100);
            file.write(std::string(200, '\x33').data(), 200);
        }
        const std::string damaged = fileBytes(path("Murvex.db"));
        const std::string keys = fileBytes(path("Murvex.key"));

        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            ChildReport report;
            const auto send = [&] {
                const bool sent = ::write(pipeEnds[1], report.text().data(), report.text().size()) ==
                                  ssize_t(report.text().size());
                ::_exit(sent ? 0 : 3);
            };
            if (const std::string why = mountSmallDisk(m_dir.path()); !why.empty()) {
                report.add("skip", why);
                send();
            }
            const auto put = [&](const char *name, const std::string &bytes) {
                const int fd = ::open(path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                const bool written = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
                ::close(fd);
                return written;
            };
            if (!put("Murvex.key", keys) || !put("Murvex.db", damaged) || !put("Murvex.bak", earlierBackup)) {
                report.add("failed", "the files on the small disk");
                send();
            }
            const int64_t size = int64_t(damaged.size());
            const bool before = c.fillsAt.empty();
            // Too little: half the file; enough: the copies four times over.
            if (!resizeDisk(m_dir.path(), before ? size / 2 : 4 * size + (1 << 20))) {
                report.add("failed", "the disk's size");
                send();
            }
            const std::set<std::string> filesBefore = files();
            std::vector<std::string> sqlBoxes;
            const SqlErrorWindow previous =
                setSqlErrorWindow([&](const std::string &text, const std::string &, const std::string &) {
                    sqlBoxes.push_back(text);
                });
            std::string console;
            const std::string filler = path("relleno.tmp");
            {
                Spectator user;
                setBuildWindowFactory([&] { return std::make_unique<FillingWindow>(console, c.fillsAt, c.freesAt, filler); });
                // What the repair left is read when it says its outcome. After it, the open of a
                // file that still reads goes on as after a repair declined; the other program's
                // file goes then, so that the open's own writes are not what is looked at here.
                registerFunction(EmpresaNames::alert, [&](const Arguments &arguments) {
                    user.alerts.push_back(arguments.at(0).text());
                    if (user.alerts.size() > 1)
                        return Value();
                    report.add("database kept", fileBytes(path("Murvex.db")) == damaged ? "yes" : "no");
                    report.add("backup kept", fileBytes(path("Murvex.bak")) == earlierBackup ? "yes" : "no");
                    std::set<std::string> filesNow = files();
                    filesNow.erase("relleno.tmp");
                    for (const std::string &name : filesNow)
                        if (!filesBefore.count(name))
                            report.add("left", name);
                    report.add("error", user.errors);
                    report.add("sql box", sqlBoxes);
                    const bool filled = !c.fillsAt.empty() && console.find(c.fillsAt) != std::string::npos;
                    report.add("disk filled", filled ? "yes" : "no");
                    QFile::remove(toQt(filler));
                    return Value();
                });
                if (c.damage == Damage::None)
                    company->Reparar();
                company->Abrir();
                if (company->lOpen)
                    company->Cerrar(true);
                report.add("question", user.questions);
                report.add("alert", user.alerts);
            }
            report.add("console", console);

            // Room again: the same repair goes through.
            if (!resizeDisk(m_dir.path(), 4 * size + (1 << 20)))
                report.add("failed", "the disk's size for the second try");
            {
                Spectator user;
                if (c.damage == Damage::None)
                    company->Reparar();
                report.add("reopened", company->Abrir() ? "yes" : "no");
                report.add("alert again", user.alerts);
                report.add("integrity again", company->lOpen ? ODB->QueryValue("PRAGMA integrity_check").text() : "");
                if (company->lOpen)
                    company->Cerrar(true);
            }
            setSqlErrorWindow(previous);
            send();
        }
        ::close(pipeEnds[1]);
        std::string reportText;
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            reportText.append(buffer, size_t(n));
        ::close(pipeEnds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const auto said = ChildReport::read(reportText);
        if (said.count("skip"))
            GTEST_SKIP() << "A small disk of its own cannot be mounted here (" << said.find("skip")->second
                         << "); the test needs root, as the CI has it.";
        EXPECT_TRUE(entriesOf(said, "failed").empty()) << entriesOf(said, "failed").front();

        EXPECT_EQ(entriesOf(said, "question").size(), 1u);
        const std::vector<std::string> alerts = entriesOf(said, "alert");
        ASSERT_EQ(alerts.size(), 1u) << (alerts.empty() ? "" : alerts.back());
        EXPECT_NE(alerts[0].find("el disco está lleno"_ansi), std::string::npos) << alerts[0];
        EXPECT_NE(alerts[0].find("Libere espacio en el disco"), std::string::npos) << alerts[0];
        EXPECT_NE(alerts[0].find("No se ha perdido ni cambiado nada"), std::string::npos) << alerts[0];
        EXPECT_EQ(alerts[0].find("dañada se ha guardado"_ansi), std::string::npos) << alerts[0];
        // A sound file needs no repair: the box does not promise one.
        EXPECT_EQ(alerts[0].find("para repararla") != std::string::npos, c.damage != Damage::None) << alerts[0];
        EXPECT_TRUE(entriesOf(said, "error").empty()) << entriesOf(said, "error").front();
        EXPECT_TRUE(entriesOf(said, "sql box").empty()) << entriesOf(said, "sql box").front();
        const std::string console = entriesOf(said, "console").at(0);
        EXPECT_NE(console.find("El disco está lleno"_ansi), std::string::npos) << console;
        EXPECT_EQ(entriesOf(said, "disk filled"), std::vector<std::string>{c.fillsAt.empty() ? "no" : "yes"});
        if (c.fillsAt.empty()) {
            EXPECT_NE(console.find(BuildWords::freeLabel), std::string::npos) << console;
        }
        EXPECT_EQ(entriesOf(said, "database kept"), std::vector<std::string>{"yes"});
        EXPECT_EQ(entriesOf(said, "backup kept"), std::vector<std::string>{"yes"});
        EXPECT_TRUE(entriesOf(said, "left").empty()) << entriesOf(said, "left").front();

        EXPECT_EQ(entriesOf(said, "reopened"), std::vector<std::string>{"yes"});
        const std::vector<std::string> again = entriesOf(said, "alert again");
        ASSERT_EQ(again.size(), 1u) << (again.empty() ? "" : again.back());
        EXPECT_NE(again[0].find(c.damage == Damage::None ? "no había nada que reparar"_ansi
                                                         : "Se ha reparado la base de datos"),
                  std::string::npos)
            << again[0];
        EXPECT_EQ(entriesOf(said, "integrity again"), std::vector<std::string>{"ok"});
    }
}
