#pragma once
// The program's start: the globals, the run-time options, the error handler, the
// preferences, the company object and the main window, the command words, and the
// opening of the company database followed by a silent connection test.
#include <QStringList>

namespace CommandWords {
inline constexpr const char *create = "CREAR";
inline constexpr const char *repair = "REPARAR";
}  // namespace CommandWords

struct StartRequest
{
    bool create = false;
    bool repair = false;
};

// The command words among the arguments (without the program's own name), in any case;
// "CREAR" wins over "REPARAR".
StartRequest readCommandWords(const QStringList &arguments);

// The start procedure with the given arguments. True when the company database opened;
// otherwise the main window has been closed and the program must end.
bool START(const QStringList &arguments);
// The same with the program's command line.
bool START();

// What the start procedure does once the company is open: the forced, silent connection
// test with the update check. Tests may replace it to see whether it ran.
using StartConnectionTest = bool (*)(bool show, bool force);
void setStartConnectionTest(StartConnectionTest test);
