/*
 * Tests KeyFile, which reads and writes an installation key file of NAME=value lines. Local keys
 * such as CompanyPassword and RecoveryPassword are generated on first need and written to an
 * owner-only file. Shared keys that must be supplied throw an ErrorObject naming the key and the
 * file, and write a log line. Further tests cover concurrent first use, blanks and a byte order
 * mark around names, planted special files, and an unreadable key file. That last test is read in
 * a forked child whose findings come back through a pipe.
 */
#include "common/AnsiLiteral.h"
#include "common/KeyFile.h"

#include "common/ErrorObject.h"
#include "common/ProgramFolder.h"
#include "common/RotatingLog.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PlantedFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Only the permission, set-id and sticky bits are kept, so the result compares directly with 0600
// or 0.
unsigned fileMode(const std::string &path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// The cast to unsigned char keeps isalnum defined for bytes above 127. The empty string counts as
// alphanumeric.
bool isAlphanumeric(const std::string &text)
{
    for (char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

}  // namespace

TEST(KeyFile, FirstUseMakesThePrivateFileWithRandomLocalPasswords)
{
    TempDir dir;
    const std::string path = dir.file("Murvex.key");
    KeyFile keys(path);
    const std::string company = keys.value(InstallationKeys::CompanyPassword);
    const std::string recovery = keys.value(InstallationKeys::RecoveryPassword);

    // Asking for a local key from a missing file creates that file with mode 0600 and generated
    // values of generatedLength.
    EXPECT_EQ(fileMode(path), 0600u);
    EXPECT_EQ(company.size(), InstallationKeys::generatedLength);
    EXPECT_TRUE(isAlphanumeric(company));
    EXPECT_NE(company, recovery);
    // Stable afterwards, and another installation gets other values.
    EXPECT_EQ(KeyFile(path).value("companypassword"), company);
    TempDir other;
    // A separate installation gets a different password, so the value is not derived from anything
    // the two share.
    EXPECT_NE(KeyFile(other.file("Murvex.key")).value(InstallationKeys::CompanyPassword), company);
}

TEST(KeyFile, KeepsWhatTheInstallerWroteAndAddsOnlyWhatIsMissing)
{
    TempDir dir;
    const std::string path = dir.file("Murvex.key");
    const std::string installed = "# written by the installer\n"
                                  "ServerKey=abc=def \n"
                                  "HashKey=0123456789ABCDEF\n"
                                  "RecoveryPassword=given\n"
                                  "CompanyPassword=";
    writeBytes(path, installed);
    KeyFile keys(path);
    ASSERT_TRUE(keys.ensureLocalKeys());
    const std::string content = readBytes(path);
    // The installer's text is kept byte for byte, comment and trailing blank included. A line
    // ending is added after its last line before the new entries.
    EXPECT_EQ(content.substr(0, installed.size() + 1), installed + "\n");
    EXPECT_EQ(keys.value("ServerKey"), "abc=def");  // everything after the first "=", without the blanks around it
    EXPECT_EQ(keys.value("RecoveryPassword"), "given");
    EXPECT_EQ(keys.value("CompanyPassword").size(), InstallationKeys::generatedLength);  // an empty value counts as missing
    EXPECT_EQ(fileMode(path), 0600u);

    // A second call finds every local key present and leaves the file untouched.
    ASSERT_TRUE(keys.ensureLocalKeys());
    EXPECT_EQ(readBytes(path), content);
}

// The message names the key and the key file's whole path, and the log says the same, so
// that whoever installs the scanner knows which line to add to which file.
TEST(KeyFile, AMissingSharedKeySaysTheInstallationIsNotConfigured)
{
    TempDir dir;
    const std::string path = dir.file("Murvex.key");
    writeBytes(path, "HashKey=secret-hash-key\nServerKey=\n");
    const std::string log = dir.file("murvex.log");
    // The log is switched into the TempDir and restored at the end, to the default name if none
    // was set before.
    const std::string previousLog = SAVELOG(Value(), log);
    KeyFile keys(path);
    // Each of these keys is absent or empty, and a shared key is never generated, so value throws.
    for (const char *name : {InstallationKeys::ServerKey, InstallationKeys::CipherKey,
                             InstallationKeys::PriceListPassword}) {
        try {
            keys.value(name);
            FAIL() << name;
        } catch (const ErrorObject &error) {
            EXPECT_NE(error.description.find(std::string("La instalación no está configurada: falta la clave "_ansi) + name +
                                             " en el archivo " + path + "."),
                      std::string::npos)
                << error.description;
            // The message must not echo other values from the file, such as the HashKey.
            EXPECT_EQ(error.description.find("secret"), std::string::npos);
        }
        const std::string logged = readBytes(log);
        EXPECT_NE(logged.find(std::string("Falta la clave ") + name + " en el archivo de claves " + path),
                  std::string::npos)
            << logged;
        EXPECT_EQ(logged.find("secret"), std::string::npos);
    }
    SAVELOG(Value(), previousLog.empty() ? defaultLogFileName() : previousLog);
    // Asking for a shared key writes nothing.
    EXPECT_EQ(readBytes(path), "HashKey=secret-hash-key\nServerKey=\n");
}

TEST(KeyFile, ProgramsStartingTogetherAgreeOnOneValue)
{
    TempDir dir;
    const std::string path = dir.file("Murvex.key");
    std::vector<std::string> seen(8);
    std::vector<std::thread> starters;
    for (size_t i = 0; i < seen.size(); ++i)
        starters.emplace_back([&, i] { seen[i] = KeyFile(path).value(InstallationKeys::CompanyPassword); });
    for (auto &starter : starters)
        starter.join();
    for (const auto &value : seen)
        EXPECT_EQ(value, seen.front());
    EXPECT_EQ(KeyFile(path).value(InstallationKeys::CompanyPassword), seen.front());
}

TEST(KeyFile, TheProgramsKeyFileLivesInTheProgramFolder)
{
    TempDir dir;
    const std::string before = programFolder();
    EXPECT_FALSE(before.empty());
    setProgramFolder(dir.path());
    writeBytes(dir.file("Murvex.key"), "CipherKey=k1\n");
    // inProgramFolder joins the program folder with the key file's name, and installationKey reads
    // from that file.
    EXPECT_EQ(KeyFile::inProgramFolder().path(), dir.file("Murvex.key"));
    EXPECT_EQ(installationKey(InstallationKeys::CipherKey), "k1");
    setProgramFolder(before);
}

TEST(KeyFile, WhatAnEditorLeavesAroundTheNamesIsRead)
{
    const struct
    {
        const char *what;
        std::string content;
    } cases[] = {
        {"byte order mark", "\xEF\xBB\xBF" "CompanyPassword=abc123\r\nServerKey=s\r\n"},
        {"blanks around the name", "  CompanyPassword \t=abc123\n"},
        {"both", "\xEF\xBB\xBF CompanyPassword =abc123\n"},
        {"blanks around the equals sign", "CompanyPassword = abc123\n"},
        {"blanks and a tab after the value", "CompanyPassword=abc123 \t\r\n"},
        {"all of it", "\xEF\xBB\xBF\tCompanyPassword\t=\t abc123  \r\nServerKey = s\r\n"},
    };
    // Each case gets its own folder and file, so no case sees values written by another.
    for (const auto &c : cases) {
        TempDir dir;
        writeBytes(dir.file("Murvex.key"), c.content);
        KeyFile keys(dir.file("Murvex.key"));
        EXPECT_EQ(keys.find(InstallationKeys::CompanyPassword), "abc123") << c.what;
        EXPECT_EQ(keys.value(InstallationKeys::CompanyPassword), "abc123") << c.what;
    }
}

// A key file that is a link to a device, a FIFO or far larger than any key file is refused
// at once with a message that names it; it is neither read nor written over.
TEST(KeyFile, APlantedKeyFileIsRefusedAtOnceAndLeftAsItIs)
{
    TempDir dir;
    // plantFiles builds one special file for each kind from the name pattern and content. Each
    // file carries its kind for the trace.
    const std::vector<PlantedFile> planted =
        plantFiles(dir.path(), "Murvex-%s.key", InstallationKeys::longestFile, "CompanyPassword=dada\n%pad");
    for (const PlantedFile &file : planted) {
        SCOPED_TRACE(file.kind);
        const std::string path = dir.file(file.name);
        struct stat before {};
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        for (const char *name : {InstallationKeys::CompanyPassword, InstallationKeys::ServerKey}) {
            std::string refusal;
            // The read runs under endsAtOnce for this file's kind. The refusal must contain the
            // file's name for a local key and for a shared key alike.
            endsAtOnce(file.kind, [&] {
                try {
                    KeyFile(path).value(name);
                } catch (const ErrorObject &error) {
                    refusal = error.description;
                }
            });
            EXPECT_NE(refusal.find(file.name), std::string::npos) << refusal;
        }
        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        // The same inode and size show the file was neither replaced nor rewritten. lstat examines
        // a link itself, not its target.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
    }
}

// A key file that is there but that the program's user may not read (mode 000) is said to be
// unreadable, not to lack its keys, and is neither rewritten nor replaced; the log says it once
// however many keys are read. Read as an unprivileged user (root reads any mode).
TEST(KeyFile, AKeyFileThatCannotBeReadIsSaidSoAndLeftAsItIs)
{
    TempDir dir, logDir;
    // With 0711 the child can reach the file without listing the folder. The log folder is opened
    // to every user so the child can write its log.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(logDir.path().c_str(), 0777), 0);
    const std::string log = logDir.file("Murvex.log");
    const std::string path = dir.file("Murvex.key");
    std::ofstream(path) << "CompanyPassword=Clave-Empresa-16\n";
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    const std::string before = readBytes(path);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // The child does the reading so that, under root, it can change user ids without affecting the
    // test process. Its findings come back as text through the pipe.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        // The group is set before the user, because after setuid the process could no longer
        // change its group. Exit code 2 marks a failed change.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        SAVELOG(Value(), log);
        std::string said;
        for (const char *name : {InstallationKeys::CompanyPassword, InstallationKeys::ProfileKey,
                                 InstallationKeys::HashKey, InstallationKeys::ServerKey}) {
            try {
                // Each outcome is followed by "|", and a returned value adds "no error", so the
                // parent can search the text for either case.
                said += KeyFile(path).value(name) + "|no error|";
            } catch (const ErrorObject &error) {
                said += error.description + "|";
            }
        }
        try {
            said += KeyFile(path).ensureLocalKeys() ? "written" : "not written";
        } catch (const ErrorObject &) {
            said += "not written";
        }
        // Exit code 0 only if the whole text went out in one write; 3 marks a short write.
        const bool sent = ::write(pipeEnds[1], said.data(), said.size()) == ssize_t(said.size());
        ::_exit(sent ? 0 : 3);
    }
    ::close(pipeEnds[1]);
    std::string said;
    char buffer[4096];
    // The parent's write end was closed first; otherwise read would never return 0 and this loop
    // would not end.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, size_t(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must have exited with 0, not 2 or 3, for the text read to be complete.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string expected = "No se puede leer el archivo de claves " + path + ". El archivo existe";
    EXPECT_NE(said.find(expected), std::string::npos) << said;
    // No message may say that a key is missing, and no key may have returned a value.
    EXPECT_EQ(said.find("falta"), std::string::npos) << said;
    EXPECT_EQ(said.find("no error"), std::string::npos) << said;
    EXPECT_NE(said.find("not written"), std::string::npos) << said;
    EXPECT_EQ(fileMode(path), 0u);
    EXPECT_EQ(readBytes(path), before);
    const std::string logged = readBytes(log);
    size_t times = 0;
    // Four keys and ensureLocalKeys were tried, yet the unreadable-file message must appear in the
    // log only once.
    for (size_t at = logged.find("No se puede leer el archivo de claves"); at != std::string::npos;
         at = logged.find("No se puede leer el archivo de claves", at + 1))
        ++times;
    EXPECT_EQ(times, 1u) << logged;
}
