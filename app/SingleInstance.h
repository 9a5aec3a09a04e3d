#pragma once
// One running program per installation. The first start owns a named event of the user's
// own (its name comes from the program folder); a later start wakes it, which brings it to
// the front, and ends, so two programs never capture into one document.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class NamedEventListener;

class SingleInstance : public QObject
{
public:
    explicit SingleInstance(const std::string &programFolder);
    ~SingleInstance() override;

    // True when no other program of this installation runs: this one is now the running
    // one, and onAnotherStart runs whenever a later start knocks. False when another runs:
    // it has been asked to come to the front.
    bool claim();
    std::function<void()> onAnotherStart;

    const QString &socketPath() const { return m_path; }

protected:
    bool event(QEvent *event) override;

private:
    std::string m_name;
    QString m_path;
    std::shared_ptr<NamedEventListener> m_listener;
};
