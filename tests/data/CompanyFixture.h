#pragma once
// The company tests' fixture: a program folder of its own that is also the current
// folder, a key file, and the scanner's module as the main module.
#include "common/ProgramFolder.h"
#include "common/DebugLog.h"
#include "data/DatabaseBuilder.h"
#include "data/Empresas.h"
#include "data/ModuleRegistry.h"
#include "data/MurvexModule.h"
#include "data/SQLiteDataSource.h"
#include "tests/support/OwnProgramFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

inline const std::string companyPassword = "Clave-Empresa-16";

// A program folder of its own (also the current folder, as at start-up), a key file,
// and the scanner's module as the main module.
class CompanyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::ofstream(m_dir.file("Murvex.key"))
            << "CompanyPassword=" << companyPassword << "\nHashKey=0123456789ABCDEF\nProfileKey=perfil-16-chars!\n";
        setDebugMode(false);
        resetModuleRegistry();
        TMurvexModule::setPasswordSource({});
        REGISTERMODULE(std::make_shared<TMurvexModule>());
        setDataSourceOpener({});  // the build opens the program's own SQLite sources
        company = TEmpresa::New();
        OEMPRESA = company;
    }

    void TearDown() override
    {
        if (company->lOpen)
            company->Cerrar(true);
        OEMPRESA.reset();
        company.reset();
        TMurvexModule::setPasswordSource({});
        resetModuleRegistry();
    }

    std::string path(const std::string &name) const { return m_dir.file(name); }
    bool exists(const std::string &name) const { return QFile::exists(QString::fromStdString(path(name))); }

    // A connection of our own to a company file.
    std::shared_ptr<TSQLiteDataSource> connect(const std::string &password = companyPassword,
                                               const std::string &file = "Murvex.db") const
    {
        auto source = std::make_shared<TSQLiteDataSource>();
        source->cConnect = path(file);
        if (!password.empty())
            source->SetPassword(password);
        EXPECT_TRUE(source->Connect());
        return source;
    }

    int rebuildsLogged(TDataSource &db) const
    {
        return int(db.QueryValue("SELECT Count(*) FROM Logging WHERE Info=?", 0, {"BD reconstruida."}).number());
    }

    OwnProgramFolder m_dir;
    std::shared_ptr<TEmpresa> company;
};

