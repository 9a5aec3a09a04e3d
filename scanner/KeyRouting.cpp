#include "scanner/KeyRouting.h"

#include <algorithm>

namespace KeyRouting {

namespace {

uint64_t gap(const Key &before, const Key &after)
{
    return after.stamp >= before.stamp ? after.stamp - before.stamp : UINT64_MAX;
}

std::u32string textOf(const std::vector<Key> &keys, size_t begin, size_t end)
{
    std::u32string text;
    for (size_t i = begin; i < end; ++i)
        if (keys[i].printable())
            text += keys[i].character;
    return text;
}

}  // namespace

bool isCheckedBarcode(const std::u32string &code)
{
    const size_t n = code.size();
    if (n != 8 && n != 12 && n != 13)
        return false;
    int sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = code[i];
        if (c < U'0' || c > U'9')
            return false;
        if (i + 1 == n)
            break;
        // Weights 3 and 1 alternate from the digit next to the check digit leftwards.
        const int weight = ((n - 1 - i) % 2 == 1) ? 3 : 1;
        sum += weight * int(c - U'0');
    }
    return int(code[n - 1] - U'0') == (10 - sum % 10) % 10;
}

bool scannerMade(const std::vector<Key> &piece)
{
    if (piece.size() >= scannerPieceKeys)
        return true;
    int rolls = 0;
    for (size_t i = 1; i < piece.size(); ++i) {
        const uint64_t g = gap(piece[i - 1], piece[i]);
        if (g < fastestPersonMs)
            return true;
        if (g < rollMs)
            ++rolls;
    }
    return rolls >= 2;
}

std::vector<Router::Piece> Router::pieces() const
{
    std::vector<Piece> out;
    for (size_t i = 0; i < m_pending.size(); ++i) {
        const bool starts = i == 0 || m_pending[i - 1].enter || gap(m_pending[i - 1], m_pending[i]) > paceMs;
        if (starts)
            out.push_back(Piece{i, i + 1});
        else
            out.back().end = i + 1;
    }
    return out;
}

std::vector<Key> Router::keysOf(const Piece &piece) const
{
    return std::vector<Key>(m_pending.begin() + std::ptrdiff_t(piece.begin), m_pending.begin() + std::ptrdiff_t(piece.end));
}

bool Router::scannerMade(const Piece &piece) const
{
    // A scanner typing codes back to back: its next code starts at its pace after the Enter.
    const Key &first = m_pending[piece.begin];
    if (m_lastScanEnter && first.stamp >= *m_lastScanEnter && first.stamp - *m_lastScanEnter <= paceMs)
        return true;
    return KeyRouting::scannerMade(keysOf(piece));
}

int Router::codeScore(size_t begin, size_t end) const
{
    const std::u32string text = textOf(m_pending, begin, end);
    if (text.empty())
        return 0;
    if (m_screen.isArticle(text))
        return 2;
    return isCheckedBarcode(text) ? 1 : 0;
}

int Router::keptScans() const
{
    int kept = int(m_scans.size());
    for (const Piece &piece : pieces())
        if (scannerMade(piece)) {
            ++kept;
            break;
        }
    return kept;
}

void Router::key(const Key &key)
{
    if (!key.scannerKey()) {
        // No scanner types it: what was typed before it is all there is of its pieces.
        settle(key.stamp, true);
        m_persons.push_back(key);
        return;
    }
    if (m_pending.empty() && m_persons.empty() && m_screen.takesScansAsTyping()) {
        m_persons.push_back(key);
        return;
    }
    if (!m_pending.empty() && gap(m_pending.back(), key) > pauseMs)
        settle(key.stamp, true);
    m_pending.push_back(key);
    if (key.enter)
        settleClosed();
    else
        settle(key.stamp, false);
}

// The piece just closed by its Enter, with what came before it.
void Router::settleClosed()
{
    const std::vector<Piece> all = pieces();
    const size_t last = all.size() - 1;
    const bool noCode = m_screen.expectsNoCode();
    // The scanner's pieces before it, and a person-shaped piece between two of them (a key
    // between two pauses of the scanner).
    size_t first = last;
    bool scanner = scannerMade(all[last]);
    if (noCode) {
        // A scanner's piece whose Enter came after a pause: the Enter is its own, and the
        // whole is a scan, so the field never accepts a code typed into it. So are the
        // scanner's pieces before it, cut by its pauses.
        if (!scanner && last > 0 && scannerMade(all[last - 1]) && all[last].end - all[last].begin == 1) {
            first = last - 1;
            scanner = true;
        }
        while (scanner && first > 0 && scannerMade(all[first - 1]))
            first -= 1;
    } else {
        for (;;) {
            if (first > 0 && scannerMade(all[first - 1]))
                first -= 1;
            else if (first > 1 && scannerMade(all[first - 2]))
                first -= 2;
            else
                break;
            scanner = true;
        }
    }
    const size_t chainBegin = all[first].begin;
    const size_t end = m_pending.size();
    // Timing reads the chain as the scan when a scanner's piece is in it; its code may read it
    // otherwise.
    std::optional<size_t> scanBegin;
    std::optional<size_t> uncertainFrom;
    if (scanner) {
        // Within the piece timing reads its first key as the scan's: only the catalogue reads
        // it otherwise (the code without it an article, the code with it none).
        scanBegin = chainBegin;
        int best = codeScore(chainBegin, end);
        if (end - chainBegin >= 3 && best < 2 && codeScore(chainBegin + 1, end) == 2) {
            best = 2;
            scanBegin = chainBegin + 1;
        }
        // Across the pauses before it: a pause tells nothing, the code alone does. Every piece
        // still held before the chain may hold its first keys (from the piece's first key or
        // its second); the best code wins (an article; a checked barcode from the piece right
        // before the chain only), and timing's reading when it reads as well. Two
        // other readings as good as each other, and better than timing's, cannot be told
        // apart: the whole is refused aloud as typed rather than either guessed.
        if (!noCode && first > 0) {
            const size_t timingBegin = *scanBegin;
            const int timingScore = best;
            int equals = 0;
            for (size_t piece = first; piece-- > 0;) {
                const Piece &before = all[piece];
                const bool nearest = piece + 1 == first;
                for (size_t begin = before.begin; begin < std::min(before.begin + 2, before.end); ++begin) {
                    // Farther back only the catalogue vouches: a long code that reads as a
                    // barcode from one of its later keys is no sign (one shop code in ten of
                    // thirteen digits ends in a valid UPC-A).
                    int score = codeScore(begin, end);
                    if (!nearest && score < 2)
                        score = 0;
                    if (score > best) {
                        best = score;
                        scanBegin = begin;
                        equals = 0;
                    } else if (score == best && score > timingScore) {
                        ++equals;
                    }
                }
            }
            if (equals > 0 && *scanBegin != timingBegin)
                uncertainFrom = all[0].begin;
        }
    }

    const std::vector<Key> keys = std::move(m_pending);
    m_pending.clear();
    if (uncertainFrom) {
        m_refusals.emplace_back(keys.begin() + std::ptrdiff_t(*uncertainFrom), keys.end());
        return;
    }
    // What comes before the scan: whole pieces, and perhaps a person's key glued to it.
    const size_t scanAt = scanBegin.value_or(end);
    for (const Piece &piece : all) {
        if (piece.begin >= scanAt)
            break;
        const size_t upTo = std::min(piece.end, scanAt);
        const std::vector<Key> given(keys.begin() + std::ptrdiff_t(piece.begin), keys.begin() + std::ptrdiff_t(upTo));
        givePieceAway(given, upTo == piece.end && !noCode && !given.back().enter && KeyRouting::scannerMade(given));
    }
    if (scanBegin) {
        m_scans.emplace_back(keys.begin() + std::ptrdiff_t(scanAt), keys.end());
        m_lastScanEnter = keys.back().stamp;
    }
}

void Router::decideUpTo(size_t lastPiece)
{
    const std::vector<Piece> all = pieces();
    const bool noCode = m_screen.expectsNoCode();
    for (size_t i = 0; i <= lastPiece && i < all.size(); ++i) {
        const std::vector<Key> keys = keysOf(all[i]);
        givePieceAway(keys, !noCode && !keys.back().enter && scannerMade(all[i]));
    }
    const size_t decided = lastPiece < all.size() ? all[lastPiece].end : m_pending.size();
    m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(decided));
}

void Router::givePieceAway(const std::vector<Key> &keys, bool scanner)
{
    if (scanner && !m_screen.takesScansAsTyping()) {
        m_refusals.push_back(keys);  // a scanner's keys whose Enter never came
        return;
    }
    for (const Key &key : keys)
        m_persons.push_back(key);
}

bool Router::windowUses(const Piece &piece) const
{
    for (size_t i = piece.begin; i < piece.end; ++i)
        if (m_screen.uses(m_pending[i]))
            return true;
    return false;
}

uint64_t Router::holdAfter(const Piece &piece, bool afterScannerPiece) const
{
    if (afterScannerPiece)
        return pauseMs;
    if (m_screen.expectsNoCode())
        return 0;
    for (size_t i = piece.begin; i < piece.end; ++i)
        if (!m_screen.answers(m_pending[i]))
            return pauseMs;
    return 0;
}

void Router::settle(uint64_t now, bool final)
{
    // Nothing held waits longer than a scanner may pause and a piece may take to end.
    if (!m_pending.empty() && now >= m_pending.back().stamp && now - m_pending.back().stamp > paceMs + pauseMs)
        final = true;
    while (!m_pending.empty()) {
        const std::vector<Piece> all = pieces();
        const bool noCode = m_screen.expectsNoCode();
        std::optional<size_t> decided;
        bool scannerBefore = false;
        for (size_t i = 0; i < all.size(); ++i) {
            const Piece &piece = all[i];
            const bool isLast = i + 1 == all.size();
            const uint64_t lastStamp = m_pending[piece.end - 1].stamp;
            const uint64_t since = now >= lastStamp ? now - lastStamp : 0;
            const bool whole = final || !isLast || since > paceMs;
            if (!whole)
                break;
            const bool scanner = scannerMade(piece);
            // In a field that expects no code a person's piece is typed as soon as it is whole,
            // but a scanner's pieces wait for their Enter, as anywhere else.
            if (final || (noCode && !scanner)) {
                decided = i;
                scannerBefore = scannerBefore || scanner;
                continue;
            }
            if (scanner) {
                // A cut scan waits for the rest of its code and its Enter.
                if (isLast && since > pauseMs)
                    decided = i;
                scannerBefore = true;
                continue;
            }
            // Person-shaped.
            if (isLast) {
                if (since > paceMs + holdAfter(piece, scannerBefore))
                    decided = i;
                break;
            }
            if (scannerBefore)
                continue;  // perhaps a piece of a scan between two of its pauses
            const Piece &after = all[i + 1];
            const bool afterIsLast = i + 2 == all.size();
            const uint64_t afterSince = now >= m_pending[after.end - 1].stamp ? now - m_pending[after.end - 1].stamp : 0;
            const bool afterWhole = !afterIsLast || afterSince > paceMs;
            if (afterWhole && !scannerMade(after) && (windowUses(piece) || windowUses(after))) {
                // Two person-shaped pieces: the first is no scanner's first keys. Keys the
                // window has no use for, followed by more of them, stay held: handing them on
                // could only refuse them, and they may still be the first keys of a scanner
                // that paused after each.
                decided = i;
                continue;
            }
            if (holdAfter(piece, false) == 0) {
                decided = i;  // the window uses it and no scan loses by handing it on
                continue;
            }
            break;
        }
        if (!decided)
            return;
        decideUpTo(*decided);
        if (final && !m_pending.empty())
            continue;
        return;
    }
}

void Router::dropScans()
{
    for (std::vector<Key> &scan : m_scans)
        m_refusals.push_back(std::move(scan));
    m_scans.clear();
}

std::optional<Action> Router::next(uint64_t now, bool personsKeys)
{
    m_now = std::max(m_now, now);
    settle(now, false);
    if (!m_refusals.empty()) {
        Action action{Action::Refuse, std::move(m_refusals.front())};
        m_refusals.pop_front();
        return action;
    }
    const Form form = m_screen.form();
    const bool formHolds = m_screen.formHolds();
    if (!m_scans.empty() && form == Form::Idle && formHolds) {
        Action action{Action::Line, std::move(m_scans.front())};
        m_scans.pop_front();
        return action;
    }
    if (!m_persons.empty()) {
        if (!personsKeys)
            return std::nullopt;
        Key key = m_persons.front();
        m_persons.pop_front();
        if (key.printable() && !m_screen.uses(key))
            return Action{Action::Refuse, {key}};
        return Action{Action::Type, {key}};
    }
    if (!m_scans.empty() && form == Form::None) {
        Action action{Action::Refuse, std::move(m_scans.front())};
        m_scans.pop_front();
        return action;
    }
    return std::nullopt;
}

std::optional<uint64_t> Router::wakeAt() const
{
    if (m_pending.empty())
        return std::nullopt;
    const uint64_t last = m_pending.back().stamp;
    if (m_now <= last + paceMs)
        return last + paceMs + 1;
    return last + paceMs + pauseMs + 1;
}

}  // namespace KeyRouting
