// The keyboard's routing on a virtual clock: scanners and a person typing at once over every
// kind of window, the windows opening and closing between the keys, and every stream checked
// for what the program promises: every scan whole, exactly once as a line or refused by name;
// every person's key, in order, in the window that held the keyboard.
#include "scanner/KeyRouting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace KeyRouting;

namespace {

constexpr int keyEnter = 0x01000004;
constexpr int keyEscape = 0x01000000;
constexpr int keyBackspace = 0x01000003;
constexpr int keyDown = 0x01000015;

// The keys' world as the shop has it, told apart from the router's own constants so that a
// router that misjudges it fails: a scanner types 1-60 ms a key and may pause up to a second
// inside a code; a person types 40-600 ms a key and rolls over one pair at a time (15-40 ms).
constexpr uint64_t scannerSlowestGapMs = 60;
constexpr uint64_t scannerLongestPauseMs = 1000;

// Keys within a scanner's gap of each other that no person types so: five or more, two
// roll-overs, or a gap under the fastest roll-over.
bool noPersonTypesSo(const std::vector<Key> &run)
{
    if (run.size() >= 5)
        return true;
    int rolls = 0;
    for (size_t i = 1; i < run.size(); ++i) {
        const uint64_t gap = run[i].stamp - run[i - 1].stamp;
        if (gap < 15)
            return true;
        rolls += gap < 40 ? 1 : 0;
    }
    return rolls >= 2;
}

std::u32string u32(const std::string &text)
{
    return std::u32string(text.begin(), text.end());
}

std::string narrow(const std::u32string &text)
{
    return std::string(text.begin(), text.end());
}

// Where the keyboard is.
enum class Place { Capture, Question, Wait, List, Settings, Search, Main };

const char *placeName(Place place)
{
    switch (place) {
    case Place::Capture: return "capture form";
    case Place::Question: return "question";
    case Place::Wait: return "wait box";
    case Place::List: return "list";
    case Place::Settings: return "settings field";
    case Place::Search: return "article search";
    case Place::Main: return "main window";
    }
    return "?";
}

enum class Input { Idle, Code, Quantity, Price };

// The screen of the program as far as keys can tell, and what the keys did to it.
struct World : Screen
{
    Place place = Place::Capture;
    bool formOpen = true;
    bool formExpected = false;
    Input input = Input::Idle;
    std::string buffer;
    bool quantityOpened = false;  // "Cant." or the price was open for the person's digits
    std::set<std::string> catalogue;

    // What came out.
    std::vector<std::vector<Key>> lines;        // scans typed as lines
    std::vector<std::string> typedLines;        // codes a person typed on the form and confirmed
    std::vector<std::vector<uint64_t>> typedLineKeys;  // the keys each of them was typed with
    std::vector<uint64_t> bufferKeys;
    std::vector<std::string> quantities;        // quantities and prices a person confirmed
    std::vector<char32_t> answered;             // keys that answered a question
    std::string field;                          // the settings' or the search's field
    std::vector<std::vector<Key>> refused;      // codes refused aloud
    std::vector<std::pair<Key, Place>> typed;   // a person's keys, with the window they reached

    Form form() const override
    {
        if (!formOpen)
            return formExpected ? Form::Expected : Form::None;
        if (place != Place::Capture)
            return Form::Busy;
        switch (input) {
        case Input::Idle: return Form::Idle;
        case Input::Code: return Form::Code;
        case Input::Quantity: return Form::Quantity;
        case Input::Price: return Form::Price;
        }
        return Form::Busy;
    }
    bool formHolds() const override { return formOpen && place == Place::Capture; }
    bool takesScansAsTyping() const override { return place == Place::Search; }
    bool expectsNoCode() const override { return place == Place::Settings; }
    bool uses(const Key &key) const override
    {
        switch (place) {
        case Place::Capture:
        case Place::Settings:
        case Place::Search: return true;
        case Place::Question:
            return key.enter || key.key == keyEscape || key.character == U'n' || key.character == U's';
        case Place::Wait: return false;
        case Place::List:
        case Place::Main: return !key.printable();
        }
        return false;
    }
    bool answers(const Key &key) const override { return place == Place::Question && uses(key); }
    bool isArticle(const std::u32string &code) const override
    {
        return catalogue.count(narrow(code)) > 0;
    }

    void leaveQuestion() { place = formOpen ? Place::Capture : Place::Main; }

    void type(const Key &key)
    {
        typed.emplace_back(key, place);
        switch (place) {
        case Place::Capture:
            if (key.key == keyBackspace) {
                if (input == Input::Idle)
                    place = Place::Question;  // "¿Desea eliminar esta entrada?"
                else if (!buffer.empty())
                    buffer.pop_back();
                return;
            }
            if (key.enter) {
                if (input == Input::Code) {
                    typedLines.push_back(buffer);
                    typedLineKeys.push_back(bufferKeys);
                }
                else if (input != Input::Idle)
                    quantities.push_back(buffer);
                input = Input::Idle;
                buffer.clear();
                bufferKeys.clear();
                return;
            }
            if (key.printable()) {
                if (input == Input::Idle)
                    input = Input::Code;
                buffer += char(key.character);
                bufferKeys.push_back(key.id);
            }
            return;
        case Place::Question:
            if (uses(key)) {
                answered.push_back(key.enter ? U'\r' : key.key == keyEscape ? U'\x1b' : key.character);
                leaveQuestion();
            }
            return;
        case Place::Settings:
            if (key.printable())
                field += char(key.character);
            else if (key.enter || key.key == keyEscape)
                place = Place::Main;
            return;
        case Place::Search:
            field += key.enter ? '|' : char(key.character);
            return;
        case Place::List:
            if (key.key == keyEscape)
                place = Place::Main;
            return;
        case Place::Wait:
        case Place::Main: return;
        }
    }
    // A scan typed into the form: a line when nothing was being typed there; otherwise its keys
    // would run into the code, quantity or price being typed.
    void line(const std::vector<Key> &keys)
    {
        if (place == Place::Capture && formOpen && input == Input::Idle) {
            lines.push_back(keys);
            return;
        }
        scanIntoInput = true;
        for (const Key &key : keys)
            type(key);
    }
    bool scanIntoInput = false;
};

// Who typed a key, and which scan or which of the person's keys it is.
struct Typed
{
    Key key;
    int scan = -1;  // the scan it belongs to; -1: the person's
};

struct Scan
{
    std::string code;
    uint64_t first = 0, enter = 0;
    bool paused = false;
    bool decidable = false;    // an article or an EAN/UPC with its check digit
};

// A stream: a starting screen, the keys of a scanner and of a person, and the changes of the
// screen that come with time (a wait that ends, a form that arrives, a quantity opened).
struct Stream
{
    Place start = Place::Capture;
    bool formOpen = true;
    bool formExpected = false;
    Input input = Input::Idle;
    std::vector<Typed> keys;  // in the order of their stamps
    std::vector<Scan> scans;
    std::vector<uint64_t> person;  // stamps of the person's keys
    std::optional<uint64_t> waitEnds;     // the wait box closes (the form shows, or was there)
    std::optional<uint64_t> quantityOpens;  // a tap on "Cant." on the idle form
    std::string personsPlan;
    std::string quantityTyped;  // the digits the person typed into an open quantity
};

class Generator
{
public:
    explicit Generator(uint64_t seed) : m_random(seed) {}

    std::set<std::string> catalogue{"8410000000016", "8410000000023", "8410000000030", "8410000000047",
                                    "8410000000054", "1234",          "77",            "98765",
                                    "8430003",       "8410001"};

    Stream make()
    {
        Stream s;
        m_id = 1;
        const int kind = pick(0, 9);
        static const Place starts[] = {Place::Capture,  Place::Capture, Place::Capture, Place::Question, Place::Wait,
                                       Place::Wait,     Place::List,    Place::Settings, Place::Search,  Place::Main};
        s.start = starts[kind];
        s.formOpen = !(s.start == Place::List || s.start == Place::Settings || s.start == Place::Main);
        if (s.start == Place::Wait && chance(0.5)) {
            s.formOpen = false;
            s.formExpected = true;  // a new document on its way
        }
        if (kind == 1)
            s.input = Input::Quantity;
        if (kind == 2)
            s.input = chance(0.5) ? Input::Price : Input::Idle;

        // The person.
        uint64_t t = uint64_t(pick(0, 400));
        std::vector<Typed> persons;
        const auto personKey = [&](int key, char32_t character, bool enter = false) {
            Typed typed;
            typed.key = Key{key, character, enter, t, 0};
            persons.push_back(typed);
            t += personGap(persons.size() >= 2 && persons[persons.size() - 1].key.stamp -
                                                          persons[persons.size() - 2].key.stamp < 40);
        };
        const auto digit = [&] { return char32_t(U'0' + pick(0, 9)); };
        switch (s.start) {
        case Place::Capture:
            if (s.input == Input::Quantity || s.input == Input::Price) {
                for (int i = pick(1, 3); i > 0; --i) {
                    const char32_t d = digit();
                    s.quantityTyped += char(d);
                    personKey(int(d), d);
                }
                personKey(keyEnter, 0, true);
                s.personsPlan = "types a quantity";
            } else if (chance(0.3)) {
                personKey(keyBackspace, 0);
                if (chance(0.6))
                    personKey(int(U'5'), U'5');  // a stray key on the question
                answerAndMaybeCode(personKey, digit);
                s.personsPlan = "deletes, answers";
            } else if (chance(0.5)) {
                for (int i = pick(2, 6); i > 0; --i) {
                    const char32_t d = digit();
                    personKey(int(d), d);
                }
                personKey(keyEnter, 0, true);
                s.personsPlan = "types a code by hand";
            } else {
                if (chance(0.7))
                    personKey(int(U'7'), U'7');
                s.personsPlan = "a stray key";
                if (chance(0.5)) {
                    s.quantityOpens = t + uint64_t(pick(50, 500));
                    t = *s.quantityOpens + uint64_t(pick(100, 600));
                    for (int i = pick(1, 2); i > 0; --i) {
                        const char32_t d = digit();
                        s.quantityTyped += char(d);
                        personKey(int(d), d);
                    }
                    personKey(keyEnter, 0, true);
                    s.personsPlan += ", taps Cant. and types a quantity";
                }
            }
            break;
        case Place::Question:
            if (chance(0.6))
                personKey(int(U'5'), U'5');
            answerAndMaybeCode(personKey, digit);
            s.personsPlan = "answers a question";
            break;
        case Place::Wait:
        case Place::List:
        case Place::Main:
            for (int i = pick(0, 2); i > 0; --i) {
                const char32_t d = digit();
                personKey(int(d), d);
            }
            if (s.start == Place::List && chance(0.5))
                personKey(keyDown, 0);
            s.personsPlan = "stray keys";
            break;
        case Place::Settings:
        case Place::Search: {
            static const std::string address = "servidor.tienda.test";
            const int length = pick(3, int(address.size()));
            for (int i = 0; i < length; ++i)
                personKey(int(address[size_t(i)]), char32_t(address[size_t(i)]));
            s.personsPlan = "types a text";
            if (s.start == Place::Settings && chance(0.5)) {
                personKey(keyEnter, 0, true);  // "Aceptar"
                s.personsPlan += " and accepts it";
            }
            break;
        }
        }
        if (s.start == Place::Wait)
            s.waitEnds = uint64_t(pick(100, 2500));

        // The scanner: up to three scans, each at a steady pace of its own.
        std::vector<Typed> scanner;
        const int scans = pick(s.start == Place::Settings || s.start == Place::Search ? 0 : 1, 3);
        uint64_t at = uint64_t(pick(0, 1500));
        if (!persons.empty() && chance(0.4)) {
            // Right beside one of the person's keys, before or after it.
            const Typed &near = persons[size_t(pick(0, int(persons.size()) - 1))];
            at = chance(0.5) ? near.key.stamp + uint64_t(pick(1, 120)) : uint64_t(std::max<int64_t>(0, int64_t(near.key.stamp) - pick(1, 120)));
        }
        for (int n = 0; n < scans; ++n) {
            Scan scan;
            scan.code = code(scan.decidable);
            const int pace = pick(1, 60);
            const int jitter = std::max(1, pace / 5);
            const bool pause = chance(0.25);
            const int pauseAfter = pause ? (chance(0.4) ? pick(1, 2) : pick(1, int(scan.code.size()))) : -1;
            scan.paused = pause;
            scan.first = at;
            for (size_t i = 0; i <= scan.code.size(); ++i) {
                if (i > 0) {
                    if (int(i) == pauseAfter)
                        at += uint64_t(pick(int(scannerSlowestGapMs) + 1, int(scannerLongestPauseMs)));
                    else
                        at += uint64_t(std::clamp(pace + pick(-jitter, jitter), 1, int(scannerSlowestGapMs)));
                }
                Typed typed;
                typed.scan = n;
                typed.key = i == scan.code.size() ? Key{keyEnter, 0, true, at, 0}
                                                  : Key{int(scan.code[i]), char32_t(scan.code[i]), false, at, 0};
                scanner.push_back(typed);
            }
            scan.enter = at;
            s.scans.push_back(scan);
            at += uint64_t(pick(80, 900));
        }

        s.keys = persons;
        s.keys.insert(s.keys.end(), scanner.begin(), scanner.end());
        std::stable_sort(s.keys.begin(), s.keys.end(),
                         [](const Typed &a, const Typed &b) { return a.key.stamp < b.key.stamp; });
        for (Typed &typed : s.keys)
            typed.key.id = m_id++;
        for (const Typed &typed : s.keys)
            if (typed.scan < 0)
                s.person.push_back(typed.key.stamp);
        return s;
    }

private:
    template <class PersonKey, class Digit>
    void answerAndMaybeCode(PersonKey &personKey, Digit &digit)
    {
        const int answer = pick(0, 3);
        if (answer == 0)
            personKey(int(U'n'), U'n');
        else if (answer == 1)
            personKey(int(U's'), U's');
        else if (answer == 2)
            personKey(keyEscape, 0);
        else
            personKey(keyEnter, 0, true);
        if (chance(0.4)) {
            for (int i = pick(2, 5); i > 0; --i) {
                const char32_t d = digit();
                personKey(int(d), d);
            }
            personKey(keyEnter, 0, true);
        }
    }

    std::string code(bool &decidable)
    {
        const int kind = pick(0, 3);
        if (kind <= 1) {
            decidable = true;
            auto it = catalogue.begin();
            std::advance(it, pick(0, int(catalogue.size()) - 1));
            return *it;
        }
        std::string digits;
        if (kind == 2) {
            // An EAN-13, EAN-8 or UPC-A of no article, with its check digit.
            const int length = std::vector<int>{8, 12, 13}[size_t(pick(0, 2))];
            for (int i = 1; i < length; ++i)
                digits += char('0' + pick(0, 9));
            for (char check = '0'; check <= '9'; ++check)
                if (isCheckedBarcode(u32(digits + check))) {
                    decidable = true;
                    return digits + check;
                }
        }
        // A code of the shop's own, no article of this catalogue and no checked barcode.
        for (;;) {
            digits.clear();
            for (int i = pick(4, 14); i > 0; --i)
                digits += char('0' + pick(0, 9));
            if (!isCheckedBarcode(u32(digits)) && !catalogue.count(digits)) {
                decidable = false;
                return digits;
            }
        }
    }

    uint64_t personGap(bool afterRollOver)
    {
        if (!afterRollOver && chance(0.15))
            return uint64_t(pick(15, 40));
        return uint64_t(pick(40, 600));
    }
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }

    std::mt19937_64 m_random;
    uint64_t m_id = 1;
};

// Runs a stream through the router, the screen changing as its keys and its clock say.
World run(const Stream &s, const std::set<std::string> &catalogue)
{
    World world;
    world.catalogue = catalogue;
    world.place = s.start;
    world.formOpen = s.formOpen;
    world.formExpected = s.formExpected;
    world.input = s.input;
    world.quantityOpened = s.input == Input::Quantity || s.input == Input::Price;
    Router router(world);
    constexpr uint64_t never = UINT64_MAX;
    uint64_t waitEnds = s.waitEnds.value_or(never);
    uint64_t quantityOpens = s.quantityOpens.value_or(never);
    const auto drain = [&](uint64_t now) {
        for (int guard = 0; guard < 1000; ++guard) {
            const std::optional<Action> action = router.next(now);
            if (!action)
                return;
            switch (action->kind) {
            case Action::Type: world.type(action->keys.front()); break;
            case Action::Line: world.line(action->keys); break;
            case Action::Refuse: world.refused.push_back(action->keys); break;
            }
        }
        ADD_FAILURE() << "the router never stops answering";
    };
    size_t next = 0;
    uint64_t now = 0;
    for (int guard = 0; guard < 100000; ++guard) {
        uint64_t due = UINT64_MAX;
        if (next < s.keys.size())
            due = s.keys[next].key.stamp;
        due = std::min({due, waitEnds, quantityOpens});
        if (const std::optional<uint64_t> wake = router.wakeAt())
            due = std::min(due, std::max(*wake, now));
        if (due == UINT64_MAX)
            break;
        now = std::max(now, due);
        if (waitEnds <= now) {
            waitEnds = never;
            if (world.place == Place::Wait) {
                world.formOpen = true;
                world.formExpected = false;
                world.place = Place::Capture;
            }
        }
        if (quantityOpens <= now) {
            quantityOpens = never;
            if (world.place == Place::Capture && world.input == Input::Idle) {
                world.input = Input::Quantity;
                world.quantityOpened = true;
            }
        }
        if (next < s.keys.size() && s.keys[next].key.stamp <= now)
            router.key(s.keys[next++].key);
        drain(now);
    }
    // The end of the stream: the form goes (or never came); the scans kept for it are refused.
    world.formExpected = false;
    world.formOpen = false;
    if (world.place == Place::Capture || world.place == Place::Wait)
        world.place = Place::Main;
    drain(now + 10 * (scannerLongestPauseMs + scannerSlowestGapMs));
    drain(now + 20 * (scannerLongestPauseMs + scannerSlowestGapMs));
    return world;
}

// How well a text reads as a code: 2 an article, 1 a barcode with its check digit, 0 neither.
int score(const std::string &code, const std::set<std::string> &catalogue)
{
    if (code.empty())
        return 0;
    if (catalogue.count(code))
        return 2;
    return isCheckedBarcode(u32(code)) ? 1 : 0;
}

// Why a stream lies where a person and a scanner cannot be told apart; empty when it does not.
std::string ambiguity(const Stream &s, const std::set<std::string> &catalogue)
{
    for (size_t n = 0; n < s.scans.size(); ++n) {
        const Scan &scan = s.scans[n];
        const int codeScore = score(scan.code, catalogue);
        // Its keys in the pieces they make (keys within scannerSlowestGapMs of each other).
        std::vector<std::vector<Key>> pieces;
        for (const Typed &typed : s.keys) {
            if (typed.scan != int(n))
                continue;
            if (pieces.empty() || typed.key.stamp - pieces.back().back().stamp > scannerSlowestGapMs)
                pieces.emplace_back();
            pieces.back().push_back(typed.key);
        }
        if (std::none_of(pieces.begin(), pieces.end(), [](const std::vector<Key> &piece) { return noPersonTypesSo(piece); }))
            return "a scan typed as slowly as a person types: a short code at 40-60 ms a key";
        for (size_t i = 0; i < s.keys.size(); ++i) {
            const Typed &typed = s.keys[i];
            if (typed.scan >= 0)
                continue;
            const uint64_t stamp = typed.key.stamp;
            if (stamp >= scan.first && stamp <= scan.enter)
                return "a person's key typed while a scanner types a code";
            if (stamp > scan.enter && stamp - scan.enter <= scannerSlowestGapMs)
                return "a person's key right after a scan's Enter, at the scanner's pace";
            if (stamp >= scan.first || scan.first - stamp > scannerLongestPauseMs + scannerSlowestGapMs)
                continue;
            if (codeScore == 0)
                return "a person's key before a scan of a code that is no code";
            const std::string withKey = std::string(1, char(typed.key.character)) + scan.code;
            if (typed.key.printable() && score(withKey, catalogue) >= codeScore)
                return "a person's key before a scan reads with it as a code as well";
            if (scan.first - stamp <= scannerSlowestGapMs) {
                // Glued to the scan: only the catalogue tells them apart.
                if (typed.key.printable() && !(codeScore == 2 && score(withKey, catalogue) < 2))
                    return "a person's key glued to a scan of no article";
                for (size_t j = 0; j < i; ++j)
                    if (s.keys[j].scan < 0 && stamp - s.keys[j].key.stamp <= scannerSlowestGapMs)
                        return "two of a person's keys glued to a scan";
            }
        }
        if (codeScore < 2 && score(scan.code.substr(1), catalogue) == 2)
            return "a code that is no article, whose tail without its first key is one";
        const bool pausedEarly = pieces.size() > 1 && !noPersonTypesSo(pieces.front());
        if (pausedEarly && (codeScore == 0 || score(scan.code.substr(pieces.front().size()), catalogue) >= codeScore ||
                                 score(scan.code.substr(1), catalogue) >= codeScore))
            return "a scanner pausing after its first keys, the code reading as well without them";
        if (s.start == Place::Settings && scan.paused)
            return "a scanner pausing in a field that expects no code";
    }
    // A person's key may be held, to be read with a scan that follows it, past a tap.
    if (s.quantityOpens)
        for (uint64_t stamp : s.person) {
            if (stamp >= *s.quantityOpens)
                continue;
            bool held = *s.quantityOpens - stamp <= scannerLongestPauseMs + scannerSlowestGapMs + 1;
            for (const Scan &scan : s.scans)
                held = held || (scan.first > stamp && scan.first - stamp <= scannerLongestPauseMs + scannerSlowestGapMs && scan.enter >= *s.quantityOpens);
            if (held)
                return "a person's key held on the form when the person taps \"Cant.\"";
        }
    // The person's own keys in a scanner's shape.
    std::vector<Key> run;
    for (const Typed &typed : s.keys) {
        if (typed.scan >= 0)
            continue;
        if (!run.empty() && (typed.key.stamp - run.back().stamp > scannerSlowestGapMs || run.back().enter))
            run.clear();
        run.push_back(typed.key);
        if (typed.key.scannerKey() && noPersonTypesSo(run))
            return "a person typing as fast and as even as a scanner";
        if (!typed.key.scannerKey())
            run.clear();
    }
    return {};
}

std::string describe(const Stream &s, const World &w)
{
    std::ostringstream out;
    out << "start: " << placeName(s.start) << (s.formExpected ? " (form on its way)" : "")
        << "; person: " << s.personsPlan << "\nkeys:";
    for (const Typed &typed : s.keys) {
        out << " " << typed.key.stamp << ":";
        if (typed.scan >= 0)
            out << "S" << typed.scan;
        else
            out << "P";
        out << "'" << (typed.key.enter ? std::string("Enter")
                       : typed.key.printable() ? std::string(1, char(typed.key.character))
                                               : "k" + std::to_string(typed.key.key))
            << "'";
    }
    out << "\nlines:";
    for (const auto &line : w.lines) {
        out << " [";
        for (const Key &k : line)
            if (k.printable())
                out << char(k.character);
        out << "]";
    }
    out << "\nrefused:";
    for (const auto &code : w.refused) {
        out << " [";
        for (const Key &k : code)
            out << (k.printable() ? std::string(1, char(k.character)) : std::string("⏎"));
        out << "]";
    }
    out << "\ntyped:";
    for (const auto &[key, place] : w.typed)
        out << " " << (key.printable() ? std::string(1, char(key.character)) : "k" + std::to_string(key.key)) << "@"
            << placeName(place);
    out << "\nhand lines:";
    for (const std::string &line : w.typedLines)
        out << " [" << line << "]";
    out << " quantities:";
    for (const std::string &q : w.quantities)
        out << " [" << q << "]";
    out << " field: [" << w.field << "]";
    return out.str();
}

// Every key once: in a line, typed into a window, or refused; no scan typed into a quantity,
// a price or a code being typed. Holds in every stream.
std::string everyKeyOnce(const Stream &s, const World &w)
{
    if (w.scanIntoInput)
        return "a scan typed into a quantity, a price or a code being typed";
    std::map<uint64_t, int> seen;
    for (const auto &line : w.lines)
        for (const Key &k : line)
            ++seen[k.id];
    for (const auto &code : w.refused)
        for (const Key &k : code)
            ++seen[k.id];
    for (const auto &[key, place] : w.typed)
        ++seen[key.id];
    for (const Typed &typed : s.keys)
        if (seen[typed.key.id] != 1)
            return "key " + std::to_string(typed.key.id) + " came out " + std::to_string(seen[typed.key.id]) + " times";
    return {};
}

// What a stream outside the ambiguous region must give.
std::string promisesKept(const Stream &s, const World &w)
{
    // Each scan exactly once, whole: a line, or refused, or typed into the search's field.
    for (size_t n = 0; n < s.scans.size(); ++n) {
        std::vector<uint64_t> ids;
        for (const Typed &typed : s.keys)
            if (typed.scan == int(n))
                ids.push_back(typed.key.id);
        const auto same = [&](const std::vector<Key> &keys) {
            if (keys.size() != ids.size())
                return false;
            for (size_t i = 0; i < keys.size(); ++i)
                if (keys[i].id != ids[i])
                    return false;
            return true;
        };
        int whole = 0;
        for (const auto &line : w.lines)
            whole += same(line);
        for (const auto &code : w.refused)
            whole += same(code);
        if (s.start == Place::Search)
            whole += w.field.find(s.scans[n].code + "|") != std::string::npos;
        if (whole != 1)
            return "scan " + s.scans[n].code + " is not whole exactly once";
    }
    // A person's keys: in order, each typed into the window holding the keyboard or, having no
    // use there, refused by itself; never in a line of a scan.
    std::vector<uint64_t> personIds;
    for (const Typed &typed : s.keys)
        if (typed.scan < 0)
            personIds.push_back(typed.key.id);
    std::vector<uint64_t> outIds;
    for (const auto &[key, place] : w.typed)
        if (std::find(personIds.begin(), personIds.end(), key.id) != personIds.end())
            outIds.push_back(key.id);
    for (const auto &code : w.refused)
        if (code.size() == 1 && std::find(personIds.begin(), personIds.end(), code.front().id) != personIds.end())
            outIds.push_back(code.front().id);
    std::vector<uint64_t> inOrder;
    for (const auto &[key, place] : w.typed)
        if (std::find(personIds.begin(), personIds.end(), key.id) != personIds.end())
            inOrder.push_back(key.id);
    std::vector<uint64_t> typedPersons = inOrder;
    std::vector<uint64_t> expectedTyped;
    for (uint64_t id : personIds)
        if (std::find(typedPersons.begin(), typedPersons.end(), id) != typedPersons.end())
            expectedTyped.push_back(id);
    if (typedPersons != expectedTyped)
        return "a person's keys out of order";
    std::sort(outIds.begin(), outIds.end());
    std::vector<uint64_t> sortedPersons = personIds;
    std::sort(sortedPersons.begin(), sortedPersons.end());
    if (outIds != sortedPersons)
        return "a person's key went into a scan";
    // What the keys meant to the windows.
    if (!s.quantityTyped.empty() && w.quantityOpened && (w.quantities.size() != 1 || w.quantities.front() != s.quantityTyped))
        return "the quantity is not what the person typed";
    for (const std::vector<uint64_t> &line : w.typedLineKeys)
        for (uint64_t id : line)
            if (std::find(personIds.begin(), personIds.end(), id) == personIds.end())
                return "a scan's key typed into a code typed by hand";
    if (s.start == Place::Settings) {
        std::string typed;
        for (const Typed &k : s.keys)
            if (k.scan < 0 && k.key.printable())
                typed += char(k.key.character);
        if (w.field != typed)
            return "the settings' field is not what the person typed";
    }
    return {};
}

}  // namespace

TEST(KeyRouting, CheckDigitsOfBarcodes)
{
    const struct
    {
        const char *code;
        bool checked;
    } cases[] = {
        {"8410000000016", true},  {"8410000000017", false}, {"4006381333931", true}, {"96385074", true},
        {"96385075", false},      {"036000291452", true},   {"036000291453", false}, {"841000000001", false},
        {"84100000000160", false}, {"", false},             {"8410a00000016", false}, {"1234", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isCheckedBarcode(u32(c.code)), c.checked) << c.code;
}

// A hundred thousand streams and more. The ones where a person and a scanner cannot be told
// apart are counted by reason and checked for what the model promises there: no key lost or
// doubled. Every other stream must keep every promise.
TEST(KeyRouting, GeneratedStreamsKeepEveryScanWholeAndEveryPersonsKeyInItsWindow)
{
    constexpr int streams = 120000;
    Generator generator(20261215);
    std::map<std::string, int> region;
    std::map<std::string, int> checked;
    int failures = 0;
    for (int n = 0; n < streams; ++n) {
        const Stream s = generator.make();
        const World w = run(s, generator.catalogue);
        const std::string lost = everyKeyOnce(s, w);
        EXPECT_TRUE(lost.empty()) << "stream " << n << ": " << lost << "\n" << describe(s, w);
        const std::string why = ambiguity(s, generator.catalogue);
        if (!why.empty()) {
            ++region[why];
            continue;
        }
        ++checked[placeName(s.start)];
        const std::string broken = promisesKept(s, w);
        if (!broken.empty() && ++failures <= 10)
            ADD_FAILURE() << "stream " << n << ": " << broken << "\n" << describe(s, w);
    }
    EXPECT_EQ(failures, 0);
    std::printf("Streams checked in full, by the window holding the keyboard at their start:\n");
    for (const auto &[place, count] : checked)
        std::printf("  %-16s %d\n", place.c_str(), count);
    std::printf("Where a person and a scanner cannot be told apart (checked only for no key lost or doubled):\n");
    for (const auto &[why, count] : region)
        std::printf("  %6d  %s\n", count, why.c_str());
    std::printf(
        "  How they resolve: a person's key typed inside a scan, or right before a scan that is no\n"
        "  code, is glued to it (a line or a refusal that names it); a scanner that pauses after its\n"
        "  first keys on a code that is no code is taken as a person's keys and a scan (the keys\n"
        "  typed or refused aloud by themselves, the rest kept whole); in a field that expects no\n"
        "  code a scanner's keys before its pause are typing; a person as fast and even as a scanner\n"
        "  is taken for one.\n");
}
