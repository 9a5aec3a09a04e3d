/*
 * Keeps the registered name behind a mutex and builds the INI file's path from it. The short
 * version, the about form and the development test are here too. Four of these procedures are also
 * registered by name for callers that look functions up at run time.
 */
#include "common/ProgramName.h"

#include "common/ApplicationInfo.h"
#include "common/CallByName.h"
#include "common/ErrorObject.h"
#include "common/PathProcs.h"
#include "common/ProgramFolder.h"

#include <QFileInfo>

#include <mutex>
#include <optional>

namespace {
std::mutex nameMutex;
std::string registeredName;

// Optional callers look these up by name.
const FunctionRegistration selfNameByName("SELFNAME", [](const Arguments &a) {
    // A missing argument gives empty text, which asks SELFNAME for the current name instead of
    // setting one.
    return Value(SELFNAME(a.empty() ? std::string() : a[0].text()));
});
const FunctionRegistration appVersionByName("APPVERSION", [](const Arguments &) { return Value(APPVERSION()); });
const FunctionRegistration aboutByName("ACERCADE", [](const Arguments &a) {
    return ACERCADE(!a.empty() && a[0].logical());
});
const FunctionRegistration isDevByName("ISDEV", [](const Arguments &a) { return Value(ISDEV(!a.empty() && a[0].logical())); });
}

std::string SELFNAME(std::string_view name)
{
    std::lock_guard lock(nameMutex);
    if (!name.empty())
        registeredName = name;
    else if (registeredName.empty()) {
        registeredName = applicationInfo().title;
        if (registeredName.empty())
            registeredName = EXTRACTNAME(executablePath());
    }
    return registeredName;
}

IniFile SELFINI()
{
    return IniFile(MERGEPATH(programFolder(), SELFNAME() + std::string(ProgramWords::iniExtension)));
}

std::string APPVERSION()
{
    const std::string version = applicationVersion().substr(0, 4);
    // Trace: "1.2.3" is cut to "1.2.", whose fourth character is the separator, giving "1." + "0"
    // + "2" = "1.02". "10.2.1" is cut to "10.2" and kept.
    if (version.size() == 4 && version[3] == ProgramWords::versionSeparator)
        return version.substr(0, 2) + ProgramWords::versionFill + version[2];
    return version;
}

Value ACERCADE(bool autoClose)
{
    if (!FUNCEXISTS(ProgramWords::aboutFormClass))
        return {};
    Value form;
    // When the call fails inside the silent block, form stays nil.
    silentBlock([&] { form = FUNCEXECUTE(ProgramWords::aboutFormClass, {autoClose}); });
    return form;
}

bool isDevelopmentInstallation(bool flag)
{
    if (flag) {
        const std::string mark = NEWFILEEXT(executablePath(), ProgramWords::developmentExtension);
        return QFileInfo::exists(nativePath(mark));
    }
    for (auto path : ProgramWords::developmentMarks)
        if (QFileInfo::exists(nativePath(path)))
            return true;
    return false;
}

bool ISDEV(bool flag)
{
    // Separate once flags keep the two answers apart and compute each at most once, even across
    // threads.
    static std::once_flag onceWithFlag, onceWithout;
    static bool withFlag = false, without = false;
    if (flag) {
        std::call_once(onceWithFlag, [] { withFlag = isDevelopmentInstallation(true); });
        return withFlag;
    }
    std::call_once(onceWithout, [] { without = isDevelopmentInstallation(false); });
    return without;
}
