#include "scanner/CaptureLineIndex.h"

#include <algorithm>

std::string CaptureLineIndex::keyOf(const std::string &barcode, const std::string &article,
                                    const std::string &variation)
{
    // Lengths first: no text can run into the next one.
    std::string key = std::to_string(barcode.size()) + ':' + std::to_string(article.size()) + ':';
    key.reserve(key.size() + barcode.size() + article.size() + variation.size());
    key += barcode;
    key += article;
    key += variation;
    return key;
}

void CaptureLineIndex::CatchUp(const std::vector<LineaEntrada> &lines)
{
    if (!m_valid || m_count > lines.size()) {
        m_lines.clear();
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
    std::vector<int> &at = m_lines[keyOf(line.CBarras, line.Articulo, line.Variacion)];
    at.insert(std::upper_bound(at.begin(), at.end(), index), index);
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
    const auto found = m_lines.find(keyOf(barcode, article, variation));
    if (found == m_lines.end())
        return -1;
    std::vector<int> &at = found->second;
    int first = -1;
    // Entries of lines that changed or went are dropped on the way.
    std::erase_if(at, [&](int index) {
        if (size_t(index) >= lines.size())
            return true;
        const LineaEntrada &line = lines[size_t(index)];
        if (line.CBarras != barcode || line.Articulo != article || line.Variacion != variation)
            return true;
        if (first < 0 && index != exclude)
            first = index;
        return false;
    });
    at.erase(std::unique(at.begin(), at.end()), at.end());
    return first;
}
