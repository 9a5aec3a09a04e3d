#include "listings/ExpressionCache.h"
#include "listings/ExpressionParser.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace {

// Bounded: a run with many distinct texts starts the cache again rather than growing.
constexpr size_t maxEntries = 4096;

struct Cache
{
    std::mutex lock;
    std::unordered_map<std::string, std::shared_ptr<const ParsedExpression>> entries;
};

Cache &cache()
{
    static Cache instance;
    return instance;
}

}  // namespace

std::shared_ptr<const ParsedExpression> compileExpression(std::string_view text, bool listingReferences)
{
    std::string key;
    key.reserve(text.size() + 1);
    key += listingReferences ? 'L' : 'P';
    key += text;
    Cache &c = cache();
    {
        std::lock_guard guard(c.lock);
        if (const auto found = c.entries.find(key); found != c.entries.end())
            return found->second;
    }
    // Parsing raises for a bad text; bad texts are not kept.
    auto parsed = std::make_shared<const ParsedExpression>(parseExpression(text, listingReferences));
    std::lock_guard guard(c.lock);
    if (c.entries.size() >= maxEntries)
        c.entries.clear();
    c.entries.emplace(std::move(key), parsed);
    return parsed;
}
