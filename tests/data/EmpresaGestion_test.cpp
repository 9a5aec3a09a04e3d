// Company management: create with a code, delete, compact, change of code, the profile,
// the configuration and users forms, and change marks on the scanner's database.
#include "common/AnsiLiteral.h"
#include "data/Empresas.h"

#include "CompanyFixture.h"
#include "DataTestSupport.h"
#include "common/CallByName.h"
#include "common/ErrorObject.h"
#include "common/IniFile.h"
#include "common/KeyFile.h"
#include "data/EmpresaWords.h"
#include "data/ModuleRegistry.h"
#include "data/SQLDataset.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <set>

namespace {

// A name registered for the length of a test.
class Named
{
public:
    // Registers the callback under the name at construction and unregisters it in the destructor,
    // so a registration lasts exactly as long as the scope that holds the object. Copying is
    // deleted because each copy's destructor would unregister the same name again.
    Named(const char *name, Callback function) : m_name(name) { registerFunction(name, std::move(function)); }
    ~Named() { unregisterFunction(m_name); }
    Named(const Named &) = delete;
    Named &operator=(const Named &) = delete;

private:
    std::string m_name;
};

// A dialog that gives its answers in turn (none once they run out) and keeps what it was given.
struct Dialog
{
    // Answers are taken from the front, one per call. Once the queue is empty, every further call
    // returns an empty Value, which the tests use as a cancelled or unanswered dialog.
    std::deque<Value> answers;
    // Each call's argument list is kept in call order. Tests read the size to count how often the
    // dialog was shown, and read calls.at(n).at(k) to see its k-th argument on the n-th call.
    std::vector<std::vector<Value>> calls;
    // The returned lambda captures this, so the Dialog must outlive every registration of it. In
    // each test the Named that registers it is declared after the Dialog, so it is destroyed
    // first.
    Callback callback()
    {
        return [this](const std::vector<Value> &arguments) {
            calls.push_back(arguments);
            if (answers.empty())
                return Value();
            Value answer = answers.front();
            answers.pop_front();
            return answer;
        };
    }
};

// Takes both files and subfolders but never . or .., and keeps only the names in a sorted set. Two
// snapshots compare equal exactly when no entry was added, removed or renamed; sizes and contents
// are not compared.
std::set<std::string> filesIn(const std::string &folder)
{
    std::set<std::string> names;
    for (const QString &name : QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        names.insert(name.toStdString());
    return names;
}

class CompanyManagement : public CompanyTest
{
protected:
    // The base SetUp runs first so the company exists before the alert is registered. Each alert
    // stores the text of its first argument, or an empty string when it is called with none.
    void SetUp() override
    {
        CompanyTest::SetUp();
        m_alert = std::make_unique<Named>(EmpresaNames::alert, [this](const std::vector<Value> &arguments) {
            alerts.push_back(arguments.empty() ? std::string() : arguments[0].text());
            return Value();
        });
    }
    void TearDown() override
    {
        // The alert registration, whose lambda captures this, is dropped before the base fixture
        // tears down the company.
        m_alert.reset();
        CompanyTest::TearDown();
    }

    // Companies made through the create-company dialog of a multi-company program, each
    // with one article named after it; the last one stays open.
    void createCompanies(const std::vector<std::pair<std::string, std::string>> &companies)
    {
        // With several companies allowed, Crear asks the create-company dialog for a code and a
        // name. The first test shows this, and shows that without that dialog Crear fails.
        MAINMODULE()->lMultiEmpresa = true;
        Dialog create;
        Named dialog(EmpresaNames::createCompanyDialog, create.callback());
        // One answer is queued per Crear call. The new company stays open, so the INSERT lands in
        // its own file. Giving the article the company's name lets later checks tell which file is
        // open by reading Articulos.
        for (const auto &[code, name] : companies) {
            List answer;
            answer.emplace_back(code);
            answer.emplace_back(name);
            create.answers.emplace_back(std::move(answer));
            ASSERT_TRUE(company->Crear()) << code;
            company->oDb->Execute("INSERT INTO Articulos(Codigo,Nombre) VALUES('A1',?)", {name});
        }
    }

    std::string companyNameIn(const std::string &file) const
    {
        // Uses a separate connection with the company password, so the name comes from the given
        // file whatever file the company object has open.
        return connect(companyPassword, file)->QueryValue("SELECT Nombre FROM Config").text();
    }

    // The name is resolved inside the test folder. QFileInfo gives 0 for a file that does not
    // exist.
    qint64 sizeOf(const std::string &file) const { return QFileInfo(QString::fromStdString(path(file))).size(); }

    bool logged(const std::string &text) const
    {
        // The pattern is wrapped in % on both sides, so any log line containing the text counts.
        // Only the log of the company that is open is searched.
        return company->oDb->QueryValue("SELECT Count(*) FROM Logging WHERE Info LIKE ?", 0, {"%" + text + "%"}).number() > 0;
    }

    // Alert texts are kept in the order they were raised; tests usually read back() for the latest
    // one.
    std::vector<std::string> alerts;

private:
    // Held by pointer so it can be made in SetUp after the base fixture and released explicitly in
    // TearDown.
    std::unique_ptr<Named> m_alert;
};

}  // namespace

TEST_F(CompanyManagement, CreatingWithACodeClosesTheCurrentCompanyAndOpensTheNewOne)
{
    MAINMODULE()->lMultiEmpresa = true;
    // No create-company dialog is registered yet, so Crear must fail and write no company file.
    EXPECT_FALSE(company->Crear("", "Sin diálogo"_ansi));  // the program has no create-company dialog
    EXPECT_TRUE(filesIn(m_dir.path()).count("Murvex.db") == 0);

    Dialog create;
    Named dialog(EmpresaNames::createCompanyDialog, create.callback());
    // The first answer "1" comes back as code 01 and file Murvex01.db. The code is padded to two
    // digits before it names the file.
    create.answers = {Value(List{"1", "Primera"}), Value(List{"02", "Segunda"})};
    ASSERT_TRUE(company->Crear("", "Propuesta"));
    // The name passed to Crear reaches the dialog as its first argument, as the proposed name.
    EXPECT_EQ(create.calls.at(0).at(0).text(), "Propuesta");
    EXPECT_EQ(company->cCodigo, "01");
    EXPECT_EQ(company->cFileName, "Murvex01.db");
    EXPECT_EQ(company->oConfig->FieldGet("Nombre").text(), "Primera");
    company->oDb->Execute("INSERT INTO Articulos(Codigo,Nombre) VALUES('A1','Camisa')");

    ASSERT_TRUE(company->Crear());
    EXPECT_EQ(company->cCodigo, "02");
    EXPECT_EQ(company->cNombre, "Segunda");
    EXPECT_TRUE(company->lOpen);
    EXPECT_EQ(ODB, company->oDb);
    EXPECT_EQ(connect(companyPassword, "Murvex01.db")->QueryValue("SELECT Nombre FROM Articulos").text(), "Camisa");
    // Each entry is a [code, name] pair, listed in code order.
    const List companies = company->GetEmpresas();
    ASSERT_EQ(companies.size(), 2u);
    EXPECT_EQ(companies[0].at(0).text() + companies[0].at(1).text(), "01Primera");
    EXPECT_EQ(companies[1].at(0).text() + companies[1].at(1).text(), "02Segunda");

    // A cancelled dialog, or a code that is no company code, leaves the open company as it was.
    const std::set<std::string> before = filesIn(m_dir.path());
    // The refused answers are: an empty Value (cancelled), codes with path separators, a code
    // longer than two characters, and an empty code. Each must fail while 02 stays open and ready.
    const Value refused[] = {Value(), Value(List{"../x", "Fuera"}), Value(List{"1/", "Barra"}),
                             Value(List{"123", "Largo"}), Value(List{"", "Sin código"_ansi})};
    for (const Value &answer : refused) {
        create.answers = {answer};
        EXPECT_FALSE(company->Crear()) << answer.toString();
        EXPECT_TRUE(company->lOpen);
        EXPECT_TRUE(company->lReady);
        EXPECT_EQ(company->cCodigo, "02");
    }
    // The snapshot taken before the loop must match: no refused answer created or removed any
    // file.
    EXPECT_EQ(filesIn(m_dir.path()), before);
}

TEST_F(CompanyManagement, CompactingShrinksTheFileAndKeepsItEncryptedAndReadable)
{
    // The company file is created and closed, so each pass can fill it through a direct
    // connection.
    ASSERT_TRUE(company->Crear("", "Tienda"));
    ASSERT_TRUE(company->Cerrar());
    Dialog compact;
    Named dialog(EmpresaNames::compactCompanyDialog, compact.callback());

    // The open company is closed for it and opened again; a closed one stays closed.
    for (bool open : {true, false}) {
        SCOPED_TRACE(open ? "open" : "closed");
        auto db = connect();
        db->BeginTrans();
        // The loop inserts 2000 rows with a 2000-character description each, about 4 MB. The
        // DELETE below frees those rows but leaves their pages in the file, so it stays above
        // 4,000,000 bytes until it is compacted.
        for (int i = 0; i < 2000; ++i)
            db->Execute("INSERT INTO Articulos(Codigo,Nombre,Descripcion) VALUES(?,?,?)",
                        {"C" + std::to_string(i), "Artículo"_ansi, std::string(2000, char('a' + i % 26))});
        // KEEP is never deleted, so the second pass would hit its key again. OR REPLACE lets that
        // insert go through.
        db->Execute("INSERT OR REPLACE INTO Articulos(Codigo,Nombre) VALUES('KEEP','Se queda')");
        db->CommitTrans();
        db->Execute("DELETE FROM Articulos WHERE Codigo<>'KEEP'");
        db->Disconnect();
        const qint64 before = sizeOf("Murvex.db");
        ASSERT_GT(before, 4000000);
        if (open) {
            ASSERT_TRUE(company->Abrir());
            company->cUsuario = "ana";
        }

        // One answer is queued for each compaction; the last call below runs with none.
        compact.answers = {Value("")};
        ASSERT_TRUE(company->Compactar());
        // A compacted file must be under a tenth of its size before.
        EXPECT_LT(sizeOf("Murvex.db"), before / 10);
        EXPECT_FALSE(exists("Murvex.db-journal"));
        // The company ends in the state it had before: reopened if it was open, still closed if it
        // was closed.
        EXPECT_EQ(company->lOpen, open);
        if (open) {
            EXPECT_EQ(company->oDb->QueryValue("SELECT Nombre FROM Articulos").text(), "Se queda");
            EXPECT_EQ(company->oConfig->FieldGet("Nombre").text(), "Tienda");
            EXPECT_EQ(company->cUsuario, "ana");  // opened again without a new login
            EXPECT_TRUE(logged("Empresa compactada"));
            ASSERT_TRUE(company->Cerrar());
        }

        // Proves the compacted file is still encrypted. The plain SQLite tool fails on it, while
        // the independent decryptor with the password makes a plain copy that passes its check and
        // holds only KEEP.
        bool ok = false;
        runSqliteCli(path("Murvex.db"), "SELECT Count(*) FROM Articulos", &ok);
        EXPECT_FALSE(ok) << "readable without the password";
        runEncStream(companyPassword, "decrypt " + shellQuote(path("Murvex.db")) + " " + shellQuote(path("plain.db")), &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(runEncStream("", "check " + shellQuote(path("plain.db"))), "ok");
        EXPECT_EQ(runEncStream("", "query " + shellQuote(path("plain.db")) + " 'SELECT Codigo FROM Articulos'"), "KEEP");
        // The plain copy is removed so the next pass decrypts into a fresh file.
        QFile::remove(QString::fromStdString(path("plain.db")));
        ASSERT_TRUE(company->Abrir());
        EXPECT_EQ(company->cNombre, "Tienda");
        ASSERT_TRUE(company->Cerrar());
    }

    // Nothing happens without the dialog's answer.
    compact.answers.clear();
    // With the queue empty the dialog returns nothing and Compactar refuses. That makes three
    // dialog calls in total: one per pass plus this one.
    EXPECT_FALSE(company->Compactar());
    EXPECT_EQ(compact.calls.size(), 3u);
}

TEST_F(CompanyManagement, ChangingTheCodeRenamesTheFileAndReopensUnderTheNewCode)
{
    // Creates companies 01 and 03, each holding an article with its own name, and opens 01 again.
    createCompanies({{"01", "Primera"}, {"03", "Tercera"}});
    ASSERT_TRUE(company->Abrir("01"));
    Dialog change;
    Named dialog(EmpresaNames::changeCodeDialog, change.callback());

    // A code that another company has is refused before anything is touched.
    change.answers = {Value("3")};
    EXPECT_FALSE(company->Cambiar());
    EXPECT_EQ(change.calls.at(0).at(1).text(), "01");
    EXPECT_NE(alerts.back().find("Ya existe una empresa con el código 03"_ansi), std::string::npos);
    EXPECT_TRUE(company->lOpen);
    EXPECT_EQ(company->cCodigo, "01");
    // Company 03's file is untouched after the refusal.
    EXPECT_EQ(companyNameIn("Murvex03.db"), "Tercera");

    // What a cut-short re-key left under the new name would be put back over the renamed
    // file at its next open: it goes first.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(path("Murvex03.db")), QString::fromStdString(path("Murvex07.db-rekey"))));
    change.answers = {Value("7")};
    ASSERT_TRUE(company->Cambiar());
    EXPECT_EQ(company->cCodigo, "07");
    EXPECT_EQ(company->cFileName, "Murvex07.db");
    EXPECT_TRUE(company->lOpen);
    EXPECT_EQ(company->cNombre, "Primera");
    EXPECT_EQ(company->oDb->QueryValue("SELECT Nombre FROM Articulos").text(), "Primera");
    // The log line names both the old and the new code.
    EXPECT_TRUE(logged("de 01 a 07"));
    EXPECT_FALSE(exists("Murvex01.db"));
    EXPECT_FALSE(exists("Murvex07.db-rekey"));
    // The renamed file still cannot be read without the password.
    bool ok = false;
    runSqliteCli(path("Murvex07.db"), "SELECT Nombre FROM Config", &ok);
    EXPECT_FALSE(ok) << "readable without the password";

    // A program with one company has one fixed file name: no change of code.
    MAINMODULE()->lMultiEmpresa = false;
    change.answers = {Value("9")};
    EXPECT_FALSE(company->Cambiar());
    EXPECT_NE(alerts.back().find("una sola empresa"), std::string::npos);
    EXPECT_TRUE(exists("Murvex07.db"));
    EXPECT_FALSE(exists("Murvex09.db"));
}

TEST_F(CompanyManagement, DeletingRemovesOnlyTheChosenCompanysFilesAfterTwoYes)
{
    createCompanies({{"01", "Primera"}, {"02", "Segunda"}, {"03", "Tercera"}});
    ASSERT_TRUE(company->Abrir("01"));
    // These decoy files have names close to company 02's file. They must survive every case, which
    // shows that deletion matches only the exact company file name.
    for (const char *other : {"Murvex02.bak", "Murvex021.db", "Otra02.db", "Murvex02.db.txt"})
        std::ofstream(path(other)) << "otro";
    const std::set<std::string> all = filesIn(m_dir.path());

    Dialog choose, ask;
    Named dialog(EmpresaNames::deleteCompanyDialog, choose.callback());
    // why labels the case. code is what the choose dialog returns, and answers are the Yes/No
    // replies. canAsk says whether askNoYes is registered, and questions is how many questions are
    // expected.
    struct Case
    {
        const char *why;
        Value code;
        std::deque<Value> answers;
        bool canAsk;
        size_t questions;
    };
    // Every case must delete nothing. The open company and a non-code are refused before any
    // question. "2" pads to 02, so its first No comes after one question. With no way to ask,
    // nothing is deleted.
    const Case keep[] = {
        {"the open company", Value("01"), {true, true}, true, 0},
        {"the second answer is No", Value("02"), {true, false}, true, 2},
        {"the first answer is No", Value("2"), {false}, true, 1},
        {"no way to ask", Value("02"), {}, false, 0},
        {"not a company code", Value("../Murvex02"), {true, true}, true, 0},
        {"cancelled", Value(), {true, true}, true, 0},
    };
    for (const Case &c : keep) {
        choose.answers = {c.code};
        ask.answers = c.answers;
        ask.calls.clear();
        // The question is registered only for cases that can ask. It is destroyed at the end of
        // the iteration, so the next case without it really has none.
        std::unique_ptr<Named> question;
        if (c.canAsk)
            question = std::make_unique<Named>(EmpresaNames::askNoYes, ask.callback());
        EXPECT_FALSE(company->Borrar()) << c.why;
        EXPECT_EQ(ask.calls.size(), c.questions) << c.why;
        EXPECT_EQ(filesIn(m_dir.path()), all) << c.why;
    }
    // The first case, deleting the open company, raised the first alert.
    EXPECT_NE(alerts.at(0).find("abierta"), std::string::npos);

    Named question(EmpresaNames::askNoYes, ask.callback());
    ask.calls.clear();
    ask.answers = {true, true};
    choose.answers = {Value("02")};
    EXPECT_FALSE(company->Borrar());  // the menu expects false whatever happened
    ASSERT_EQ(ask.calls.size(), 2u);
    // The first question names both the code and the name of the company being deleted.
    EXPECT_NE(ask.calls[0].at(0).text().find("02 - Segunda"), std::string::npos);
    // Only Murvex02.db is gone; the decoys and the other companies remain.
    std::set<std::string> left = all;
    left.erase("Murvex02.db");
    EXPECT_EQ(filesIn(m_dir.path()), left);
    EXPECT_TRUE(logged("Empresa 02 borrada"));

    // A company that another program has open, even only reading, stays.
    auto other = connect(companyPassword, "Murvex03.db");
    EXPECT_EQ(other->QueryValue("SELECT Nombre FROM Config").text(), "Tercera");
    // DeleteCompanyFiles is called directly, with no dialogs. It refuses with an "en uso" alert,
    // and the other connection still reads afterwards.
    EXPECT_FALSE(company->DeleteCompanyFiles("03"));
    EXPECT_NE(alerts.back().find("en uso"), std::string::npos);
    EXPECT_TRUE(exists("Murvex03.db"));
    EXPECT_EQ(other->QueryValue("SELECT Nombre FROM Articulos").text(), "Tercera");
    other->Disconnect();
    // Once the other connection is closed the deletion succeeds, and no -wal or -shm file is left
    // either.
    EXPECT_TRUE(company->DeleteCompanyFiles("03"));
    for (const char *gone : {"Murvex03.db", "Murvex03.db-wal", "Murvex03.db-shm"})
        EXPECT_FALSE(exists(gone)) << gone;
}

TEST_F(CompanyManagement, TheProfileKeepsTheServerPasswordEncipheredAndNeverShowsIt)
{
    Dialog profile;
    Named dialog(EmpresaNames::profileDialog, profile.callback());
    // Reads the PERFIL section's Password entry, as it is stored in Murvex.cfg.
    auto storedPassword = [&] { return IniFile(path("Murvex.cfg")).GetEntry("PERFIL", "Password"); };
    // Runs a Python script on the stored text and a key, and returns the first output line without
    // trailing newlines. It returns "(unreadable)" if the pipe could not be opened or the script
    // exited with an error, so a failed decipher never equals a real password.
    auto independentlyRead = [&](const std::string &stored, const std::string &key) {
        bool ok = false;
        FILE *pipe = ::popen(("/usr/bin/python3 " + shellQuote(std::string(TEST_SOURCE_DIR) + "/profile_password.py") + " " +
                              shellQuote(stored) + " " + shellQuote(key))
                                 .c_str(),
                             "r");
        // The zeroed 256-byte buffer lets fgets take one line of up to 255 characters, which is
        // enough for the 45-character password below.
        char buffer[256] = {};
        std::string out = pipe && std::fgets(buffer, sizeof buffer, pipe) ? buffer : "";
        ok = pipe && ::pclose(pipe) == 0;
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return ok ? out : std::string("(unreadable)");
    };

    // The answer fields are engine, server, user and password, in that order.
    profile.answers = {Value(List{"SQLITE", "srv.local", "tienda", "clave-servidor"})};
    ASSERT_TRUE(company->Perfil());
    ASSERT_EQ(profile.calls.at(0).at(0).size(), 3u);  // engine, server, user: no password
    const std::string stored = storedPassword();
    // The stored text is expected to be 64 characters, and the file must not contain the plain
    // password anywhere.
    EXPECT_EQ(stored.size(), 64u);
    EXPECT_EQ(fileBytes(path("Murvex.cfg")).find("clave-servidor"), std::string::npos);
    EXPECT_EQ(independentlyRead(stored, "perfil-16-chars!"), "clave-servidor");

    // The next start reads it back: saved again it gives the same text.
    auto next = TEmpresa::New();
    EXPECT_EQ(next->cDbServer, "srv.local");
    next->SavePerfil();
    EXPECT_EQ(storedPassword(), stored);

    // A dialog that leaves the password alone keeps it; a long one is kept whole.
    profile.answers = {Value(List{"SQLITE", "otro", "tienda", Value()})};
    ASSERT_TRUE(company->Perfil());
    EXPECT_EQ(profile.calls.at(1).at(0).at(1).text(), "srv.local");
    EXPECT_EQ(storedPassword(), stored);
    // A 45-character password must come back whole after the decipher.
    const std::string longPassword(45, 'L');
    profile.answers = {Value(List{"SQLITE", "otro", "tienda", longPassword})};
    ASSERT_TRUE(company->Perfil());
    EXPECT_EQ(independentlyRead(storedPassword(), "perfil-16-chars!"), longPassword);

    // Under another profile key the stored text is no password: it is not read as one.
    std::ofstream(path("Murvex.key")) << "CompanyPassword=" << companyPassword << "\nProfileKey=otra-clave-16-ch\n";
    TEmpresa::New()->SavePerfil();
    EXPECT_EQ(storedPassword(), "");

    // Without a profile key the installation makes its own.
    std::ofstream(path("Murvex.key")) << "CompanyPassword=" << companyPassword << "\n";
    profile.answers = {Value(List{"SQLITE", "otro", "tienda", "nueva"})};
    ASSERT_TRUE(company->Perfil());
    const std::optional<std::string> made = KeyFile(path("Murvex.key")).find(InstallationKeys::ProfileKey);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->size(), InstallationKeys::generatedLength);
    EXPECT_EQ(independentlyRead(storedPassword(), *made), "nueva");

    // Cancelled, or without the dialog: nothing is saved.
    const std::string content = fileBytes(path("Murvex.cfg"));
    profile.answers.clear();
    EXPECT_FALSE(company->Perfil());
    unregisterFunction(EmpresaNames::profileDialog);
    EXPECT_FALSE(company->Perfil());
    EXPECT_EQ(fileBytes(path("Murvex.cfg")), content);
}

namespace {

// A configuration or users form that records what the company object asks of it.
class RecordingForm : public CompanyForm
{
public:
    // calls is held by reference, so the vector must outlive the form. accept is what ShowModal
    // returns, and onShow runs inside ShowModal to stand in for the user's edits.
    RecordingForm(std::vector<std::string> &calls, bool accept, std::function<void()> onShow = {})
        : m_calls(calls), m_accept(accept), m_onShow(std::move(onShow))
    {
    }
    void Cargar() override { m_calls.push_back("Cargar"); }
    bool ShowModal() override
    {
        m_calls.push_back("ShowModal");
        if (m_onShow)
            m_onShow();
        return m_accept;
    }
    void Guardar() override { m_calls.push_back("Guardar"); }
    // Reports a change whenever an onShow action was given, whatever that action did.
    bool Changed() const override { return bool(m_onShow); }

private:
    std::vector<std::string> &m_calls;
    bool m_accept;
    std::function<void()> m_onShow;
};

}  // namespace

TEST_F(CompanyManagement, ConfigurationFormsAreLoadedShownAndSavedOnOk)
{
    ASSERT_TRUE(company->Crear("", "Tienda"));
    // With no form registered under the names the company looks up, both calls fail.
    EXPECT_FALSE(company->Config());  // the program has no such form
    EXPECT_FALSE(company->ConfigLocal());

    List pictures;
    Named setPictures(EmpresaNames::setPictures, [&](const std::vector<Value> &arguments) {
        pictures = *arguments.at(0).list();
        return Value();
    });
    std::vector<std::string> calls;
    bool accept = true;
    // Each call makes a new form. While it is shown, it writes a new quantity picture only when
    // the form will be accepted.
    auto maker = [&](const std::vector<Value> &) {
        return Value(std::shared_ptr<Object>(std::make_shared<RecordingForm>(calls, accept, [&] {
            if (accept)
                company->oDb->Execute("UPDATE Config SET PictureCantidad='999,999.999'");
        })));
    };
    Named general("TCONFIGEMPRESA", maker);
    Named local("XCONFIGPUESTO", maker);  // the base form when the program has no override

    ASSERT_TRUE(company->Config());
    // An accepted form is loaded, shown and saved, in that order.
    EXPECT_EQ(calls, (std::vector<std::string>{"Cargar", "ShowModal", "Guardar"}));
    auto picture = [&](const std::string &name) {
        for (const Value &pair : pictures)
            if (pair.at(0).text() == name)
                return pair.at(1).text();
        return std::string();
    };
    // The pictures are read again after the save. The new "999,999.999" yields the total-quantity
    // picture "@E 999,999,999.999".
    EXPECT_EQ(picture("tcantidad"), "@E 999,999,999.999");  // taken up again after the save

    calls.clear();
    accept = false;
    // A rejected form is loaded and shown but never saved, and the call returns false.
    EXPECT_FALSE(company->ConfigLocal());
    EXPECT_EQ(calls, (std::vector<std::string>{"Cargar", "ShowModal"}));

    // A user whose level the permission does not reach never sees the form.
    MAINMODULE()->lPermisos = true;
    company->oDb->Execute("INSERT INTO Usuarios(Usuario,Nivel,Clave,CambiarClave) VALUES('ana',5,'','')");
    ASSERT_TRUE(company->Permisos());
    company->nNivelAcceso = 5;
    calls.clear();
    EXPECT_FALSE(company->Config());
    EXPECT_TRUE(calls.empty());
}

TEST_F(CompanyManagement, TheFirstUserNeedsTwoYesAndReopensTheCompanyWithALogin)
{
    ASSERT_TRUE(company->Crear("", "Tienda"));
    MAINMODULE()->lPermisos = true;
    std::vector<std::string> calls;
    bool addUser = true;
    // The form adds user 'ana' at level 0 while it is shown, but only when addUser is set.
    Named form("TUSUARIOS", [&](const std::vector<Value> &) {
        std::function<void()> onShow;
        if (addUser)
            onShow = [&] { company->oDb->Execute("INSERT INTO Usuarios(Usuario,Nivel,Clave,CambiarClave) VALUES('ana',0,'','')"); };
        return Value(std::shared_ptr<Object>(std::make_shared<RecordingForm>(calls, true, onShow)));
    });
    Dialog ask, login;
    Named question(EmpresaNames::askNoYes, ask.callback());
    Named loginDialog(EmpresaNames::loginDialog, login.callback());

    // Two questions are asked, and the second No stops everything before the form is made.
    ask.answers = {true, false};
    EXPECT_FALSE(company->Usuarios());
    EXPECT_EQ(ask.calls.size(), 2u);
    EXPECT_TRUE(calls.empty());

    // After two Yes answers the users form is shown. Only ShowModal is recorded, because this path
    // neither loads nor saves the form.
    ask.answers = {true, true};
    // The login is answered with "ANA" and an empty password. The stored user name comes back in
    // lower case with the level of the user the form added.
    login.answers = {Value(List{"ANA", ""})};
    ASSERT_TRUE(company->Usuarios());
    EXPECT_EQ(calls, (std::vector<std::string>{"ShowModal"}));
    EXPECT_EQ(login.calls.size(), 1u);  // the company was opened again, with its login
    EXPECT_TRUE(company->lOpen);
    EXPECT_EQ(company->cUsuario, "ana");
    EXPECT_EQ(company->nNivelAcceso, 0);

    // With users there is nothing to ask, and a form that changed nothing reopens nothing.
    ask.calls.clear();
    addUser = false;
    ASSERT_TRUE(company->Usuarios());
    EXPECT_TRUE(ask.calls.empty());
    EXPECT_EQ(login.calls.size(), 1u);
}

TEST_F(CompanyManagement, ChangeMarksAreSkippedOnTheScannerDatabase)
{
    ASSERT_TRUE(company->Crear("", "Tienda"));
    // The scanner's schema has no Sincronizar table.
    ASSERT_FALSE(company->oDb->File("Sincronizar"));  // the scanner's schema drops it
    int reported = 0;
    ErrorHandler before = setErrorHandler([&](const ErrorObject &) { ++reported; });
    // Both the text-key form and the numeric-key form with its deleted flag report success without
    // writing anything.
    EXPECT_TRUE(company->SetUpdated("Articulos", "A1"));
    EXPECT_TRUE(company->SetUpdated("Articulos", 7, true));
    setErrorHandler(before);
    EXPECT_EQ(reported, 0);
    EXPECT_FALSE(company->oDb->File("Sincronizar"));

    // Asked once per open: a table made meanwhile is written from the next open on.
    company->oDb->Execute("CREATE TABLE Sincronizar(Tabla VARCHAR(20), Clave VARCHAR(20), Borrado VARCHAR(1), "
                          "LastUpdate DATETIME, PRIMARY KEY(Tabla,Clave))");
    EXPECT_TRUE(company->SetUpdated("Articulos", "A1"));
    EXPECT_EQ(company->oDb->QueryValue("SELECT Count(*) FROM Sincronizar", 0).number(), 0);
    ASSERT_TRUE(company->Cerrar());
    ASSERT_TRUE(company->Abrir());
    // After closing and reopening, the table is found and the mark is written as one row.
    EXPECT_TRUE(company->SetUpdated("Articulos", "A1"));
    EXPECT_EQ(company->oDb->QueryValue("SELECT Count(*) FROM Sincronizar", 0).number(), 1);
}
