// Company management of the desktop shell: the list of company files.
#include "data/Empresas.h"

#include "common/Ansi.h"
#include "common/ErrorObject.h"
#include "data/DataSource.h"
#include "data/EmpresaWords.h"
#include "data/ModuleRegistry.h"
#include "data/SQLiteDataSource.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The company name stored in a company file, or "" when it cannot be read.
std::string companyNameOf(const std::string &file)
{
    auto tryRead = [&](bool withPassword) {
        std::string name;
        auto source = std::make_shared<TSQLiteDataSource>();
        source->cConnect = file;
        if (withPassword) {
            if (auto main = MAINMODULE())
                main->SetPassword(source.get());
        }
        silentBlock([&] {
            if (source->Connect())
                name = source->QueryValue(EmpresaWords::nameQuery, std::string()).text();
        });
        silentBlock([&] { source->Disconnect(); });
        return name;
    };
    std::string name = tryRead(false);
    return name.empty() ? tryRead(true) : name;
}

}  // namespace

List TEmpresa::GetEmpresas() const
{
    List companies;
    if (!lSQLite)
        return companies;
    const std::string base = DbName();
    const QStringList files = QDir::current().entryList({toQt(base) + "*.db"}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const std::string code = fromQt(QFileInfo(file).completeBaseName()).substr(base.size());
        if (code.size() != 2)
            continue;
        const std::string name = companyNameOf(fromQt(file));
        if (!name.empty())
            companies.push_back(Value(List{code, name}));
    }
    std::sort(companies.begin(), companies.end(),
              [](const Value &a, const Value &b) { return a.at(0).text() < b.at(0).text(); });
    return companies;
}
