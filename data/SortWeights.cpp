/*
 * Derives three-level sort weights for code points and compares UTF-8 and ANSI texts with them.
 * computeWeight does the derivation, and decompose splits an accented character into its base and
 * mark. latinWeights caches the results below U+0250, and sortWeight reads that cache or computes
 * on demand. ansiWeights maps every byte through ansiToUnicode into one table per case mode.
 * compareUtf8Texts decodes with nextCodePoint and compares whole weights one character at a time,
 * while compareAnsiTexts makes one pass over the text for each level.
 */
#include "data/SortWeights.h"

#include "common/Ansi.h"

#include <QChar>
#include <QList>
#include <QString>

#include <array>

namespace {
// The primary sits from bit 24 up, the secondary in bits 8–23 and the tertiary in bits 0–7, so one
// unsigned comparison orders by base, then accent, then case: a (0x2000,0,0) < A (0x2000,0,1) < á
// (0x2000,2,0) < Á (0x2000,2,1).
constexpr uint64_t pack(uint64_t primary, uint64_t secondary, uint64_t tertiary)
{
    return (primary << 24) | (secondary << 8) | tertiary;
}

constexpr uint64_t letterBase = 0x2000;
constexpr uint64_t otherScripts = 0x100000;

// Ranks step by 8 from a, which leaves slots for letters placed after a base letter: n is 0x2068,
// ñ 0x206C and o 0x2070.
uint64_t letterRank(char32_t lower)
{
    return letterBase + uint64_t(lower - U'a') * 8;
}

// The base character and the first mark of a character's full decomposition.
void decompose(char32_t c, char32_t &base, char32_t &mark, bool &compatibility)
{
    base = c;
    mark = 0;
    compatibility = false;
    // Follows up to four decomposition steps through the first component. The mark kept is the one
    // from the outermost step that has more than one part.
    for (int depth = 0; depth < 4; ++depth) {
        const QString d = QChar::decomposition(base);
        if (d.isEmpty())
            return;
        if (QChar::decompositionTag(base) != QChar::Canonical)
            compatibility = true;
        const QList<uint> parts = d.toUcs4();
        if (parts.size() > 1 && mark == 0)
            mark = parts[1];
        base = parts[0];
    }
}

uint64_t computeWeight(char32_t c)
{
    // Control characters (below 0x20 and 0x7F–0x9F) come first, in code point order.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return pack(1 + c, 0, 0);
    const bool upper = QChar::isUpper(c);
    const uint64_t tertiary = upper ? 1 : 0;
    // No decomposition is tried above the cached range. Letters weigh by their lower-case code
    // point with case as tertiary. Digits share the primary of the ASCII digit of the same value
    // and follow it on the secondary level.
    if (c >= 0x250) {
        if (QChar::isLetter(c))
            return pack(otherScripts + QChar::toLower(c), 0, tertiary);
        if (QChar::isDigit(c))
            return pack(0x1000 + uint64_t(QChar::digitValue(c)) * 4, 1 + (c & 0xFFF), 0);
        return pack(otherScripts + c, 0, 0);
    }
    const char32_t lower = QChar::toLower(c);
    // Letters that are no accented form of a base letter.
    switch (lower) {
    case U'\u00F1': return pack(letterRank(U'n') + 4, 0, tertiary);  // ñ
    case U'\u00E6': return pack(letterRank(U'a') + 4, 0, tertiary);  // æ
    case U'\u0153': return pack(letterRank(U'o') + 4, 0, tertiary);  // œ
    case U'\u00FE': return pack(letterRank(U'z') + 4, 0, tertiary);  // þ
    case U'\u014B': return pack(letterRank(U'n') + 5, 0, tertiary);  // ŋ
    // Secondaries 0x900 and 0x901 lie above any accent (at most 0x6FF with the compatibility
    // offset), so these variants follow every accented form of their base letter.
    case U'\u00DF': return pack(letterRank(U's'), 0x900, tertiary);  // ß
    case U'\u017F': return pack(letterRank(U's'), 0x901, tertiary);  // ſ
    case U'\u00F8': return pack(letterRank(U'o'), 0x900, tertiary);  // ø
    case U'\u0111': return pack(letterRank(U'd'), 0x900, tertiary);  // đ
    case U'\u00F0': return pack(letterRank(U'd'), 0x901, tertiary);  // ð
    case U'\u0142': return pack(letterRank(U'l'), 0x900, tertiary);  // ł
    case U'\u0131': return pack(letterRank(U'i'), 0x900, tertiary);  // ı
    case U'\u0138': return pack(letterRank(U'k'), 0x900, tertiary);  // ĸ
    default: break;
    }
    char32_t base, mark;
    bool compatibility;
    decompose(c, base, mark, compatibility);
    const char32_t baseLower = QChar::toLower(base);
    uint64_t secondary = 0;
    // Combining diacritics U+0300–U+036F keep their block order as 1 to 0x70, and other marks take
    // 0x200 plus their low byte. For example, á decomposes to a and U+0301, which gives secondary
    // 2.
    if (mark >= 0x300 && mark < 0x370)
        secondary = 1 + (mark - 0x300);
    else if (mark != 0)
        secondary = 0x200 + (mark & 0xFF);
    if (compatibility)
        secondary += 0x400;
    if (baseLower >= U'a' && baseLower <= U'z')
        return pack(letterRank(baseLower), secondary, tertiary);
    if (base >= U'0' && base <= U'9')
        return pack(0x1000 + uint64_t(base - U'0') * 4, secondary, 0);
    // Space and no-break space are the blanks and come before every symbol below U+0250. The
    // remaining symbols take 0x400 plus their code point.
    if (c == U' ' || c == 0xA0)
        return pack(0x200 + c, 0, 0);
    if (QChar::isLetter(c))
        return pack(otherScripts + lower, 0, tertiary);
    return pack(0x400 + c, 0, 0);
}

const std::array<uint64_t, 0x250> &latinWeights()
{
    static const std::array<uint64_t, 0x250> table = [] {
        std::array<uint64_t, 0x250> t{};
        for (char32_t c = 0; c < 0x250; ++c)
            t[c] = computeWeight(c);
        return t;
    }();
    return table;
}

const std::array<uint64_t, 256> &ansiWeights(bool ignoreCase)
{
    // Weighs each byte's Unicode character. The no-case table weighs its sortUpper form, so a byte
    // and its case partner get one weight.
    static const auto build = [](bool noCase) {
        std::array<uint64_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            char32_t c = ansiToUnicode(static_cast<unsigned char>(b));
            t[b] = sortWeight(noCase ? sortUpper(c) : c);
        }
        return t;
    };
    static const std::array<uint64_t, 256> withCase = build(false), withoutCase = build(true);
    return ignoreCase ? withoutCase : withCase;
}

// Next code point of a UTF-8 text; a byte that starts no valid sequence stands for itself.
char32_t nextCodePoint(std::string_view text, size_t &i)
{
    const unsigned char b = static_cast<unsigned char>(text[i]);
    int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // A stray or truncated lead byte is returned alone and only one byte is consumed, so the bytes
    // after it are read afresh.
    if (length <= 1 || i + size_t(length) > text.size()) {
        ++i;
        return b;
    }
    // The lead byte keeps its low 7 − length bits. For é, the bytes C3 A9 give (0x03 << 6) | 0x29
    // = 0xE9.
    char32_t c = b & (0xFF >> (length + 1));
    for (int k = 1; k < length; ++k) {
        const unsigned char cont = static_cast<unsigned char>(text[i + size_t(k)]);
        if ((cont & 0xC0) != 0x80) {
            ++i;
            return b;
        }
        c = (c << 6) | (cont & 0x3F);
    }
    i += size_t(length);
    return c;
}
}

uint64_t sortWeight(char32_t codePoint)
{
    if (codePoint < 0x250)
        return latinWeights()[codePoint];
    return computeWeight(codePoint);
}

char32_t sortUpper(char32_t codePoint)
{
    if (codePoint < 0x80)
        return codePoint >= U'a' && codePoint <= U'z' ? codePoint - 32 : codePoint;
    return QChar::toUpper(codePoint);
}

int compareUtf8Texts(std::string_view a, std::string_view b, bool ignoreCase)
{
    size_t i = 0, j = 0;
    // Whole weights decide one character at a time, so an accent decides before a later base
    // letter: áb against ac gives 1, because á (secondary 2) outweighs a.
    while (j < b.size()) {
        if (i >= a.size())
            return -1;
        char32_t ca = nextCodePoint(a, i), cb = nextCodePoint(b, j);
        if (ignoreCase)
            ca = sortUpper(ca), cb = sortUpper(cb);
        if (ca == cb)
            continue;
        const uint64_t wa = sortWeight(ca), wb = sortWeight(cb);
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    return 0;
}

int compareAnsiTexts(std::string_view a, std::string_view b, bool ignoreCase)
{
    const auto &weights = ansiWeights(ignoreCase);
    // Level by level: base letters over the whole text, then accents, then case.
    for (int shift : {24, 8, 0}) {
        // Shift 24 with the 40-bit mask isolates the primary level, shift 8 with 0xFFFF the
        // secondary, and shift 0 with 0xFF the tertiary.
        const uint64_t mask = shift == 24 ? ~uint64_t(0) >> 24 : 0xFFFF;
        if (shift == 0 && ignoreCase)
            break;
        const size_t n = std::min(a.size(), b.size());
        for (size_t k = 0; k < n; ++k) {
            const uint64_t wa = (weights[static_cast<unsigned char>(a[k])] >> shift) & (shift == 0 ? 0xFF : mask);
            const uint64_t wb = (weights[static_cast<unsigned char>(b[k])] >> shift) & (shift == 0 ? 0xFF : mask);
            if (wa != wb)
                return wa < wb ? -1 : 1;
        }
        // After the primary pass over the shared length, the shorter text sorts first, before any
        // accent or case is weighed. So a < ab, while côte against cote is decided only on the
        // secondary pass.
        if (shift == 24 && a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
    }
    return 0;
}
