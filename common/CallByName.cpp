/*
 * Keeps a table from upper-case keys to callbacks, guarded by one mutex, that registration fills
 * and the FUNC procedures read. Every name passes through symbolName before it is stored, looked
 * up or erased, so registration and lookup agree on the key.
 */
#include "common/CallByName.h"

#include "common/AnsiLiteral.h"
#include "common/DebugLog.h"

#include <map>
#include <mutex>

namespace {
constexpr size_t maxNameLength = 63;

struct Registry
{
    std::mutex mutex;
    std::map<std::string, Callback> functions;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

Callback find(std::string_view name)
{
    const std::string key = symbolName(name);
    if (key.empty())
        return {};
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.functions.find(key);
    // The lock ends when find returns, so the callback is copied out and later run unlocked; it
    // may itself register, unregister or call by name without deadlocking.
    return it == r.functions.end() ? Callback() : it->second;
}

void reportMissing(std::string_view name)
{
    debugLog("No existe la función: "_ansi + std::string(name));
}
}

std::string symbolName(std::string_view name)
{
    std::string key;
    for (char c : name) {
        // Reading stops at the first blank or tab or after 63 characters, so "print now" and
        // "PRINT" give the same key.
        if (c == ' ' || c == '\t' || key.size() == maxNameLength)
            break;
        key += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    return key;
}

void registerFunction(std::string_view name, Callback function)
{
    const std::string key = symbolName(name);
    // An empty key or an empty callback is ignored, so the table never holds either.
    if (key.empty() || !function)
        return;
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    r.functions[key] = std::move(function);
}

void unregisterFunction(std::string_view name)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    r.functions.erase(symbolName(name));
}

bool FUNCEXISTS(std::string_view name)
{
    return bool(find(name));
}

Value FUNCEXECUTE(std::string_view name, const Arguments &arguments)
{
    if (Callback function = find(name))
        return function(arguments);
    reportMissing(name);
    return {};
}

Value FUNCEXECUTETX(std::string_view name, const Arguments &arguments)
{
    const std::string wanted(name);
    if (Callback function = find("T" + wanted))
        return function(arguments);
    if (Callback function = find("X" + wanted))
        return function(arguments);
    reportMissing(name);
    return {};
}
