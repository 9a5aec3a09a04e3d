// The recovery store end to end: a program holding a changed document dies by SIGKILL; the
// next start offers the document and reopens it with its unsaved lines, its deleted lines
// and its header, and saving it writes them.
#include "DocumentFixture.h"

#include "common/Ansi.h"
#include "common/PrivateFolder.h"
#include "common/ProgramFolder.h"
#include "common/ProgramName.h"
#include "data/SQLiteDataSource.h"
#include "grid/DocumentRecovery.h"
#include "grid/TEditBrowse.h"
#include "stock/StockEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/stat.h>

namespace {

// The child test runs only when this variable is set; it carries the parent's test folder, which
// the child takes as its own.
constexpr const char *childVariable = "MURVEX_RECOVERY_CHILD";
// The notes include "~~", ":" and a backslash, which must survive the store and the save
// unchanged, and a marker word that the test looks for in the store's raw bytes.
const std::string notes = "Nota ~~ con: separadores \\ y CONFIDENCIAL-NOTA";

// Reads the entry lines of one document in NLinea order and joins them as "line:articlexquantity"
// with blanks, e.g. "8:ART1x9 24:ART3x1"; a document with no lines gives "".
std::string storedLines(TDataSource &db, const std::string &number)
{
    std::string text;
    for (const Row &row : db.QueryArray(
             "SELECT NLinea, Articulo, Cantidad FROM Lineas WHERE Tipo='EN' AND Numero=? ORDER BY NLinea", {number}))
        text += (text.empty() ? "" : " ") + row[0].toString() + ":" + row[1].text() + "x" + row[2].toString();
    return text;
}

// Run by the child program only: opens EN0001, changes it and waits to be killed.
TEST(RecoveryChild, HoldsAChangedDocumentUntilKilled)
{
    // In a normal run of the suite the variable is unset, so this test is skipped and does
    // nothing.
    const QByteArray folder = qgetenv(childVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "only run as the child of the recovery test";
    // Taking the parent's folder as current and program folder makes the child use the same
    // retail.db and private temp folder.
    QDir::setCurrent(QString::fromUtf8(folder));
    setProgramFolder(folder.toStdString());
    HostDatabase host(folder.toStdString() + "/retail.db", false);
    // The form is never closed or deleted, so its recovery copy stays in the store.
    auto *form = new EntryForm;
    form->LoadRecord({"EN0001"});
    // A changed line, a deleted line, a new line and new notes give the restore each kind of
    // unsaved change to bring back.
    form->changeLine(1, 9, 18);
    form->deleteLine(2);
    form->appendLine("ART3", 2, 10);
    form->oNotas->setPlainText(toQt(notes));
    form->SetModificado();
    // Written aside and renamed: the parent never reads a "ready" that is still empty.
    QFile ready(QString::fromUtf8(folder) + "/ready.part");
    ready.open(QIODevice::WriteOnly);
    // The child's store path goes to the parent, which opens that file raw after the kill and
    // later expects to adopt it.
    ready.write(QByteArray::fromStdString(DB_TEMP()));
    ready.close();
    ready.rename(QString::fromUtf8(folder) + "/ready");
    // Only SIGKILL ends this loop, so no shutdown code can clear the store.
    for (;;)
        QThread::msleep(100);
}

class DocumentRecovery : public DocumentFixture
{
protected:
    // The restore callback is unregistered before the forms close; forms already deleted are null
    // in their QPointer and are skipped.
    void TearDown() override
    {
        unregisterRestorableForm(EntryForm::className);
        for (auto &form : restored)
            if (form)
                form->Close(true);
        DocumentFixture::TearDown();
    }
    std::vector<QPointer<EntryForm>> restored;
};

TEST_F(DocumentRecovery, AKilledProgramsDocumentIsOfferedAndRestoredAtTheNextStart)
{
    {
        // EN0001 is saved with three lines first, so the child has a stored document to load and
        // change.
        auto *form = new EntryForm;
        form->NewRecord();
        for (const char *article : {"ART1", "ART2", "ART3"})
            form->appendLine(article, 1, 2);
        ASSERT_TRUE(form->Guardar());
        ASSERT_EQ(form->number(), "EN0001");
        form->Close(true);
        // Close defers the deletion; running the deferred deletes now lets the form drop its copy
        // before the store is erased.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TEMPDELETE();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(childVariable, QString::fromStdString(folder.path()));
    // The offscreen platform lets the child create widgets without a display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child is this same test binary, filtered down to the child test.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=RecoveryChild.HoldsAChangedDocumentUntilKilled"});
    ASSERT_TRUE(child.waitForStarted(10000));
    QFile ready(QString::fromStdString(folder.file("ready")));
    // Waits up to 300 × 100 ms = 30 s for the renamed "ready" file.
    for (int wait = 0; wait < 300 && !ready.exists(); ++wait)
        QThread::msleep(100);
    ASSERT_TRUE(ready.open(QIODevice::ReadOnly)) << "the child did not get ready";
    const std::string childStore = ready.readAll().toStdString();
    ASSERT_FALSE(childStore.empty());

    // Two running instances: each has its own store, and the child's is no orphan.
    EXPECT_TRUE(recoveryFile().findOrphans().empty());
    // This instance's own store path must differ from the child's while both programs run.
    const std::string ownStore = DB_TEMP(false);
    EXPECT_NE(ownStore, childStore);
    TEMPDELETE();
    struct stat folderInfo {};
    ASSERT_EQ(stat(privateTempFolder().c_str(), &folderInfo), 0);
    // Only the owner may read, write or enter the private temp folder.
    EXPECT_EQ(folderInfo.st_mode & 0777, 0700u);

    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // The store holds the rows under its password only.
    QFile raw(QString::fromStdString(childStore));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // None of the marker, an article code or the document number may appear as plain bytes in the
    // file.
    EXPECT_FALSE(bytes.contains("CONFIDENCIAL-NOTA"));
    EXPECT_FALSE(bytes.contains("ART3"));
    EXPECT_FALSE(bytes.contains("EN0001"));

    // The callback sets nTempDoc before TempRestore so the form reads that recorded document's
    // rows; keys holds the document's key.
    registerRestorableForm(EntryForm::className, [this](const List &keys, double recoveryDocument) {
        auto *form = new EntryForm;
        form->nTempDoc = recoveryDocument;
        EXPECT_EQ(keys.size(), 1u);
        EXPECT_TRUE(form->TempRestore());
        restored.push_back(form);
    });
    // TEMPRESTORE returns how many documents were reopened.
    EXPECT_EQ(TEMPRESTORE(), 1);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], RecoveryQuestions::oneDocument);
    ASSERT_EQ(restored.size(), 1u);
    EntryForm &form = *restored[0];
    EXPECT_EQ(form.number(), "EN0001");
    EXPECT_EQ(form.numbers(), "-8/8 24/24 -32/-");
    EXPECT_EQ(form.aBorrados[0], std::vector<double>{16});
    EXPECT_EQ(fromQt(form.oNotas->toPlainText()), notes);
    EXPECT_TRUE(form.Modificado());
    // The adopted store is this instance's now.
    EXPECT_EQ(DB_TEMP(), childStore);

    ASSERT_TRUE(form.Guardar());
    EXPECT_EQ(storedLines(host.db(), "EN0001"), "8:ART1x9 24:ART3x1 32:ART3x2");
    EXPECT_EQ(host.db().QueryValue("SELECT Notas FROM Documentos WHERE Numero='EN0001'").text(), notes);
    // Stock is recomputed for every article afterwards; an equal result means the save left Stock
    // as the recomputation would.
    const std::string saved = host.db().QueryValue("SELECT group_concat(Stock, ',') FROM Articulos").text();
    for (const char *article : {"ART1", "ART2", "ART3"})
        STOCKARTICULO(article);
    EXPECT_EQ(host.db().QueryValue("SELECT group_concat(Stock, ',') FROM Articulos").text(), saved);
}

TEST_F(DocumentRecovery, EveryOrphanedStoreIsOfferedAndAnsweringNoErasesIt)
{
    // Three dead instances: two with a document each, one with none.
    const std::string stores = privateTempFolder();
    std::vector<std::string> paths;
    for (const char *counter : {"", "1", "2"})
        paths.push_back(stores + "/" + SELFNAME() + counter + RecoveryWords::extension);
    for (size_t i = 0; i < paths.size(); ++i) {
        auto db = openRecoveryStore(paths[i]);
        // Only the first two stores get a recorded document; the third stays empty.
        if (i < 2)
            db->Execute("INSERT INTO TempDocs(Clase, Clave1) VALUES(?, ?)",
                        {EntryForm::className, "EN000" + std::to_string(i + 1)});
        db->Disconnect();
    }
    // Both documents must exist in the database for their forms to load.
    host.db().Execute("INSERT INTO Documentos(Tipo, Numero) VALUES('EN','EN0001'),('EN','EN0002')");
    registerRestorableForm(EntryForm::className, [this](const List &, double recoveryDocument) {
        auto *form = new EntryForm;
        form->nTempDoc = recoveryDocument;
        form->TempRestore();
        restored.push_back(form);
    });
    EXPECT_EQ(TEMPRESTORE(), 2);
    // Only the two stores that hold a document bring a question.
    EXPECT_EQ(questions.size(), 2u);
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored[0]->number(), "EN0001");
    EXPECT_EQ(restored[1]->number(), "EN0002");
    // The first store is this instance's; the second was copied into it; the empty one is gone.
    EXPECT_EQ(DB_TEMP(), paths[0]);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(paths[1])));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(paths[2])));

    // A store of a class that is not a restorable form reopens nothing and No erases it.
    TEMPDELETE();
    for (auto &form : restored)
        form->Close(true);
    restored.clear();
    {
        auto db = openRecoveryStore(paths[0]);
        // 'TBorrarTodo' has no restore callback registered.
        db->Execute("INSERT INTO TempDocs(Clase, Clave1) VALUES('TBorrarTodo', 'x')");
        db->Disconnect();
    }
    // answerYes set to false makes the fixture answer No to the recovery question.
    answerYes = false;
    EXPECT_EQ(TEMPRESTORE(), 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(paths[0])));
    answerYes = true;
}

}  // namespace

namespace {

TEST_F(DocumentRecovery, ClosingAFormRemovesItsCopyAndClosingTheCompanyTheFile)
{
    // Two forms share the store; QPointer becomes null if Close deletes a form.
    QPointer<EntryForm> first = new EntryForm, second = new EntryForm;
    first->NewRecord();
    second->NewRecord();
    first->appendLine("ART1", 1, 2);
    // The store path exists once a form holds a new record.
    const std::string path = DB_TEMP();
    ASSERT_FALSE(path.empty());
    // Each count opens the store on its own connection and disconnects, so it sees only what the
    // forms wrote; -1 is the value when the query returns none.
    auto count = [&](const char *table) {
        auto db = openRecoveryStore(path);
        const double n = db->QueryValue(std::string("SELECT count(*) FROM ") + table, -1).number();
        db->Disconnect();
        return n;
    };
    // Each new record adds a TempDocs row; first's appended line adds the single TempLineas row.
    EXPECT_EQ(count("TempDocs"), 2);
    EXPECT_EQ(count("TempLineas"), 1);
    first->Close(true);
    // The removal of first's document and its line runs only when its deferred deletion is
    // processed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(count("TempDocs"), 1);
    EXPECT_EQ(count("TempLineas"), 0);
    second->Close(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The company's closing erases the file by name.
    FUNCEXECUTE("TEMPDELETE");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    // Once the file is erased, DB_TEMP reports no store.
    EXPECT_EQ(DB_TEMP(), "");
}

}  // namespace
