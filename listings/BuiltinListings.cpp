/*
 * Finds the listing definitions built into the program's resources. Both functions list the files
 * of the resource directory named by the upper-cased type, sorted by name, and match names
 * ignoring case. builtinListing returns the content of the first match, and builtinListingNames
 * collects every name with the prefix.
 */
#include "listings/BuiltinListings.h"

#include "common/Ansi.h"
#include "resources/Resources.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace {

QStringList entries(const std::string &type)
{
    // The resources are initialised before each directory listing, so the lookup works from any
    // call.
    initResources();
    return QDir(":/" + toQt(type).toUpper()).entryList(QDir::Files, QDir::Name);
}

}  // namespace

std::optional<std::string> builtinListing(const std::string &type, const std::string &name)
{
    const QString wanted = toQt(name);
    for (const QString &entry : entries(type)) {
        if (entry.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        QFile file(":/" + toQt(type).toUpper() + "/" + entry);
        // A matching entry that cannot be opened gives none, without trying the entries after it.
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray bytes = file.readAll();
        return std::string(bytes.constData(), size_t(bytes.size()));
    }
    return std::nullopt;
}

std::vector<std::string> builtinListingNames(const std::string &type, const std::string &basename)
{
    std::vector<std::string> names;
    // The prefix carries the underscore, so basename "INV" matches "inv_0001" but not
    // "INVOICE_0001".
    const QString prefix = toQt(basename) + "_";
    for (const QString &entry : entries(type))
        if (entry.startsWith(prefix, Qt::CaseInsensitive))
            names.push_back(fromQt(entry));
    return names;
}
