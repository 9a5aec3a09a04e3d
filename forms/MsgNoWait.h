#pragma once
// The please-wait window: a modeless message shown while the caller works on the GUI
// thread. It disables every other open form and, when it closes, re-enables exactly those
// in reverse order (forms already disabled stay so; forms opened meanwhile are untouched).
// MSGNOWAIT returns a handle that closes the window when it goes, so the forms come back
// even when the caller throws.
#include "forms/TForm.h"

#include <QPointer>
#include <string>
#include <vector>

class TLabel;
class MsgNoWait;

class TMsgNoWait : public TForm
{
public:
    explicit TMsgNoWait(QWidget *parent = nullptr);

    TLabel *oText = nullptr;
    std::vector<QPointer<QWidget>> aForms;

    void CreateForm();
    std::string cText() const;
    // Changes the message and lays the window out again.
    std::string SetText(const std::string &text);
    // Disables the other open forms, remembering them.
    void DisableForms();

protected:
    bool WMClose() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend MsgNoWait MSGNOWAIT(const std::string &, QWidget *);
    void centreOverParent();
    // Shows the text and sizes the window to it: 600 wide at most, and no wider than the screen.
    void fitText(const std::string &text);
};

class MsgNoWait
{
public:
    explicit MsgNoWait(TMsgNoWait *window = nullptr) : m_window(window) {}
    MsgNoWait(MsgNoWait &&other) noexcept : m_window(other.m_window) { other.m_window = nullptr; }
    MsgNoWait &operator=(MsgNoWait &&other) noexcept;
    MsgNoWait(const MsgNoWait &) = delete;
    MsgNoWait &operator=(const MsgNoWait &) = delete;
    ~MsgNoWait() { Close(); }

    TMsgNoWait *window() const { return m_window; }
    void SetText(const std::string &text);
    // Closes the window and re-enables the forms it disabled.
    void Close();

private:
    QPointer<TMsgNoWait> m_window;
};

MsgNoWait MSGNOWAIT(const std::string &text = {}, QWidget *parent = nullptr);
