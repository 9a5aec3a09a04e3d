/*
 * Keeps factories in a map keyed by symbolName of the class name, so registering a name again
 * replaces its factory.
 */
#include "touch/TouchFormRegistry.h"

#include "common/CallByName.h"

#include <map>

namespace {
std::map<std::string, TouchFormFactory> &factories()
{
    static std::map<std::string, TouchFormFactory> table;
    return table;
}
} // namespace

void registerTouchForm(std::string_view className, TouchFormFactory factory)
{
    factories()[symbolName(className)] = std::move(factory);
}

bool isTouchFormKnown(std::string_view className)
{
    const std::string key = symbolName(className);
    // An empty key never counts as known.
    return !key.empty() && factories().count(key) != 0;
}

TMetroForm *createTouchForm(std::string_view className, QWidget *parentForm)
{
    const auto found = factories().find(symbolName(className));
    // An unknown name and an empty factory both yield nullptr.
    if (found == factories().end() || !found->second)
        return nullptr;
    return found->second(parentForm);
}
