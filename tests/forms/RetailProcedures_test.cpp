// The shared retail procedures that reach the user or optional forms: the availability
// notice, the backup reminder, the forms opened by name and the checks of edit fields.
#include "OwnProgramFolder.h"
#include "common/AnsiLiteral.h"
#include "common/CallByName.h"
#include "common/Dates.h"
#include "common/IniFile.h"
#include "common/Parametros.h"
#include "common/ProgramName.h"
#include "forms/DateNotice.h"
#include "forms/DesktopMessages.h"
#include "forms/EditChecks.h"
#include "forms/OptionalForms.h"
#include "forms/TEdit.h"

#include <gtest/gtest.h>

namespace {

struct Message
{
    DesktopMessageKind kind;
    std::string text;
};

// Records the message boxes of one test and answers the questions.
struct RecordedMessages
{
    std::vector<Message> shown;
    bool answer = false;
    DesktopMessageHandler previous;
    // The handler is installed for this object's lifetime, answers every question with answer, and
    // the previous handler comes back in the destructor.
    RecordedMessages()
    {
        previous = setDesktopMessageHandler([this](DesktopMessageKind kind, const std::string &text, const std::string &) {
            shown.push_back({kind, text});
            return answer;
        });
    }
    ~RecordedMessages() { setDesktopMessageHandler(previous); }
};

// A stand-in for the optional forms, registered under a class name for one test.
class FakeForm : public OptionalForm
{
public:
    int shown = 0, started = 0;
    std::string destination, text;
    // Appending " editado" lets a test see that the text it gets back went through the modal show.
    int ShowModal() override
    {
        ++shown;
        text += " editado";
        return 1;
    }
    std::string Destination() const override { return destination; }
    void SetDestination(const std::string &value) override { destination = value; }
    void Start() override { ++started; }
    void SetText(const std::string &value) override { text = value; }
    std::string Text() const override { return text; }
};

struct FormGuard
{
    std::string name;
    std::shared_ptr<FakeForm> form = std::make_shared<FakeForm>();
    // The class name is prefixed with "T", and each call returns the same form. The destructor
    // unregisters it, so later tests find no such form.
    explicit FormGuard(const char *className) : name(std::string("T") + className)
    {
        registerFunction(name, [this](const Arguments &) { return Value(std::static_pointer_cast<Object>(form)); });
    }
    ~FormGuard() { unregisterFunction(name); }
};

struct Preferences
{
    // The global preferences are swapped for one test, and the earlier ones are put back when it
    // ends.
    std::shared_ptr<XParametros> previous = OPARAMETROS;
    Preferences(double warn, bool automatic, const std::string &destination)
    {
        auto prefs = std::make_shared<XParametros>();
        prefs->AvisarCopias = warn;
        prefs->AutoCopia = automatic;
        prefs->DestinoCopia = destination;
        OPARAMETROS = prefs;
    }
    ~Preferences() { OPARAMETROS = previous; }
};

}  // namespace

TEST(DateNotice, PastTodayAndFutureDates)
{
    RecordedMessages messages;
    // Three days back, today and three days ahead: the past and today give an information box, and
    // the future gives a warning. Each box quotes the date in DTOC form.
    FECHADISPONIBLE(Date{today().day - 3});
    FECHADISPONIBLE(today());
    FECHADISPONIBLE(Date{today().day + 3});
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[0].kind, DesktopMessageKind::Information);
    EXPECT_NE(messages.shown[0].text.find(DTOC(Date{today().day - 3})), std::string::npos);
    EXPECT_EQ(messages.shown[1].kind, DesktopMessageKind::Information);
    EXPECT_EQ(messages.shown[2].kind, DesktopMessageKind::Warning);
    EXPECT_NE(messages.shown[2].text.find(DTOC(Date{today().day + 3})), std::string::npos);
}

TEST(BackupReminder, DueOnlyByTheChosenPeriodAndOnlyWithTheBackupForm)
{
    OwnProgramFolder folder;
    RecordedMessages messages;
    // With a warning setting of 2, a copy made 3 days ago is not due yet, while one made 7 days
    // ago is.
    Preferences weekly(2, false, "");
    const auto lastBackup = [](int daysAgo) {
        // The last copy is stored in the program's ini file as its DTOC date followed by a time.
        SELFINI().SetEntry(BackupWords::section, BackupWords::lastKey, DTOC(Date{today().day - daysAgo}) + " 18:30");
    };
    lastBackup(30);
    // The entry says 30 days, but with no backup form registered, nothing is due.
    EXPECT_FALSE(CHECKCOPIASEG()) << "without the backup form there is nothing to remind of";

    FormGuard backup(OptionalFormNames::backup);
    lastBackup(3);
    EXPECT_FALSE(CHECKCOPIASEG());
    lastBackup(7);
    EXPECT_TRUE(CHECKCOPIASEG());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, DesktopMessageKind::Question);
    // The question quotes the time of the last copy.
    EXPECT_NE(messages.shown[0].text.find("18:30"), std::string::npos);
    EXPECT_EQ(backup.form->shown, 0);  // answered No

    messages.answer = true;
    // Without an entry, the copy counts as never made, so it is due; the Yes answer then shows the
    // form once.
    SELFINI().DeleteEntry(BackupWords::section, BackupWords::lastKey);
    EXPECT_TRUE(CHECKCOPIASEG());  // never made: always due
    EXPECT_EQ(backup.form->shown, 1);
}

TEST(BackupReminder, AutomaticCopyStartsWithoutAskingToADatedDestination)
{
    OwnProgramFolder folder;
    RecordedMessages messages;
    // AutoCopia skips the question and starts the form's copy directly.
    Preferences automatic(1, true, "/copias");
    FormGuard backup(OptionalFormNames::backup);
    SELFINI().SetEntry(BackupWords::section, BackupWords::destinationKey, "/copias/empresa.zip");
    SELFINI().SetEntry(BackupWords::section, BackupWords::datedKey, true);
    EXPECT_TRUE(CHECKCOPIASEG());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(backup.form->started, 1);
    // With the dated entry set, "empresa.zip" gets "_" and DTOS of today before its extension.
    EXPECT_EQ(backup.form->destination, "/copias/empresa_" + DTOS(today()) + ".zip");
}

TEST(OptionalForms, NothingWithoutThemShownWithThem)
{
    // With nothing registered, each procedure answers null.
    EXPECT_EQ(SCRIPTS(), nullptr);
    EXPECT_EQ(TEXTEDITOR("x"), nullptr);
    EXPECT_EQ(COPIASEG(), nullptr);
    FormGuard scripts(OptionalFormNames::scripts), editor(OptionalFormNames::textEditor);
    // SCRIPTS shows the registered form once and returns it.
    EXPECT_EQ(SCRIPTS(), scripts.form);
    EXPECT_EQ(scripts.form->shown, 1);
    // TEXTEDITOR hands the text to the form, shows it, and returns the form holding the edited
    // text.
    const auto edited = TEXTEDITOR("Nota");
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->Text(), "Nota editado");
}

TEST(EditChecks, IdentifierWrittenBackOrShownInRed)
{
    TEdit edit(nullptr);
    // The dots are removed and the control letter is appended, and the result is written back into
    // the edit with the text colour left at -1.
    edit.SetValue(std::string("12.345.678"));
    EXPECT_TRUE(VALIDNIF(&edit));
    EXPECT_EQ(edit.xValue().text(), "12345678Z");
    EXPECT_EQ(edit.nClrText(), -1);
    // A wrong letter returns false, keeps the text as typed and sets the text colour to 255.
    edit.SetValue(std::string("12345678A"));
    EXPECT_FALSE(VALIDNIF(&edit));
    EXPECT_EQ(edit.nClrText(), 255);
    EXPECT_EQ(edit.xValue().text(), "12345678A");
    edit.SetValue(std::string("43.1"));
    // The dot is filled with zeros up to ten digits, so "43.1" becomes "43", eight zeros less two,
    // and "1".
    VALIDCTA(&edit);
    EXPECT_EQ(edit.xValue().text(), "4300000001");
}
