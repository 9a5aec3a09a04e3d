#include "scanner/CaptureLineIndex.h"

#include <algorithm>
#include <functional>
#include <string_view>

uint64_t CaptureLineIndex::keyOf(const std::string &barcode, const std::string &article, const std::string &variation)
{
    const std::hash<std::string_view> hash;
    // Each text's place counts: equal texts in other places make another key.
    uint64_t key = hash(barcode);
    key = key * 0x9E3779B97F4A7C15ULL ^ hash(article);
    key = key * 0x9E3779B97F4A7C15ULL ^ hash(variation);
    return key;
}

void CaptureLineIndex::CatchUp(const std::vector<LineaEntrada> &lines)
{
    if (!m_valid || m_count > lines.size()) {
        m_lines.clear();
        // Room for the lines that scans add after them, without a rehash while a scan waits.
        m_lines.reserve(2 * lines.size());
        m_count = 0;
        m_valid = true;
    }
    for (; m_count < lines.size(); ++m_count)
        Add(lines, int(m_count));
}

void CaptureLineIndex::Add(const std::vector<LineaEntrada> &lines, int index)
{
    if (index < 0 || size_t(index) >= lines.size())
        return;
    const LineaEntrada &line = lines[size_t(index)];
    const uint64_t key = keyOf(line.CBarras, line.Articulo, line.Variacion);
    const auto [from, to] = m_lines.equal_range(key);
    for (auto entry = from; entry != to; ++entry)
        if (entry->second == index)
            return;
    m_lines.emplace(key, index);
}

void CaptureLineIndex::Removed(int index, size_t count)
{
    // The last line going moves no other line.
    if (index >= 0 && size_t(index) == count)
        m_count = std::min(m_count, count);
    else
        Invalidate();
}

int CaptureLineIndex::First(const std::vector<LineaEntrada> &lines, const std::string &barcode,
                            const std::string &article, const std::string &variation, int exclude)
{
    CatchUp(lines);
    auto [entry, to] = m_lines.equal_range(keyOf(barcode, article, variation));
    int first = -1;
    while (entry != to) {
        const int index = entry->second;
        // Entries of lines that changed or went are dropped on the way; a line of another
        // key under the same hash stays.
        if (size_t(index) >= lines.size()) {
            entry = m_lines.erase(entry);
            continue;
        }
        const LineaEntrada &line = lines[size_t(index)];
        const bool sameKey = line.CBarras == barcode && line.Articulo == article && line.Variacion == variation;
        if (sameKey && index != exclude && (first < 0 || index < first))
            first = index;
        if (!sameKey && keyOf(line.CBarras, line.Articulo, line.Variacion) != entry->first) {
            entry = m_lines.erase(entry);
            continue;
        }
        ++entry;
    }
    return first;
}
