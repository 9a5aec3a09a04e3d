/*
 * Removes secrets from text before it is written or sent. Exact known values, values assigned to
 * password-like or key-like names, and long hexadecimal runs are each replaced by redactedMark.
 * Known values are those given to addSecret plus either a supplied source or the installation's
 * key file. All of them are kept in one mutex-guarded static store.
 */
#include "maintenance/Redaction.h"

#include "common/Ansi.h"
#include "common/ErrorObject.h"
#include "common/KeyFile.h"

#include <QRegularExpression>

#include <mutex>

namespace {

struct SecretStore
{
    std::mutex lock;
    std::function<std::vector<std::string>()> source;
    std::vector<std::string> values;
};

SecretStore &store()
{
    static SecretStore secrets;
    return secrets;
}

// The values of the installation's key file. A key file refused as unsafe to read gave the
// program no value to leak; the error about it must still be written and shown.
std::vector<std::string> installationSecrets()
{
    // An ErrorObject thrown by find ends the loop but keeps the values already found.
    std::vector<std::string> values;
    const KeyFile keys = KeyFile::inProgramFolder();
    try {
        for (const char *name : {InstallationKeys::CompanyPassword, InstallationKeys::PriceListPassword,
                                 InstallationKeys::RecoveryPassword, InstallationKeys::ServerKey,
                                 InstallationKeys::HashKey, InstallationKeys::CipherKey}) {
            if (auto value = keys.find(name))
                values.push_back(std::move(*value));
        }
    } catch (const ErrorObject &) {
    }
    return values;
}

std::vector<std::string> knownSecrets()
{
    SecretStore &secrets = store();
    std::lock_guard guard(secrets.lock);
    std::vector<std::string> all = secrets.values;
    // A set source replaces the key file instead of adding to it. It runs under the lock, so it
    // must not call addSecret or setSecretSource.
    for (auto &value : secrets.source ? secrets.source() : installationSecrets())
        all.push_back(std::move(value));
    return all;
}

void replaceAll(std::string &text, const std::string &what, const std::string &with)
{
    // The search resumes after the inserted mark, so a mark that contains the secret is not
    // replaced again.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

void setSecretSource(std::function<std::vector<std::string>()> source)
{
    std::lock_guard guard(store().lock);
    store().source = std::move(source);
}

void addSecret(std::string value)
{
    std::lock_guard guard(store().lock);
    store().values.push_back(std::move(value));
}

std::string redactSecrets(const std::string &text)
{
    std::string result = text;
    for (const std::string &secret : knownSecrets()) {
        // Values shorter than four characters are skipped, so a two-letter value does not blank
        // every matching pair of letters.
        if (secret.size() >= 4)
            replaceAll(result, secret, redactedMark);
    }

    // Group 1 keeps the name and separator, and the value is replaced, whether quoted or running
    // up to a blank, ";", "&", "," or quote. Example: "db_password = 'x y'" becomes "db_password =
    // " followed by the mark.
    static const QRegularExpression assignment(
        QStringLiteral(R"(\b((?:\w*password|passwd|pwd|\w*key|clave|contrase(?:ñ|n)a)\s*(?:=|:)\s*)('[^']*'|"[^"]*"|[^\s;&,'"]+))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // A digest is a run of hexadecimal digits however it is glued to the text around it.
    static const QRegularExpression hexRun(QStringLiteral(R"((?<![0-9A-Fa-f])[0-9A-Fa-f]{32,}(?![0-9A-Fa-f]))"));

    // Exact values are replaced first on the bytes; the patterns then run on the Qt text so
    // case-insensitive Unicode matching covers the accented name.
    QString qtText = toQt(result);
    qtText.replace(assignment, QStringLiteral("\\1") + QString::fromLatin1(redactedMark));
    // Example: "x" followed by 40 hex digits is replaced, but a run of 31 digits stays.
    qtText.replace(hexRun, QString::fromLatin1(redactedMark));
    return fromQt(qtText);
}
