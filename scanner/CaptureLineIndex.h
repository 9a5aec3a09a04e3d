#pragma once
// Where each line of a capture sits, by the three texts a scan merges on (barcode, article
// and variation), so that a scan finds the equal line without walking the whole list. The
// index only ever holds too much: an entry whose line has since changed or gone is checked
// against the list and passed over. Keys that change are added again (Add); a list whose
// lines moved (a line removed before the end, the lines replaced) is indexed anew on the
// next look-up.
#include "scanner/LineaEntrada.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CaptureLineIndex
{
public:
    // The first line of lines other than exclude whose barcode, article and variation are
    // these; -1 when there is none.
    int First(const std::vector<LineaEntrada> &lines, const std::string &barcode, const std::string &article,
              const std::string &variation, int exclude);
    // The line at index now has the key it shows.
    void Add(const std::vector<LineaEntrada> &lines, int index);
    // Indexes the lines not indexed yet (all of them after Invalidate).
    void CatchUp(const std::vector<LineaEntrada> &lines);
    // The line at index was taken out of the list, which now holds count lines.
    void Removed(int index, size_t count);
    // Lines moved: the next look-up indexes them all again.
    void Invalidate() { m_valid = false; }

private:
    // The key's three texts hashed together; lines whose keys share a hash are told apart
    // by their texts.
    static uint64_t keyOf(const std::string &barcode, const std::string &article, const std::string &variation);

    // Each entry is one line under its key's hash: no text and no list of its own, so that
    // indexing a long document makes one small entry per line.
    std::unordered_multimap<uint64_t, int> m_lines;
    size_t m_count = 0;  // lines [0, m_count) are indexed
    bool m_valid = false;
};
