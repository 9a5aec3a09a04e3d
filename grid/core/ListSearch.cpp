/*
 * Both searches compare in capitals through UPPER and answer 1-based positions, or 0 when nothing
 * matches.
 */
#include "grid/core/ListSearch.h"

#include "common/TextProcs.h"

#include <algorithm>

int seekOnList(const std::vector<std::string> &items, const std::string &prefix)
{
    const std::string wanted = UPPER(prefix);
    for (size_t i = 0; i < items.size(); ++i) {
        if (UPPER(items[i]).starts_with(wanted))
            return int(i) + 1;
    }
    return 0;
}

int nextByInitial(const std::vector<std::string> &items, int current, char typed)
{
    const int count = int(items.size());
    const std::string wanted = UPPER(std::string(1, typed));
    for (int step = 1; step <= count; ++step) {
        // The search starts after current and wraps round: with 3 items and current 3, index 0
        // comes first. An empty list never reaches the modulo.
        const int index = (std::max(current, 0) + step - 1) % count;
        const std::string &item = items[size_t(index)];
        const size_t first = item.find_first_not_of(' ');
        if (first != std::string::npos && UPPER(item.substr(first, 1)) == wanted)
            return index + 1;
    }
    return 0;
}
