#include "scanner/KeyRouting.h"

#include <algorithm>

namespace KeyRouting {

namespace {

uint64_t gap(const Key &before, const Key &after)
{
    return after.stamp >= before.stamp ? after.stamp - before.stamp : UINT64_MAX;
}

// The middle of some gaps (the upper one of an even count); there is at least one.
uint64_t middleOf(std::vector<uint64_t> gaps)
{
    std::sort(gaps.begin(), gaps.end());
    return gaps[gaps.size() / 2];
}

// Every gap of a scanner's piece lies near its middle gap: a scanner keeps its pace (a capital
// typed with Shift may take twice as long). A person's key glued to it or typed inside it
// makes a gap out of step.
bool inStep(const std::vector<uint64_t> &gaps)
{
    if (gaps.size() < 2)
        return true;
    const uint64_t middle = middleOf(gaps);
    for (const uint64_t g : gaps)
        if (10 * g + 20 < 6 * middle || 2 * g > 5 * middle + 4)
            return false;
    return true;
}

// The gaps of keys as their scanner's step shows in them. A loaded display that waits stamps the
// keys typed meanwhile together (0-1 ms apart) after a gap the wait stretched, and the key after
// them comes on time: from the key before the stretched gap to that key, the gaps took the
// scanner's own time for as many keys. Where their mean is within the scanner's pace as its
// other gaps show it, each counts as that mean; otherwise they stand as stamped (a person's key
// glued to the keys, or a scanner at 1 ms a key, whose gaps are all like a bunch).
std::vector<uint64_t> gapsOf(const std::vector<Key> &keys)
{
    std::vector<uint64_t> gaps;
    for (size_t i = 1; i < keys.size(); ++i)
        gaps.push_back(gap(keys[i - 1], keys[i]));
    const auto bunched = [&](size_t k) { return gaps[k] <= 1; };
    // Each bunch with the gap stretched before it and the gap after it: [first, end).
    std::vector<std::pair<size_t, size_t>> bunches;
    std::vector<bool> inBunch(gaps.size(), false);
    for (size_t k = 1; k < gaps.size(); ++k) {
        if (!bunched(k) || bunched(k - 1))
            continue;
        size_t end = k;
        while (end < gaps.size() && bunched(end))
            ++end;
        end = std::min(end + 1, gaps.size());
        bunches.emplace_back(k - 1, end);
        std::fill(inBunch.begin() + std::ptrdiff_t(k - 1), inBunch.begin() + std::ptrdiff_t(end), true);
        k = end - 1;
    }
    std::vector<uint64_t> own;
    for (size_t k = 0; k < gaps.size(); ++k)
        if (!inBunch[k] && !bunched(k))
            own.push_back(gaps[k]);
    if (own.empty())
        return gaps;
    const uint64_t middle = middleOf(own);
    const uint64_t slowest = middle + middle / 5 + 1;
    // An Enter read late: no key after it shows the display's wait, and no key glued after the
    // code's last character stretches the gap to the Enter (one inside would shorten it).
    if (keys.back().enter && gaps.size() > 2 && !inBunch.back())
        gaps.back() = std::min(gaps.back(), slowest);
    for (const auto &[first, end] : bunches) {
        uint64_t sum = 0;
        for (size_t j = first; j < end; ++j)
            sum += gaps[j];
        const uint64_t mean = sum / (end - first);
        if (mean <= slowest)
            std::fill(gaps.begin() + std::ptrdiff_t(first), gaps.begin() + std::ptrdiff_t(end), mean);
    }
    return gaps;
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
    const size_t characters = size_t(std::count_if(piece.begin(), piece.end(), [](const Key &key) { return key.printable(); }));
    if (characters > burstKeys)
        return true;
    int pairs = 0;
    for (size_t i = 1; i < piece.size(); ++i) {
        const uint64_t g = gap(piece[i - 1], piece[i]);
        if (g >= pairGapMs && g < burstGapMs)
            return true;
        if (g < pairGapMs && ++pairs >= 2)
            return true;
    }
    return false;
}

std::vector<Router::Piece> Router::pieces() const
{
    std::vector<size_t> typed;  // the places of the keys of pieces, in order
    for (size_t i = 0; i < m_pending.size(); ++i)
        if (!m_pending[i].repeat && m_pending[i].scannerKey())
            typed.push_back(i);  // a held key, or one no scanner types, is a person's, in no piece
    // The scanner's own gap around a key: the middle of the gaps within paceMs among the keys
    // next to it (three on each side), leaving out the two gaps the key itself makes.
    const auto ownGapAround = [&](size_t n) -> std::optional<uint64_t> {
        std::vector<uint64_t> near;
        for (size_t k = n > 3 ? n - 3 : 1; k <= n + 4 && k < typed.size(); ++k) {
            if (k == n || k == n + 1)
                continue;
            const Key &before = m_pending[typed[k - 1]];
            const uint64_t g = gap(before, m_pending[typed[k]]);
            if (!before.enter && g <= paceMs)
                near.push_back(g);
        }
        if (near.empty())
            return std::nullopt;
        return middleOf(std::move(near));
    };
    std::vector<Piece> out;
    for (size_t n = 0; n < typed.size(); ++n) {
        const size_t i = typed[n];
        const Key *previous = n > 0 ? &m_pending[typed[n - 1]] : nullptr;
        const Key *after = n + 1 < typed.size() ? &m_pending[typed[n + 1]] : nullptr;
        const bool apart = !previous || previous->enter || gap(*previous, m_pending[i]) > paceMs;
        // A key read late takes from the gap after it what it added to the gap before: the key
        // after it comes within two of the scanner's own gaps after the key before it (each gap
        // within a fifth of its pace), or with it, bunched, within the display's wait. A
        // scanner's pause keeps its pace after it, so the key after comes later than that; where
        // the two overlap, the key is taken as read late: counted a pause, it could leave a
        // code's first keys out of it.
        bool late = false;
        if (apart && previous && !previous->enter && after && gap(m_pending[i], *after) <= paceMs) {
            const std::optional<uint64_t> own = ownGapAround(n);
            const uint64_t slowest = own ? *own * 5 / 4 : paceMs;  // the slowest pace that gap allows
            const uint64_t reach = std::max(2 * slowest + slowest * 2 / 5, slowest + slowest / 5 + lateMs + 1);
            late = gap(*previous, *after) <= std::min(2 * paceMs, reach);
        }
        if (apart && !late)
            out.emplace_back();
        out.back().keys.push_back(i);
        out.back().late = out.back().late || late;
    }
    return out;
}

bool Router::mayJoinThePieceBefore(const std::vector<Piece> &all, uint64_t now) const
{
    if (all.size() < 2 || all.back().keys.size() != 1)
        return false;
    const Key &key = m_pending[all.back().keys.front()];
    const Key &before = m_pending[all[all.size() - 2].keys.back()];
    return !before.enter && gap(before, key) < 2 * paceMs && now >= key.stamp && now - key.stamp <= paceMs;
}

std::vector<Key> Router::keysOf(const Piece &piece) const
{
    std::vector<Key> keys;
    for (const size_t i : piece.keys)
        keys.push_back(m_pending[i]);
    return keys;
}

bool Router::scannerMade(const Piece &piece) const
{
    return KeyRouting::scannerMade(keysOf(piece));
}

std::u32string Router::codeFrom(size_t begin) const
{
    std::u32string text;
    for (size_t i = begin; i < m_pending.size(); ++i)
        if (!m_pending[i].repeat && m_pending[i].printable())
            text += m_pending[i].character;
    return text;
}

int Router::keptScans() const
{
    int kept = int(m_scans.size() + m_waiting.size());
    for (const Piece &piece : pieces())
        if (scannerMade(piece)) {
            ++kept;
            break;
        }
    return kept;
}

void Router::key(const Key &key)
{
    if (m_pending.empty() && m_waiting.empty() && m_persons.empty())
        m_beforeTap.clear();
    if (m_lastStamp && key.stamp > *m_lastStamp && key.stamp - *m_lastStamp > pauseMs)
        endRefusal();  // the keyboard was still: the person starts afresh
    m_lastStamp = key.stamp;
    const auto pressed = m_pressedAt.find(key.key);
    if (key.repeat && m_repeating != key.key && pressed != m_pressedAt.end() &&
        key.stamp - std::min(key.stamp, pressed->second) < shortestRepeatDelayMs) {
        // Marked a repeat sooner after a press of that key than a held key repeats: the same
        // key pressed anew as it was let go, in the same millisecond (a scanner's doubled
        // character, at any pace of its own), which the window system takes for a repeat.
        Key anew = key;
        anew.repeat = false;
        this->key(anew);
        return;
    }
    if (key.repeat) {
        // The press of the key held down is a person's too, wherever it fell: the last press of
        // that key, a repeat's delay before its first repeat.
        if (m_repeating != key.key) {
            m_repeating = key.key;
            // Not a key of a piece in a scanner's shape: a scanner lets its keys go at once.
            std::vector<bool> scanners(m_pending.size(), false);
            for (const Piece &piece : pieces())
                if (scannerMade(piece))
                    for (const size_t i : piece.keys)
                        scanners[i] = true;
            // The earliest such press within a repeat's longest delay.
            for (size_t i = 0; i < m_pending.size(); ++i) {
                Key &held = m_pending[i];
                if (held.key == key.key && !held.repeat && !held.enter && !scanners[i] &&
                    held.stamp + shortestRepeatDelayMs <= key.stamp && held.stamp + pauseMs >= key.stamp) {
                    held.repeat = true;
                    break;
                }
            }
        }
        m_lastRepeat = key.stamp;
        m_pending.push_back(key);
        settle(key.stamp, false);
        return;
    }
    if (m_repeating == key.key && !(m_lastRepeat && key.stamp - std::min(key.stamp, *m_lastRepeat) <= pauseMs / 10))
        m_repeating.reset();  // pressed anew, the key no longer repeating
    m_pressedAt[key.key] = key.stamp;
    if (!key.scannerKey()) {
        // No scanner types it: a person's, in order with the person's keys held before it,
        // wherever it falls (inside a scan too).
        m_pending.push_back(key);
        settle(key.stamp, false);
        return;
    }
    if (m_pending.empty() && m_persons.empty() && m_screen.takesScansAsTyping()) {
        m_persons.push_back(key);
        return;
    }
    const auto lastTyped = std::find_if(m_pending.rbegin(), m_pending.rend(), [](const Key &k) { return !k.repeat && k.scannerKey(); });
    if (lastTyped != m_pending.rend() && gap(*lastTyped, key) > pauseMs + lateMs)
        settle(key.stamp, true);
    m_pending.push_back(key);
    if (key.enter && m_closedEnd) {
        settle(key.stamp, false);
        if (m_closedEnd)  // right after a person's Enter, a piece no scanner closes so
            resolveClosed(false);
    }
    if (key.enter)
        settleClosed();
    else
        settle(key.stamp, false);
}

// A person's keys and Enter, waiting: a piece in a scanner's shape right after the Enter may
// have begun in them; a person's piece, or nothing within a scanner's gap, leaves them the
// person's.
void Router::resolveClosed(bool scanAfter)
{
    if (scanAfter)
        refuseFrom(0, *m_closedEnd, Why::Uncertain);
    else
        givePersons(0, *m_closedEnd);
    forgetUpTo(*m_closedEnd);
    m_closedEnd.reset();
}

void Router::givePersons(size_t begin, size_t end)
{
    for (size_t i = begin; i < end; ++i) {
        const Key &key = m_pending[i];
        if (m_spoiled && key.scannerKey())
            addToRefusal(key, Why::AfterRefusal);
        else
            m_persons.push_back(key);
    }
}

void Router::endRefusal()
{
    tellRefusing();
    m_spoiled = false;
}

void Router::tellRefusing()
{
    if (!m_refusing.empty())
        m_refusals.push_back({std::move(m_refusing), m_refusingWhy});
    m_refusing.clear();
}

void Router::keepScan(size_t begin)
{
    std::vector<Key> scan;
    for (size_t i = begin; i < m_pending.size(); ++i) {
        if (m_pending[i].repeat || !m_pending[i].scannerKey())
            givePersons(i, i + 1);
        else
            scan.push_back(m_pending[i]);
    }
    const Key *firstTyped = nullptr;
    for (size_t i = begin; i < m_pending.size() && !firstTyped; ++i)
        if (!m_pending[i].repeat && m_pending[i].scannerKey())
            firstTyped = &m_pending[i];
    if (m_spoiled && !m_refusing.empty() && firstTyped && firstTyped->stamp >= m_refusing.back().stamp &&
        firstTyped->stamp - m_refusing.back().stamp <= paceMs && m_refusing.back().id != m_scannersEnter) {
        // Right after what was refused: perhaps its rest, cut by a person's Enter. It is refused
        // too, as the code it is. (After a scanner's own Enter it is that scanner's next code,
        // kept as ever.)
        tellRefusing();
        m_refusals.push_back({std::move(scan), Why::Uncertain});
        forgetUpTo(m_pending.size());
        return;
    }
    for (const Key &key : scan)
        if (const auto tapped = std::find(m_beforeTap.begin(), m_beforeTap.end(), key.id); tapped != m_beforeTap.end())
            m_beforeTap.erase(tapped);
    m_scans.push_back(std::move(scan));
    forgetUpTo(m_pending.size());
}

void Router::refuseFrom(size_t begin, size_t end, Why why)
{
    for (size_t i = begin; i < end; ++i) {
        if (!m_pending[i].scannerKey())
            m_persons.push_back(m_pending[i]);
        else
            addToRefusal(m_pending[i], why);
    }
    m_spoiled = true;
}

void Router::addToRefusal(const Key &key, Why why)
{
    // An Enter closes what was refused: it is told as a code of its own, and the keys after it
    // as another, so that no two codes are told as one. A code is told for why its first keys
    // were refused: the keys that join it were typed into what they left unfinished.
    if (!m_refusing.empty() && m_refusing.back().enter)
        tellRefusing();
    if (m_refusing.empty())
        m_refusingWhy = why;
    m_refusing.push_back(key);
}

void Router::noteScannersEnter(const Piece &closing)
{
    // The Enter at the pace of the scanner's keys it closes (a person's key glued to their front
    // aside): that scanner's, which ends a code.
    const std::vector<Key> keys = keysOf(closing);
    std::vector<uint64_t> gaps = gapsOf(keys);
    if (!gaps.empty())
        gaps.erase(gaps.begin());
    if (keys.back().enter && scannerMade(closing) && inStep(gaps))
        m_scannersEnter = keys.back().id;
}

void Router::forgetUpTo(size_t end)
{
    m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(end));
}

void Router::decideBefore(size_t upTo)
{
    std::vector<Piece> all = pieces();
    while (!all.empty() && all.back().end() > upTo)
        all.pop_back();
    auto cut = std::find_if(all.begin(), all.end(), [&](const Piece &piece) { return scannerMade(piece); });
    if (m_screen.expectsNoCode())
        cut = all.end();  // a fast typist there
    if (cut == all.end()) {
        givePersons(0, upTo);
    } else {
        // A scanner's keys whose Enter never came, with the pieces that may be its first keys.
        const size_t at = size_t(cut - all.begin());
        const size_t from = all[at - std::min(at, pausesInACode)].begin();
        givePersons(0, from);
        refuseFrom(from, upTo, Why::Cut);
    }
    forgetUpTo(upTo);
}

// The piece just closed by its Enter, with what came before it. The catalogue answers the same
// whenever it is asked: while it cannot be asked, the chain waits, and so do the chains after it.
void Router::settleClosed()
{
    if (m_waiting.empty() && decideClosed())
        return;
    m_waiting.push_back(std::move(m_pending));
    m_pending.clear();
}

void Router::decideWaiting()
{
    while (!m_waiting.empty()) {
        std::vector<Key> later = std::move(m_pending);
        m_pending = std::move(m_waiting.front());
        m_waiting.pop_front();
        const bool decided = decideClosed();
        if (!decided) {
            m_waiting.push_front(std::move(m_pending));
            m_pending = std::move(later);
            return;
        }
        if (m_closedEnd && m_waiting.empty()) {
            // A person's keys and Enter: the keys after them tell, as if they had come now.
            later.insert(later.begin(), m_pending.begin(), m_pending.end());
            m_pending.clear();
        } else if (m_closedEnd) {
            givePersons(0, *m_closedEnd);  // a chain closed after them: no scan began in them
            forgetUpTo(*m_closedEnd);
            m_closedEnd.reset();
        }
        m_pending = std::move(later);
    }
}

bool Router::decideClosed()
{
    if (m_screen.takesScansAsTyping()) {
        givePersons(0, m_pending.size());
        forgetUpTo(m_pending.size());
        return true;
    }
    std::vector<Piece> all = pieces();
    if (m_screen.expectsNoCode()) {
        // A person's pieces before it are typing. The chain is the closing piece with the
        // scanner's pieces held before it and what came between them (its pauses): a scan, or
        // a person's burst at a scanner's pace. It is refused aloud whole, Enter and all, so the
        // field neither gets nor accepts a code. A person's keys closed by Enter are the
        // person's, but four characters or more may be a slow scanner's short code: refused so.
        const auto scanners = std::find_if(all.begin(), all.end(), [&](const Piece &piece) { return scannerMade(piece); });
        decideBefore(scanners == all.end() ? all.back().begin() : scanners->begin());
        all = pieces();
        const size_t end = m_pending.size();
        if (scannerMade(all.front()) || codeFrom(0).size() >= shortestScannedCode) {
            // A person's key glued to it at its pace cannot be told: the person's keys after it
            // are refused too until the keyboard is still, so the field is never accepted without
            // them. A held key's repeats are the person's typing.
            for (size_t i = 0; i < end; ++i)
                if (m_pending[i].repeat)
                    givePersons(i, i + 1);
            // A scan by its shape, one pace throughout: no capture form takes it here. Anything
            // else may hold a person's keys (a burst, or keys in a scanner's pause).
            bool aScan = true;
            std::vector<uint64_t> gaps;
            for (const Piece &piece : all) {
                const std::vector<uint64_t> own = gapsOf(keysOf(piece));
                aScan = aScan && scannerMade(piece) && inStep(own);
                gaps.insert(gaps.end(), own.begin(), own.end());
            }
            const Why why = aScan && inStep(gaps) ? Why::NoForm : Why::UncertainTyping;
            for (size_t i = 0; i < end; ++i)
                if (!m_pending[i].repeat)
                    refuseFrom(i, i + 1, why);
            noteScannersEnter(all.back());
            // No scan is kept here that could be its rest: told at once, up to its Enter.
            if (!m_refusing.empty() && m_refusing.back().enter)
                tellRefusing();
        } else {
            givePersons(0, end);
        }
        forgetUpTo(end);
        return true;
    }
    // Everything the catalogue is asked, asked first: a chain it cannot answer for waits whole.
    const auto scannersFirst = std::find_if(all.begin(), all.end(), [&](const Piece &piece) { return scannerMade(piece); });
    std::optional<size_t> article;
    if (scannersFirst == all.end() && codeFrom(all.back().begin()).size() >= shortestScannedCode) {
        // A slow scanner's code of the catalogue, typed in one piece.
        const std::optional<bool> known = m_screen.isArticle(codeFrom(all.back().begin()));
        if (!known)
            return false;
        if (*known)
            article = all.back().begin();
    }
    // Two starts that both read as articles (a person's stray key before a scanner's paused
    // first key, or a scanner's own first keys) cannot be told apart.
    bool twoArticles = false;
    if (scannersFirst != all.end()) {
        const size_t at = size_t(scannersFirst - all.begin());
        for (size_t j = at - std::min(at, pausesInACode); j <= at && !twoArticles; ++j)
            for (size_t k = 0; k < 2 && k < all[j].keys.size() && !twoArticles; ++k) {
                const size_t from = all[j].keys[k];
                if (m_pending[from].enter)
                    continue;
                // An article, or one without the piece's first key (that key glued to it): the
                // catalogue vouches for every key from there, whatever their gaps (a loaded
                // display stamps a scanner's keys bunched, with a stretched gap between).
                const std::optional<bool> known = m_screen.isArticle(codeFrom(from));
                if (!known)
                    return false;
                if (*known && article)
                    twoArticles = true;
                else if (*known)
                    article = from;
            }
    }
    const size_t last = all.size() - 1;
    if (scannersFirst == all.end() && article) {
        decideBefore(*article);
        keepScan(0);
        return true;
    }
    if (scannersFirst == all.end()) {
        // A person's keys, or a slow scanner's short code.
        decideBefore(all[last - std::min(last, pausesInACode)].begin());
        const size_t end = m_pending.size();
        const bool onePiece = pieces().size() == 1;
        if (codeFrom(0).empty()) {
            givePersons(0, end);  // an Enter alone is no scan's first key
            forgetUpTo(end);
            return true;
        }
        if (codeFrom(0).size() < shortestScannedCode ||
            (onePiece && m_persons.empty() && m_screen.form() == Form::Idle && m_screen.formHolds())) {
            // A person's keys and Enter (typed on the idle form, a scanner's short code makes the
            // same line). They wait a scanner's gap: a scan going on right after the Enter would
            // have had its first keys in them.
            m_closedEnd = end;
            return true;
        }
        refuseFrom(0, end, Why::Uncertain);
        forgetUpTo(end);
        return true;
    }
    const size_t scannerAt = size_t(scannersFirst - all.begin());
    const size_t chainBegin = all[scannerAt - std::min(scannerAt, pausesInACode)].begin();
    decideBefore(chainBegin);
    // The catalogue vouches for an article, from a piece's start or its second key, when no
    // other start reads as one.
    if (article && !twoArticles) {
        const size_t at = *article - chainBegin;
        givePersons(0, at);
        forgetUpTo(at);
        keepScan(0);
        return true;
    }
    all = pieces();
    bool uncertain = false;
    for (size_t j = 0; j + 1 < all.size(); ++j)
        uncertain = uncertain || !scannerMade(all[j]);  // a person's keys, or a scanner's after a pause
    for (const Piece &piece : all)
        uncertain = uncertain || piece.late;  // a key read late, or a person's key glued across a gap
    // One pace across its pieces: a scanner keeps it after a pause too.
    std::vector<uint64_t> gaps;
    for (const Piece &piece : all)
        if (scannerMade(piece)) {
            const std::vector<uint64_t> own = gapsOf(keysOf(piece));
            uncertain = uncertain || !inStep(own);
            gaps.insert(gaps.end(), own.begin(), own.end());
        }
    uncertain = uncertain || !inStep(gaps) || twoArticles;
    if (uncertain) {
        refuseFrom(0, m_pending.size(), Why::Uncertain);
        noteScannersEnter(all.back());
    } else {
        keepScan(0);
    }
    forgetUpTo(m_pending.size());
    return true;
}

void Router::settle(uint64_t now, bool final)
{
    if (!m_waiting.empty())
        return;  // the keys after a chain waiting for the catalogue are decided after it
    if (m_closedEnd) {
        const uint64_t enter = m_pending[*m_closedEnd - 1].stamp;
        std::optional<Piece> after;
        for (const Piece &piece : pieces())
            if (piece.begin() >= *m_closedEnd) {
                after = piece;
                break;
            }
        const uint64_t afterLast = after ? m_pending[after->keys.back()].stamp : enter;
        if (after && m_pending[after->keys.front()].stamp - enter <= paceMs) {
            if (scannerMade(*after))
                resolveClosed(true);
            else if (final || after->end() < m_pending.size() || (now >= afterLast && now - afterLast > paceMs))
                resolveClosed(false);
            else
                return;
        } else if (final || after || (now >= enter && now - enter > paceMs)) {
            resolveClosed(false);
        } else {
            return;
        }
    }
    // Nothing held waits longer than a scanner may pause and a piece may take to end.
    if (!m_pending.empty() && now >= m_pending.back().stamp && now - m_pending.back().stamp > paceMs + pauseMs + lateMs)
        final = true;
    if (final) {
        decideBefore(m_pending.size());
        return;
    }
    // Where a field expects no code, a person's piece is typing once whole: typing changes
    // nothing there until a person accepts it. A scanner's piece waits for its Enter, with the
    // keys after it, for as long as they come within a scanner's pause (a person's keys may
    // fall into the pause); a piece no Enter closes by then is a fast typist's (final, above).
    for (std::vector<Piece> all = pieces(); m_screen.expectsNoCode() && !all.empty() && all[0].begin() == 0;
         all = pieces()) {
        if (scannerMade(all[0]))
            break;
        const uint64_t lastStamp = m_pending[all[0].keys.back()].stamp;
        if (all.size() == 1 && !(now >= lastStamp && now - lastStamp > paceMs))
            break;
        givePersons(0, all[0].end());
        forgetUpTo(all[0].end());
    }
    for (;;) {
        std::vector<Piece> all = pieces();
        // A key that may yet prove read late is no piece of its own, and the one before it not
        // whole, until the next key or a scanner's gap tells.
        const bool joining = mayJoinThePieceBefore(all, now);
        if (joining)
            all.pop_back();
        if (all.empty()) {
            givePersons(0, m_pending.size());  // held keys alone
            forgetUpTo(m_pending.size());
            return;
        }
        if (all[0].begin() > 0) {
            givePersons(0, all[0].begin());
            forgetUpTo(all[0].begin());
            continue;
        }
        // A piece a person may have typed, followed by two more, whole: it can no longer be the
        // first keys of a code.
        if (all.size() <= pausesInACode || scannerMade(all[0]))
            return;
        bool later = true;
        for (size_t j = 1; j <= pausesInACode; ++j)
            later = later && !scannerMade(all[j]);
        const uint64_t lastOfThird = m_pending[all[pausesInACode].keys.back()].stamp;
        // A key read late may come up to two scanner's gaps after the one before it.
        const bool whole =
            all.size() > pausesInACode + 1 || (!joining && now >= lastOfThird && now - lastOfThird > 2 * paceMs);
        if (!later || !whole)
            return;
        givePersons(0, all[1].begin());
        forgetUpTo(all[1].begin());
    }
}

void Router::tapped()
{
    const auto mark = [&](const Key &key) {
        if (std::find(m_beforeTap.begin(), m_beforeTap.end(), key.id) == m_beforeTap.end())
            m_beforeTap.push_back(key.id);
    };
    std::for_each(m_pending.begin(), m_pending.end(), mark);
    std::for_each(m_persons.begin(), m_persons.end(), mark);
    for (const std::vector<Key> &chain : m_waiting)
        std::for_each(chain.begin(), chain.end(), mark);
}

void Router::dropScans()
{
    for (std::vector<Key> &scan : m_scans)
        m_refusals.push_back({std::move(scan), Why::NoForm});
    m_scans.clear();
}

std::optional<Action> Router::next(uint64_t now, bool personsKeys)
{
    m_now = std::max(m_now, now);
    decideWaiting();
    settle(now, false);
    if (m_spoiled && m_pending.empty() && m_waiting.empty() && m_lastStamp && now > *m_lastStamp + paceMs + pauseMs)
        endRefusal();  // the keyboard is still: what was refused is told whole
    if (!m_refusals.empty()) {
        Action action{Action::Refuse, std::move(m_refusals.front().keys), m_refusals.front().why};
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
        if (!personsKeys || !m_waiting.empty())
            return std::nullopt;
        Key key = m_persons.front();
        m_persons.pop_front();
        if (const auto tapped = std::find(m_beforeTap.begin(), m_beforeTap.end(), key.id); tapped != m_beforeTap.end()) {
            m_beforeTap.erase(tapped);
            if (key.scannerKey()) {
                // Typed before the tap: refused, with the others typed before it, as typed.
                std::vector<Key> typed{key};
                while (!m_persons.empty()) {
                    const auto next = std::find(m_beforeTap.begin(), m_beforeTap.end(), m_persons.front().id);
                    if (next == m_beforeTap.end() || !m_persons.front().scannerKey())
                        break;
                    m_beforeTap.erase(next);
                    typed.push_back(m_persons.front());
                    m_persons.pop_front();
                }
                return Action{Action::Refuse, typed, Why::BeforeTap};
            }
        }
        if (key.printable() && !m_screen.uses(key))
            return Action{Action::Refuse, {key}, Why::Unused};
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
    if (!m_waiting.empty())
        return m_now + paceMs;  // the catalogue asked again
    if (m_pending.empty())
        return m_spoiled && m_lastStamp ? std::optional<uint64_t>(*m_lastStamp + paceMs + pauseMs + 1) : std::nullopt;
    const uint64_t last = m_pending.back().stamp;
    if (m_now <= last + paceMs)
        return last + paceMs + 1;
    if (m_now <= last + 2 * paceMs)
        return last + 2 * paceMs + 1;  // a key read late would have come by then
    return last + paceMs + pauseMs + lateMs + 1;
}

}  // namespace KeyRouting
