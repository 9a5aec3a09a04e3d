#pragma once
// For a test: a fresh temporary folder as the program folder and as the current folder, as
// at start-up; the previous ones come back, and the folder goes, with the object.
#include "common/ProgramFolder.h"
#include "tests/support/TempDir.h"

#include <QDir>

#include <string>

class OwnProgramFolder
{
public:
    OwnProgramFolder() : m_oldCurrent(QDir::currentPath()), m_oldFolder(programFolder())
    {
        QDir::setCurrent(QString::fromStdString(m_dir.path()));
        setProgramFolder(m_dir.path());
    }
    ~OwnProgramFolder()
    {
        QDir::setCurrent(m_oldCurrent);
        setProgramFolder(m_oldFolder);
    }
    OwnProgramFolder(const OwnProgramFolder &) = delete;
    OwnProgramFolder &operator=(const OwnProgramFolder &) = delete;

    const std::string &path() const { return m_dir.path(); }
    std::string file(const std::string &name) const { return m_dir.file(name); }

private:
    TempDir m_dir;
    QString m_oldCurrent;
    std::string m_oldFolder;
};
