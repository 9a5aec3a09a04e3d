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
#include "common/KeyFile.h"
#include "data/DatabaseBuilder.h"
#include "data/EmpresaWords.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <set>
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
