#include "scanner/keys/KeyRouting.h"

#include <algorithm>

namespace KeyRouting {

namespace {

constexpr size_t none = size_t(-1);

uint64_t gap(const Key &before, const Key &after)
{
    return after.stamp >= before.stamp ? after.stamp - before.stamp : 0;
}

// Keys a loaded display stamped together as it read them after a stall.
bool bunched(const Key &before, const Key &after)
{
    return gap(before, after) <= 1;
}

bool isCharacter(const Key &key)
{
    return !key.repeat && key.printable();
}

bool isRunEnter(const Key &key)
{
    return !key.repeat && key.enter;
}

}  // namespace

bool isCheckedBarcode(const std::u32string &code)
{
    const size_t n = code.size();
    if (n != 8 && n != 12 && n != 13 && n != 14)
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

std::vector<size_t> Router::runCharacters() const
{
    std::vector<size_t> run;
    for (size_t i = 0; i < m_held.size() && !isRunEnter(m_held[i]); ++i)
        if (isCharacter(m_held[i]))
            run.push_back(i);
    return run;
}

std::optional<bool> Router::inStep(const std::vector<size_t> &run, size_t i) const
{
    const Key &before = m_held[run[i - 1]];
    const Key &key = m_held[run[i]];
    const uint64_t g = gap(before, key);
    if (g <= scanGapMs)
        return true;
    // The display read the first key early: a lone key waits that long for its second.
    if (i == 1)
        return g <= holdMs;
    if (g > scanGapMs + stallMs)
        return false;
    // A stall: the keys typed during it come bunched. The key after tells (the run's Enter
    // counts: a stall may hold the last character alone).
    const Key *after = nullptr;
    if (i + 1 < run.size())
        after = &m_held[run[i + 1]];
    else
        for (size_t j = run[i] + 1; j < m_held.size() && !after; ++j)
            if (isRunEnter(m_held[j]) || isCharacter(m_held[j]))
                after = &m_held[j];
    if (after)
        return bunched(key, *after);
    return std::nullopt;
}

void Router::giveToPerson(size_t end)
{
    for (size_t i = 0; i < end; ++i)
        m_persons.push_back({m_held[i], false});
    m_held.erase(m_held.begin(), m_held.begin() + std::ptrdiff_t(end));
}

void Router::refuse(size_t end, Why why)
{
    std::vector<Key> refused;
    for (size_t i = 0; i < end; ++i) {
        if (isCharacter(m_held[i]) || isRunEnter(m_held[i]))
            refused.push_back(m_held[i]);
        else
            m_persons.push_back({m_held[i], false});  // a person's key held beside the run
    }
    m_held.erase(m_held.begin(), m_held.begin() + std::ptrdiff_t(end));
    if (!refused.empty())
        m_refusals.push_back({std::move(refused), why});
}

std::u32string Router::codeOf(const std::vector<size_t> &run, size_t from) const
{
    std::u32string code;
    for (size_t i = from; i < run.size(); ++i)
        code += m_held[run[i]].character;
    return code;
}

bool Router::vouched(const std::u32string &code, Vouch part, bool &wait) const
{
    // A check digit vouches for a part of a run only as a shop's barcodes are printed (EAN-13,
    // and EAN-8 after a join): one shop code in ten ends in a valid barcode by chance, and a run
    // in step is far likelier a code of 9 characters than a person's key glued to an EAN-8.
    const size_t n = code.size();
    const bool checked = isCheckedBarcode(code);
    if (checked && (part == Vouch::Whole || n == 13 || (part == Vouch::AfterJoin && n == 8)))
        return true;
    const std::optional<bool> known = m_screen.isArticle(code);
    if (!known)
        wait = true;
    return known.value_or(false);
}

bool Router::takeScan(const std::vector<size_t> &run, size_t enter)
{
    // Where the run was joined over the display's allowances, the catalogue or a check digit
    // may show that the keys before the join were a person's.
    // A person's key typed right before the run, within its pace, may lead it too.
    size_t from = 0;
    std::vector<size_t> joins{1};
    for (size_t i = 2; i < run.size(); ++i)
        if (gap(m_held[run[i - 1]], m_held[run[i]]) > scanGapMs)
            joins.push_back(i);
    bool wait = false;
    const bool whole = vouched(codeOf(run, 0), Vouch::Whole, wait);
    for (size_t k = 0; k < joins.size() && !whole && !wait && from == 0; ++k) {
        const bool joined = gap(m_held[run[joins[k] - 1]], m_held[run[joins[k]]]) > scanGapMs;
        if (run.size() - joins[k] >= scanKeys && vouched(codeOf(run, joins[k]), joined ? Vouch::AfterJoin : Vouch::AfterKey, wait))
            from = joins[k];
    }
    if (wait)
        return false;
    if (from > 0) {
        giveToPerson(run[from]);
        const size_t shift = run[from];
        std::vector<size_t> rest(run.begin() + std::ptrdiff_t(from), run.end());
        for (size_t &at : rest)
            at -= shift;
        return takeScan(rest, enter - shift);
    }
    std::vector<Key> scan;
    for (size_t i = 0; i <= enter; ++i) {
        if (isCharacter(m_held[i]) || i == enter)
            scan.push_back(m_held[i]);
        else
            m_persons.push_back({m_held[i], false});  // a repeat or a key no scanner types, a person's
    }
    m_held.erase(m_held.begin(), m_held.begin() + std::ptrdiff_t(enter + 1));
    m_scans.push_back(std::move(scan));
    return true;
}

void Router::settle(uint64_t now)
{
    for (;;) {
        if (m_held.empty())
            return;
        const std::vector<size_t> run = runCharacters();
        size_t enter = none;
        for (size_t i = 0; i < m_held.size() && enter == none; ++i)
            if (isRunEnter(m_held[i]))
                enter = i;
        if (run.empty()) {
            // Keys no scanner types, repeats, and perhaps an Enter: a person's.
            giveToPerson(enter == none ? m_held.size() : enter + 1);
            continue;
        }
        if (run.front() > 0) {
            giveToPerson(run.front());  // a person's keys held before the run began
            continue;
        }
        size_t ends = run.size();  // the first character out of step
        bool undecided = false;
        for (size_t i = 1; i < run.size() && ends == run.size() && !undecided; ++i) {
            const std::optional<bool> step = inStep(run, i);
            if (!step)
                undecided = true;
            else if (!*step)
                ends = i;
        }
        if (undecided && now > m_held[run.back()].stamp + 1)
            ends = run.size() - 1;  // no key came bunched after the long gap: no stall
        if (ends < run.size()) {
            // The run ended before that key: a scan's keys without their Enter, or a person's.
            if (ends >= scanKeys && !m_screen.expectsNoCode())
                refuse(run[ends], Why::Cut);
            else
                giveToPerson(run[ends]);
            continue;
        }
        if (undecided)
            return;
        const Key &last = m_held[run.back()];
        if (enter != none) {
            if (run.size() >= scanKeys && gap(last, m_held[enter]) <= scanGapMs + stallMs) {
                m_waitingForCatalogue = !takeScan(run, enter);
                if (m_waitingForCatalogue)
                    return;
            } else if (run.size() >= scanKeys) {
                refuse(run.back() + 1, Why::Cut);  // its Enter came too late to be its own
            } else {
                giveToPerson(enter + 1);  // a fragment closed by Enter: a person's keys
            }
            continue;
        }
        const uint64_t waited = now > last.stamp ? now - last.stamp : 0;
        if (run.size() == 1 && waited > holdMs)
            giveToPerson(m_held.size());
        else if (run.size() > 1 && run.size() < scanKeys && waited > scanGapMs + stallMs)
            giveToPerson(m_held.size());
        else if (run.size() >= scanKeys && waited > scanGapMs + stallMs && m_screen.expectsNoCode())
            giveToPerson(m_held.size());  // a fast typist's, where typing changes nothing until accepted
        else if (run.size() >= scanKeys && waited > scanGapMs + stallMs)
            refuse(m_held.size(), Why::Cut);
        else
            return;
    }
}

void Router::key(const Key &given)
{
    Key key = given;
    m_now = key.stamp;  // the keys' clock: the newest key's stamp
    if (key.repeat) {
        if (isHeldRepeat(key)) {
            m_repeating = key.key;
            m_lastRepeat = key.stamp;
        } else {
            key.repeat = false;  // pressed anew as it was let go (a scanner's doubled character)
        }
    }
    if (!key.repeat)
        m_pressedAt[key.key] = key.stamp;
    m_lastKey = key.key;
    const Form form = m_screen.form();
    const bool typing = m_screen.takesScansAsTyping();
    // A box that answers Enter while a form is on its way (a message of the document's load)
    // takes a person's Enter: there the sign tells a scan.
    const bool takesCodes = typing || (form == Form::Expected && !m_screen.answersEnter()) ||
                            ((form == Form::Idle || form == Form::Code) && m_screen.formHolds());
    if (!key.repeat)
        refuseHeldRepeats();
    if (takesCodes && !m_waitingForCatalogue) {
        // Read as the form reads every key: what was held goes first, in order.
        giveToPerson(m_held.size());
        if (key.repeat && !typing && form != Form::Expected) {
            m_heldRepeats.push_back(key);  // would run into the code typed next
            return;
        }
        m_persons.push_back({key, form == Form::Expected && !typing && key.runKey()});
        return;
    }
    m_held.push_back(key);
    settle(key.stamp);
}

bool Router::isHeldRepeat(const Key &key) const
{
    // A held key's first repeat follows its press with no key between, a repeat's delay later;
    // the next ones follow every 30-50 ms, whatever another keyboard types between.
    if (!key.repeat)
        return false;
    const auto pressed = m_pressedAt.find(key.key);
    const bool first = m_lastKey == key.key && pressed != m_pressedAt.end() && key.stamp >= pressed->second + shortestRepeatDelayMs;
    const bool next = m_repeating == key.key && key.stamp >= m_lastRepeat && key.stamp <= m_lastRepeat + 100;
    return first || next;
}

void Router::passed(const Key &key)
{
    m_now = key.stamp;
    if (!key.repeat)
        m_pressedAt[key.key] = key.stamp;
    m_lastKey = key.key;
}

void Router::refuseHeldRepeats()
{
    if (!m_heldRepeats.empty())
        m_refusals.push_back({std::move(m_heldRepeats), Why::Held});
    m_heldRepeats.clear();
}

void Router::dropScans()
{
    for (std::vector<Key> &scan : m_scans)
        m_refusals.push_back({std::move(scan), Why::NoForm});
    m_scans.clear();
    // Keys typed for a form that did not come: each code up to its Enter.
    std::vector<Key> code;
    std::deque<Typed> kept;
    for (Typed &typed : m_persons) {
        if (!typed.forForm) {
            kept.push_back(typed);
            continue;
        }
        code.push_back(typed.key);
        if (typed.key.enter) {
            m_refusals.push_back({std::move(code), Why::NoForm});
            code.clear();
        }
    }
    if (!code.empty())
        m_refusals.push_back({std::move(code), Why::NoForm});
    m_persons = std::move(kept);
}

int Router::keptScans() const
{
    return int(m_scans.size()) + (runCharacters().size() >= scanKeys ? 1 : 0);
}

std::optional<Action> Router::next(uint64_t now, bool personsKeys)
{
    m_now = std::max(m_now, now);
    m_waitingForCatalogue = false;  // asked again
    settle(m_now);
    // A held key repeats every 30-50 ms: a pause longer than a stall ends its repeats.
    if (!m_heldRepeats.empty() && m_now > m_heldRepeats.back().stamp + scanGapMs + stallMs)
        refuseHeldRepeats();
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
    if (!m_persons.empty() && m_persons.front().forForm) {
        if (form == Form::None) {
            dropScans();
            return next(now, personsKeys);
        }
        if (!((form == Form::Idle || form == Form::Code) && formHolds)) {
            // A person's key typed meanwhile on a box of its own (Esc on a download's wait)
            // goes to that box; the keys for the form keep waiting for it.
            const auto own = std::find_if(m_persons.begin(), m_persons.end(), [](const Typed &t) { return !t.forForm; });
            if (own == m_persons.end() || !personsKeys)
                return std::nullopt;
            const Key key = own->key;
            m_persons.erase(own);
            if (key.printable() && !m_screen.uses(key))
                return Action{Action::Refuse, {key}, Why::Unused};
            return Action{Action::Type, {key}};
        }
        // Typed into the form as they were typed, each code with its Enter at once, as a scan
        // kept for it is.
        Action action{Action::Line, {}};
        action.toForm = true;
        while (!m_persons.empty() && m_persons.front().forForm) {
            action.keys.push_back(m_persons.front().key);
            m_persons.pop_front();
            if (action.keys.back().enter)
                break;
        }
        return action;
    }
    if (!m_persons.empty()) {
        if (!personsKeys)
            return std::nullopt;
        const Key key = m_persons.front().key;
        m_persons.pop_front();
        if (key.printable() && !m_screen.uses(key))
            return Action{Action::Refuse, {key}, Why::Unused};
        return Action{Action::Type, {key}};
    }
    if (!m_scans.empty() && form == Form::None) {
        Action action{Action::Refuse, std::move(m_scans.front()), Why::NoForm};
        m_scans.pop_front();
        return action;
    }
    return std::nullopt;
}

std::optional<uint64_t> Router::wakeAt() const
{
    if (m_waitingForCatalogue)
        return m_now + 10;  // the catalogue asked again
    if (!m_heldRepeats.empty())
        return m_heldRepeats.back().stamp + scanGapMs + stallMs + 1;
    const std::vector<size_t> run = runCharacters();
    if (run.empty())
        return std::nullopt;
    const uint64_t last = m_held[run.back()].stamp;
    if (m_now <= last + 1)
        return last + 2;  // a key bunched after a long gap would have come by then
    return last + (run.size() == 1 ? holdMs : scanGapMs + stallMs) + 1;
}

}  // namespace KeyRouting
