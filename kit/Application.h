#pragma once
// The application object of the kit: the display scale in percent that turns design units
// into pixels, the title and icon, the description, the main form and the open forms.
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <string>

class XApplication
{
public:
    // Display scale in percent (100 = design units are pixels).
    // Shared with the non-GUI procedures (SCALE of common/Scaling.h).
    int nScale() const;
    void setScale(int percent);

    // The application's title (Windows-1252), also the desktop's name of the program.
    std::string cTitle() const;
    void setTitle(const std::string &title);
    // The application's description; the title when none was set.
    std::string cDescription() const { return m_description.empty() ? cTitle() : m_description; }
    void setDescription(const std::string &description) { m_description = description; }

    // The program's icon; the default icon of every window.
    QIcon icon() const { return m_icon; }
    void setIcon(const QIcon &icon);

    QWidget *mainForm() const { return m_mainForm; }
    void setMainForm(QWidget *form) { m_mainForm = form; }

    // The open forms: every top-level window of the program except pop-ups and tool tips.
    QList<QWidget *> aForms() const;
    // The window that opens a new one: the window that has the focus, or the main form. A
    // window marked with opensNoWindows (a notice that waits for its answer above everything)
    // stands aside for its own opener: a box opened meanwhile must not close with it.
    QWidget *activeForm() const;
    static constexpr const char *opensNoWindows = "murvexOpensNoWindows";

private:
    std::string m_description;
    QIcon m_icon;
    QPointer<QWidget> m_mainForm;
};

XApplication &Application();

// A design size in pixels at the application's scale (SCALE), and back (DESCALE).
int scaled(int units);
int descaled(int pixels);
// number * numerator / denominator, rounded half away from zero (MulDiv).
int mulDiv(int number, int numerator, int denominator);
