#pragma once
// A program folder with its key file, a private temporary folder of its own for the
// recovery stores, the host database as the open company, and the program's alerts and
// questions answered and recorded.
#include "DocumentHost.h"

#include "common/CallByName.h"
#include "data/RecoveryFile.h"
#include "forms/DesktopMessages.h"
#include "tests/support/OwnProgramFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <string>
#include <vector>

class DocumentFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hadTemp = qEnvironmentVariableIsSet("TMPDIR");
        m_oldTemp = qgetenv("TMPDIR");
        QDir().mkpath(QString::fromStdString(folder.file("tmp")));
        qputenv("TMPDIR", QByteArray::fromStdString(folder.file("tmp")));
        registerFunction("METROMSGALERT", [this](const Arguments &args) {
            alerts.push_back(args.empty() ? std::string() : args[0].text());
            return Value();
        });
        setDesktopMessageHandler([this](DesktopMessageKind, const std::string &text, const std::string &) {
            questions.push_back(text);
            return answerYes;
        });
    }
    void TearDown() override
    {
        TEMPDELETE();
        setDesktopMessageHandler({});
        unregisterFunction("METROMSGALERT");
        if (m_hadTemp)
            qputenv("TMPDIR", m_oldTemp);
        else
            qunsetenv("TMPDIR");
    }

    double figure(const std::string &sql, const Params &params = {})
    {
        return host.db().QueryValue(sql, -999, params).number();
    }

    OwnProgramFolder folder;
    HostDatabase host{folder.file("retail.db")};
    std::vector<std::string> alerts;
    std::vector<std::string> questions;
    bool answerYes = true;

private:
    QByteArray m_oldTemp;
    bool m_hadTemp = false;
};
