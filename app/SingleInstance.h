#pragma once
// One running program per installation. The first start listens on a local socket of the
// user's own (its name comes from the program folder); a later start finds it, asks it to
// come to the front and ends, so two programs never capture into one document.
#include <QLocalServer>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class SingleInstance
{
public:
    explicit SingleInstance(const std::string &programFolder);
    ~SingleInstance();

    // True when no other program of this installation runs: this one is now the running
    // one, and onAnotherStart runs whenever a later start knocks. False when another runs:
    // it has been asked to come to the front.
    bool claim();
    std::function<void()> onAnotherStart;

    const QString &socketPath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLocalServer> m_server;
};
