/*
 * Splits a backslash path into its levels and opens or creates them one after another through
 * TRegistry, each level relative to the key opened before it.
 */
#include "common/QZRegistry.h"

#include <vector>

namespace {

std::vector<std::string_view> levelsOf(std::string_view path)
{
    std::vector<std::string_view> levels;
    size_t start = 0;
    // Empty pieces are skipped: "Software\X\\Config\" gives Software, X and Config. start <= size
    // lets the last piece, which has no backslash after it, be taken.
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            levels.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return levels;
}

}  // namespace

int QZRegistry::OpenKey(std::string_view path, int access)
{
    // A path with no levels (empty or only backslashes) goes to TRegistry whole.
    if (levelsOf(path).empty())
        return TRegistry::OpenKey(path, access);
    for (std::string_view level : levelsOf(path)) {
        int code = TRegistry::OpenKey(level, access);
        if (code != Success) {
            CloseKey();
            return code;
        }
    }
    return Success;
}

int QZRegistry::CreateKey(std::string_view path, int reserved, int options, int access)
{
    if (levelsOf(path).empty())
        return TRegistry::CreateKey(path, reserved, options, access);
    for (std::string_view level : levelsOf(path)) {
        int code = TRegistry::OpenKey(level, access);
        // A level is created only when opening it fails; reserved and options reach only the
        // creation.
        if (code != Success)
            code = TRegistry::CreateKey(level, reserved, options, access);
        if (code != Success) {
            CloseKey();
            return code;
        }
    }
    return Success;
}
