// The keyboard's routing on a virtual clock: scanners and a person typing at once over every
// kind of window, the windows opening and closing between the keys, and every stream checked
// for what the program promises. Every key comes out once; no scan runs into what a person
// types; no line, quantity, code or answer is made of keys that were not meant for it. Where
// this world says a person and a scanner can type the same keys, the keys may be refused
// aloud instead, and only there.
#include "scanner/KeyRouting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

// The world of the shop, in its own terms.
// A scanner types a code of 4-14 characters (digits, capitals, '-', '/', '.') at a steady pace
// of its own between 1 and 80 ms a key, each key within a fifth of that pace, closes it with
// Enter at the same pace, and may pause up to twice inside the code for 81-1000 ms.
constexpr int scannerSlowestKeyMs = 80;
constexpr int scannerLongestPauseMs = 1000;
constexpr int scannerPauses = 2;
constexpr int shortestCode = 4;
// A person types 80-600 ms a key, or in bursts of 2-8 keys 40-60 ms apart, now and then two
// keys at once (under 15 ms apart), and sometimes holds a key down: it repeats after 250-600 ms,
// every 30-50 ms, and the window system marks the repeats.
constexpr int personSlowestMs = 600;
constexpr int personBurstFastestMs = 40;
constexpr int personBurstKeys = 8;
constexpr int personPairMs = 15;
constexpr uint64_t personsRepeatDelayMs = 250;  // a held key's first repeat, at the soonest
// A loaded display reads the keys late now and then (up to 40 ms), and stamps them as it reads
// them: the keys it held come 0-1 ms apart after a gap the wait stretched. A key let go and
// pressed again while it held them is read as one press and release in the same millisecond,
// which the window system marks a repeat.
constexpr int displayLongestWaitMs = 40;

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

bool answersQuestion(const Key &key)
{
    return key.enter || key.key == keyEscape || key.character == U's' || key.character == U'n' ||
           key.character == U'S' || key.character == U'N';
}

// The screen of the program as far as keys can tell, and what the keys did to it.
struct World : Screen
{
    Place place = Place::Capture;
    bool formOpen = true;
    bool formExpected = false;
    Input input = Input::Idle;
    std::string buffer;
    std::vector<uint64_t> bufferKeys;
    std::set<std::string> catalogue;
    uint64_t now = 0;
    uint64_t busyFrom = 1, busyUntil = 0;  // the catalogue's database runs a statement meanwhile
    bool ending = false;                   // the form goes at the end of the stream

    // What came out.
    std::vector<std::vector<Key>> lines;         // scans typed as lines
    std::vector<std::vector<uint64_t>> handLines;  // codes typed on the form and confirmed (their keys)
    std::vector<std::string> handCodes;
    std::vector<std::string> quantities;         // quantities and prices confirmed
    std::vector<uint64_t> answers;               // keys that answered a question
    int deleted = 0;                             // lines deleted by a "Sí"
    std::string field;                           // the settings' or the search's field
    bool accepted = false;                       // the settings' Enter ("Aceptar")
    struct Refusal
    {
        std::vector<Key> keys;
        bool noForm = false;   // no capture form open or on its way
        bool unused = false;   // one key the window holding the keyboard has no use for
        Why why = Why::NoForm;  // as the router told it
    };
    std::vector<Refusal> refused;
    std::vector<std::pair<Key, Place>> typed;    // a person's keys, with the window they reached
    bool scanIntoInput = false;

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
        case Place::Question: return answersQuestion(key);
        case Place::Wait: return false;
        case Place::List:
        case Place::Main: return !key.printable();
        }
        return false;
    }
    std::optional<bool> isArticle(const std::u32string &code) const override
    {
        if (now >= busyFrom && now < busyUntil)
            return std::nullopt;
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
                else if (!buffer.empty()) {
                    buffer.pop_back();
                    bufferKeys.pop_back();
                }
                return;
            }
            if (key.key == keyEscape) {
                input = Input::Idle;
                buffer.clear();
                bufferKeys.clear();
                return;
            }
            if (key.enter) {
                if (input == Input::Code) {
                    handLines.push_back(bufferKeys);
                    handCodes.push_back(buffer);
                } else if (input != Input::Idle)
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
            if (answersQuestion(key)) {
                answers.push_back(key.id);
                if (key.character == U's' || key.character == U'S' || key.enter)
                    ++deleted;
                leaveQuestion();
            }
            return;
        case Place::Settings:
            if (key.printable())
                field += char(key.character);
            else if (key.enter) {
                accepted = true;
                place = Place::Main;
            } else if (key.key == keyEscape)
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
    void refuse(const std::vector<Key> &keys, Why why)
    {
        refused.push_back(Refusal{keys, !formOpen && !formExpected, keys.size() == 1 && !uses(keys.front()), why});
    }
};

// Who typed a key, and which scan it belongs to.
struct Typed
{
    Key key;
    int scan = -1;  // the scan it belongs to; -1: the person's
};

struct Scan
{
    std::string code;
    uint64_t first = 0, enter = 0;
    std::vector<uint64_t> stamps;  // of its keys, the Enter last
    bool heldByTheDisplay = false;  // a loaded display stamped some of its keys late
};

// A stream: a starting screen, the keys of a scanner and of a person, and the changes of the
// screen that come with time or with the keys (a wait that ends, a form that arrives, a tap on
// "Cant.", the question a Backspace asks and its answer closes).
struct Stream
{
    Place start = Place::Capture;
    bool formOpen = true;
    bool formExpected = false;
    Input input = Input::Idle;
    std::vector<Typed> keys;  // in the order of their stamps
    std::vector<Scan> scans;
    std::optional<uint64_t> waitEnds;       // the wait box closes (the form shows, or was there)
    std::optional<uint64_t> quantityOpens;  // a tap on "Cant." on the idle form
    uint64_t busyFrom = 1, busyUntil = 0;
    std::string personsPlan;
    std::string quantityTyped;   // the digits the person types into a quantity
    std::string handCode;        // the code the person types by hand
    std::optional<uint64_t> answerKey;  // the key the person answers the question with
    bool ordinaryPace = true;    // the person's keys all 80-600 ms apart, none held
};

// A scanner's character typed again as the same key was let go, in the same millisecond: the
// window system marks the press as a repeat of a held key. A scanner at 1 ms a key does so
// always; one whose release comes late now and then (a seventh of the stamps, here), at any
// pace of its own, though not after a pause.
bool doubledInOneMillisecond(const std::string &code, size_t i, const std::vector<uint64_t> &stamps, uint64_t at)
{
    const uint64_t gap = at - stamps.back();
    return i > 0 && i < code.size() && code[i] == code[i - 1] &&
           (gap <= 1 || (gap <= uint64_t(scannerSlowestKeyMs) && at % 7 == 0));
}

class Generator
{
public:
    explicit Generator(uint64_t seed) : m_seed(seed), m_random(seed) {}

    std::set<std::string> catalogue{"8410000000016", "8410000000023", "8410000000030", "8410000000047",
                                    "8410000000054", "SKU-4471",      "N0012345",      "98765432",
                                    "8430003000015", "ART/2024.7"};

    Stream make()
    {
        Stream s;
        const int kind = pick(0, 11);
        static const Place starts[] = {Place::Capture, Place::Capture, Place::Capture,  Place::Capture,
                                       Place::Question, Place::Question, Place::Wait,   Place::Wait,
                                       Place::List,    Place::Settings, Place::Search,  Place::Main};
        s.start = starts[kind];
        s.formOpen = !(s.start == Place::List || s.start == Place::Settings || s.start == Place::Main);
        if (s.start == Place::Wait && chance(0.5)) {
            s.formOpen = false;
            s.formExpected = true;  // a new document on its way
        }
        if (kind == 1)
            s.input = chance(0.7) ? Input::Quantity : Input::Price;

        // The person.
        m_t = uint64_t(pick(0, 400));
        m_persons.clear();
        m_burstLeft = 0;
        m_special = false;
        m_ordinary = true;
        const auto digit = [&] { return char32_t(U'0' + pick(0, 9)); };
        switch (s.start) {
        case Place::Capture:
            if (s.input != Input::Idle) {
                for (int i = pick(1, 4); i > 0; --i) {
                    const char32_t d = digit();
                    s.quantityTyped += personKey(int(d), d);
                }
                personKey(keyEnter, 0, true);
                s.personsPlan = "types a quantity";
            } else if (kind == 2) {
                personKey(keyBackspace, 0);
                answer(s, digit);
                s.personsPlan = "deletes, answers";
            } else if (kind == 3) {
                for (int i = pick(2, 10); i > 0; --i) {
                    const char32_t c = chance(0.8) ? digit() : char32_t(U'A' + pick(0, 25));
                    s.handCode += personKey(int(c), c);
                }
                personKey(keyEnter, 0, true);
                s.personsPlan = "types a code by hand";
            } else {
                if (chance(0.7))
                    personKey(int(U'7'), U'7');
                s.personsPlan = "a stray key";
                if (chance(0.6)) {
                    s.quantityOpens = m_t + uint64_t(pick(50, 900));
                    m_t = *s.quantityOpens + uint64_t(pick(100, 600));
                    for (int i = pick(1, 3); i > 0; --i) {
                        const char32_t d = digit();
                        s.quantityTyped += personKey(int(d), d);
                    }
                    personKey(keyEnter, 0, true);
                    s.personsPlan += ", taps Cant. and types a quantity";
                }
            }
            break;
        case Place::Question:
            answer(s, digit);
            s.personsPlan = "answers a question";
            break;
        case Place::Wait:
        case Place::List:
        case Place::Main:
            for (int i = pick(0, 3); i > 0; --i) {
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
        s.ordinaryPace = m_ordinary;

        // The scanner: up to three scans.
        std::vector<Typed> scanner;
        const int scans = pick(s.start == Place::Settings || s.start == Place::Search ? 0 : 1, 3);
        uint64_t at = uint64_t(pick(0, 1500));
        if (!m_persons.empty() && chance(0.5)) {
            // Right beside one of the person's keys, before or after it, or around it.
            const Typed &near = m_persons[size_t(pick(0, int(m_persons.size()) - 1))];
            const int around = pick(1, chance(0.5) ? 120 : 1100);
            at = chance(0.5) ? near.key.stamp + uint64_t(around) : uint64_t(std::max<int64_t>(0, int64_t(near.key.stamp) - around));
        }
        for (int n = 0; n < scans; ++n) {
            Scan scan;
            scan.code = code(s.start == Place::Question);
            const int pace = pick(1, scannerSlowestKeyMs);
            const int jitter = std::max(1, pace / 5);
            std::set<size_t> pausesAfter;
            for (int p = pick(0, scannerPauses) * (chance(0.4) ? 1 : 0); p > 0; --p)
                pausesAfter.insert(chance(0.5) ? size_t(pick(1, 2)) : size_t(pick(1, int(scan.code.size()))));
            scan.first = at;
            for (size_t i = 0; i <= scan.code.size(); ++i) {
                if (i > 0) {
                    if (pausesAfter.count(i))
                        at += uint64_t(pick(scannerSlowestKeyMs + 1, scannerLongestPauseMs));
                    else
                        at += uint64_t(std::clamp(pace + pick(-jitter, jitter), 1, scannerSlowestKeyMs));
                }
                Typed typed;
                typed.scan = n;
                typed.key = i == scan.code.size() ? Key{keyEnter, 0, true, at, 0}
                                                  : Key{int(scan.code[i]), char32_t(scan.code[i]), false, at, 0};
                typed.key.repeat = doubledInOneMillisecond(scan.code, i, scan.stamps, at);
                scanner.push_back(typed);
                scan.stamps.push_back(at);
            }
            scan.enter = at;
            s.scans.push_back(scan);
            // The next scan a while later, or right behind this one (a scanner emptying its
            // queue of codes read meanwhile).
            at += uint64_t(chance(0.25) ? pick(1, scannerSlowestKeyMs) : pick(100, 900));
        }
        if (chance(0.2)) {
            // The catalogue's database runs a long statement for a while.
            s.busyFrom = uint64_t(pick(0, 2000));
            s.busyUntil = s.busyFrom + uint64_t(pick(100, 3000));
        }

        s.keys = m_persons;
        s.keys.insert(s.keys.end(), scanner.begin(), scanner.end());
        std::stable_sort(s.keys.begin(), s.keys.end(),
                         [](const Typed &a, const Typed &b) { return a.key.stamp < b.key.stamp; });
        uint64_t id = 1;
        for (Typed &typed : s.keys)
            typed.key.id = id++;
        if (s.answerKey)
            for (const Typed &typed : s.keys)
                if (typed.scan < 0 && typed.key.stamp == *s.answerKey && answersQuestion(typed.key))
                    s.answerKey = typed.key.id;
        loadedDisplay(s);
        return s;
    }

private:
    // A quarter of the streams go through a loaded display: it waits 3-40 ms up to four times
    // while the keys are typed, and stamps the keys typed meanwhile as it reads them. (Its own
    // random numbers: the streams it leaves alone stay as they were.)
    void loadedDisplay(Stream &s)
    {
        const auto pickLoaded = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_display); };
        if (s.keys.empty() || pickLoaded(0, 3) != 0)
            return;
        const uint64_t from = s.keys.front().key.stamp, to = s.keys.back().key.stamp;
        std::vector<std::pair<uint64_t, uint64_t>> waits;
        for (int n = pickLoaded(1, 4); n > 0; --n) {
            const uint64_t begin = from + uint64_t(pickLoaded(0, int(to - from)));
            const uint64_t end = begin + uint64_t(pickLoaded(3, displayLongestWaitMs));
            // Only where it holds a scanner's keys alone, each followed by the scanner's next key
            // at its pace (a person's keys read together would be a burst at a scanner's pace, and
            // a key read late before a pause or the Enter one more pause: other shapes).
            bool scannersRun = true;
            for (size_t i = 0; i < s.keys.size(); ++i) {
                const Typed &typed = s.keys[i];
                if (typed.key.stamp < begin || typed.key.stamp >= end)
                    continue;
                const auto next = std::find_if(s.keys.begin() + std::ptrdiff_t(i) + 1, s.keys.end(),
                                               [&](const Typed &later) { return later.scan == typed.scan; });
                scannersRun = scannersRun && typed.scan >= 0 && next != s.keys.end() &&
                              next->key.stamp - typed.key.stamp <= uint64_t(scannerSlowestKeyMs);
            }
            if (scannersRun)
                waits.emplace_back(begin, end);
        }
        const auto waitAt = [&](uint64_t t) -> const std::pair<uint64_t, uint64_t> * {
            for (const auto &wait : waits)
                if (t >= wait.first && t < wait.second)
                    return &wait;
            return nullptr;
        };
        std::map<const std::pair<uint64_t, uint64_t> *, int> heldSoFar;
        std::map<int, const Typed *> lastOfScan;
        std::map<int, uint64_t> lastTimeOfScan;
        uint64_t stamped = 0;
        for (Typed &typed : s.keys) {
            const uint64_t t = typed.key.stamp;
            uint64_t stamp = t;
            const auto *wait = waitAt(t);
            if (wait)
                stamp = wait->second + uint64_t(heldSoFar[wait]++ / 2);
            stamp = std::max(stamp, stamped);
            if (typed.scan >= 0) {
                Scan &scan = s.scans[size_t(typed.scan)];
                const auto before = lastOfScan.find(typed.scan);
                if (before != lastOfScan.end()) {
                    // The key before let go halfway to this press: both read at once.
                    const uint64_t letGo = lastTimeOfScan[typed.scan] + (t - lastTimeOfScan[typed.scan]) / 2;
                    if (wait && waitAt(letGo) == wait && before->second->key.key == typed.key.key && !typed.key.enter)
                        typed.key.repeat = true;
                }
                scan.heldByTheDisplay = scan.heldByTheDisplay || stamp != t;
                lastOfScan[typed.scan] = &typed;
                lastTimeOfScan[typed.scan] = t;
            }
            typed.key.stamp = stamp;
            stamped = stamp;
        }
        for (Scan &scan : s.scans)
            scan.stamps.clear();
        for (const Typed &typed : s.keys)
            if (typed.scan >= 0)
                s.scans[size_t(typed.scan)].stamps.push_back(typed.key.stamp);
        for (Scan &scan : s.scans) {
            scan.first = scan.stamps.front();
            scan.enter = scan.stamps.back();
        }
    }

    // A person's key at the time now, and the gap to the next one. Answers what the key typed:
    // itself, or itself and its repeats when it was held down.
    std::string personKey(int key, char32_t character, bool enter = false, bool mayHold = true)
    {
        Typed typed;
        typed.key = Key{key, character, enter, m_t, 0};
        m_persons.push_back(typed);
        std::string text(character ? 1 : 0, char(character));
        if (mayHold && character && chance(0.04)) {
            // Held down: it repeats.
            m_ordinary = false;
            uint64_t at = m_t + uint64_t(pick(int(personsRepeatDelayMs), 600));
            for (int i = pick(2, 12); i > 0; --i) {
                text += char(character);
                Typed repeat = typed;
                repeat.key.stamp = at;
                repeat.key.repeat = true;
                m_persons.push_back(repeat);
                at += uint64_t(pick(30, 50));
            }
            m_t = at + uint64_t(pick(80, personSlowestMs));
            m_burstLeft = 0;
            m_special = false;
            return text;
        }
        if (m_burstLeft > 0) {
            --m_burstLeft;
            m_t += uint64_t(pick(personBurstFastestMs, 60));
            m_special = m_burstLeft == 0;
            return text;
        }
        if (!m_special && chance(0.12)) {
            // A burst of 2-8 keys, this one the first.
            m_ordinary = false;
            m_burstLeft = pick(2, personBurstKeys) - 2;
            m_t += uint64_t(pick(personBurstFastestMs, 60));
            m_special = m_burstLeft == 0;
            return text;
        }
        if (!m_special && chance(0.08)) {
            m_ordinary = false;
            m_t += uint64_t(pick(0, personPairMs - 1));
            m_special = true;
            return text;
        }
        m_special = false;
        m_t += uint64_t(pick(80, personSlowestMs));
        return text;
    }

    template <class Digit>
    void answer(Stream &s, Digit &digit)
    {
        if (chance(0.4))
            personKey(int(U'5'), U'5', false, false);  // a stray key on the question
        const int answer = pick(0, 3);
        s.answerKey = m_t;
        if (answer == 0)
            personKey(int(U'n'), U'n', false, false);
        else if (answer == 1)
            personKey(int(U's'), U's', false, false);
        else if (answer == 2)
            personKey(keyEscape, 0);
        else
            personKey(keyEnter, 0, true);
        if (chance(0.4)) {
            for (int i = pick(2, 5); i > 0; --i) {
                const char32_t d = digit();
                s.handCode += personKey(int(d), d);
            }
            personKey(keyEnter, 0, true);
        }
    }

    std::string code(bool onAQuestion)
    {
        const int kind = pick(0, 4);
        if (kind <= 1) {
            auto it = catalogue.begin();
            std::advance(it, pick(0, int(catalogue.size()) - 1));
            return *it;
        }
        if (kind == 2) {
            // An EAN-13, EAN-8 or UPC-A of no article, with its check digit.
            const int length = std::vector<int>{8, 12, 13}[size_t(pick(0, 2))];
            std::string digits;
            for (int i = 1; i < length; ++i)
                digits += char('0' + pick(0, 9));
            for (char check = '0'; check <= '9'; ++check)
                if (isCheckedBarcode(u32(digits + check)) && !catalogue.count(digits + check))
                    return digits + check;
        }
        // A code of the shop's own: digits, capitals and -/. (on a question, often an S or N first).
        static const std::string signs = "-/.";
        for (;;) {
            std::string text;
            const int length = pick(shortestCode, 14);
            for (int i = 0; i < length; ++i) {
                const int c = pick(0, 19);
                text += c < 12 ? char('0' + c % 10) : c < 18 ? char('A' + pick(0, 25)) : signs[size_t(pick(0, 2))];
            }
            if (onAQuestion && chance(0.5))
                text[0] = chance(0.5) ? 'S' : 'N';
            if (!catalogue.count(text))
                return text;
        }
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }

    uint64_t m_seed;
    std::mt19937_64 m_random;
    std::mt19937_64 m_display{~m_seed};
    uint64_t m_t = 0;
    std::vector<Typed> m_persons;
    int m_burstLeft = 0;
    bool m_ordinary = true;
    bool m_special = false;  // a burst or a pair just ended: an ordinary gap comes next
};

// Runs a stream through the router, the screen changing as its keys and its clock say.
World run(const Stream &s, const std::set<std::string> &catalogue, bool catalogueBusy = true)
{
    World world;
    world.catalogue = catalogue;
    world.place = s.start;
    world.formOpen = s.formOpen;
    world.formExpected = s.formExpected;
    world.input = s.input;
    if (catalogueBusy) {
        world.busyFrom = s.busyFrom;
        world.busyUntil = s.busyUntil;
    }
    Router router(world);
    constexpr uint64_t never = UINT64_MAX;
    uint64_t waitEnds = s.waitEnds.value_or(never);
    uint64_t quantityOpens = s.quantityOpens.value_or(never);
    const auto drain = [&](uint64_t now) {
        world.now = now;
        for (int guard = 0; guard < 1000; ++guard) {
            const std::optional<Action> action = router.next(now);
            if (!action)
                return;
            if (std::getenv("KEYROUTING_TRACE"))
                std::printf("%llu: %d %zu keys, first %llu\n", (unsigned long long)now, int(action->kind), action->keys.size(),
                            (unsigned long long)action->keys.front().id);
            switch (action->kind) {
            case Action::Type: world.type(action->keys.front()); break;
            case Action::Line: world.line(action->keys); break;
            case Action::Refuse: world.refuse(action->keys, action->why); break;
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
        world.now = now;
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
            router.tapped();
            if (world.place == Place::Capture && world.input == Input::Idle)
                world.input = Input::Quantity;
        }
        if (next < s.keys.size() && s.keys[next].key.stamp <= now)
            router.key(s.keys[next++].key);
        drain(now);
    }
    // The end of the stream: the form goes (or never came); the scans kept for it are refused.
    const uint64_t quiet = 10 * uint64_t(scannerLongestPauseMs + scannerSlowestKeyMs);
    drain(now + quiet);
    world.ending = true;
    world.formExpected = false;
    world.formOpen = false;
    if (world.place == Place::Capture || world.place == Place::Wait)
        world.place = Place::Main;
    router.dropScans();
    drain(now + 2 * quiet);
    drain(now + 3 * quiet);
    return world;
}

// Where this world lets a person and a scanner type the same keys, by the stream's truth.
struct Region
{
    std::string name;
    bool refusalAllowed = false;
    bool glueAllowed = false;  // no reading of timing or code can tell: a key may join a code
    // A scan's first keys may be a person's typing: in a field that expects no code, they may
    // be typed into it and accepted with the person's Enter.
    bool scansKeysMayBeTyping = false;
};

// The gaps of a scan's keys inside the runs a scanner types without a pause.
std::vector<uint64_t> ownGaps(const Scan &scan)
{
    std::vector<uint64_t> gaps;
    for (size_t i = 1; i < scan.stamps.size(); ++i)
        if (scan.stamps[i] - scan.stamps[i - 1] <= uint64_t(scannerSlowestKeyMs))
            gaps.push_back(scan.stamps[i] - scan.stamps[i - 1]);
    return gaps;
}

// Keys a person may type without a pause: at most a burst's worth of characters, every gap a
// person's (40 ms or more), but for one pair under 15 ms.
bool personCouldType(const std::vector<uint64_t> &stamps, size_t characters)
{
    if (characters > size_t(personBurstKeys))
        return false;
    int pairs = 0;
    for (size_t i = 1; i < stamps.size(); ++i) {
        const uint64_t gap = stamps[i] - stamps[i - 1];
        if (gap < uint64_t(personPairMs))
            ++pairs;
        else if (gap < uint64_t(personBurstFastestMs))
            return false;
    }
    return pairs <= 1;
}

// Whether a person may have typed some of a scan's runs of keys without a pause (all: every).
bool personMayTypeOf(const Scan &scan, bool all = false)
{
    std::vector<uint64_t> run{scan.stamps.front()};
    size_t characters = 1;
    for (size_t i = 1; i <= scan.stamps.size(); ++i) {
        if (i == scan.stamps.size() || scan.stamps[i] - scan.stamps[i - 1] > uint64_t(scannerSlowestKeyMs)) {
            if (personCouldType(run, characters) != all)
                return !all;
            run.clear();
            characters = 0;
            if (i == scan.stamps.size())
                break;
        }
        run.push_back(scan.stamps[i]);
        characters += i + 1 < scan.stamps.size() ? 1 : 0;
    }
    return all;
}

// Whether a person may have typed a scan's keys before its first pause.
bool personMayTypeHead(const Scan &scan)
{
    std::vector<uint64_t> head{scan.stamps.front()};
    for (size_t i = 1; i + 1 < scan.stamps.size() && scan.stamps[i] - scan.stamps[i - 1] <= uint64_t(scannerSlowestKeyMs); ++i)
        head.push_back(scan.stamps[i]);
    return personCouldType(head, head.size());
}

Region regionOf(const Stream &s)
{
    const uint64_t slowest = uint64_t(scannerSlowestKeyMs);
    const uint64_t reach = uint64_t(scannerPauses) * uint64_t(scannerLongestPauseMs + scannerSlowestKeyMs);
    // A held key's repeats beside a scanner's presses of the same key: the window system marks
    // a scanner's doubled character as a repeat too (its press as the key was let go).
    for (const Typed &held : s.keys)
        for (const Typed &scanned : s.keys)
            if (held.scan < 0 && held.key.repeat && scanned.scan >= 0 && scanned.key.key == held.key.key &&
                held.key.stamp < scanned.key.stamp + personsRepeatDelayMs && scanned.key.stamp < held.key.stamp + personsRepeatDelayMs)
                return {"a held key's repeats beside a scanner's presses of that key", true, true, true};
    // Nothing can tell these apart: a scan with keys a person may type, and the person's own
    // keys among them; a scanner pausing where typing is taken as it comes.
    for (const Scan &scan : s.scans) {
        // Typing is taken as it comes there: the keys before a scanner's first pause, when a
        // person may type them so, are typing.
        if (s.start == Place::Settings && ownGaps(scan).size() + 1 < scan.stamps.size() && personMayTypeHead(scan))
            return {"a scanner pausing in a field that expects no code, its first keys at a person's pace", true, true, true};
        for (const Typed &typed : s.keys) {
            const auto after = std::upper_bound(scan.stamps.begin(), scan.stamps.end(), typed.key.stamp);
            if (typed.scan < 0 && after != scan.stamps.begin() && after != scan.stamps.end() &&
                *after - *(after - 1) > uint64_t(scannerSlowestKeyMs))
                return {"a person's key in a scanner's pause", true, true};
        }
        if (!personMayTypeOf(scan, true))
            continue;
        for (const Typed &typed : s.keys)
            if (typed.scan < 0 && typed.key.stamp + reach >= scan.first && typed.key.stamp <= scan.enter)
                return {"a scan all of whose keys a person may type, the person's keys among them", true, true, true};
    }
    // A person's key touching a scan's keys at the scanner's own pace.
    for (const Scan &scan : s.scans) {
        const std::vector<uint64_t> gaps = ownGaps(scan);
        const uint64_t least = gaps.empty() ? 0 : *std::min_element(gaps.begin(), gaps.end());
        const uint64_t most = gaps.empty() ? slowest : *std::max_element(gaps.begin(), gaps.end());
        const auto atItsPace = [&](uint64_t gap) { return 2 * gap + 6 >= least && gap <= 3 * most + 5; };
        for (const Typed &typed : s.keys) {
            if (typed.scan >= 0 || typed.key.repeat)
                continue;
            const uint64_t t = typed.key.stamp;
            const auto after = std::lower_bound(scan.stamps.begin(), scan.stamps.end(), t);
            std::optional<uint64_t> before, next;
            if (after != scan.stamps.end())
                next = *after - t;
            if (after != scan.stamps.begin() && after != scan.stamps.end())
                before = t - *(after - 1);
            const bool touches = (next && *next <= slowest) || (before && *before <= slowest);
            if (!touches)
                continue;
            if (typed.key.enter && before)
                return {"a person's Enter among a scan's keys", true, true, true};
            bool paced = gaps.size() < 3;
            // Glued to either side, the stream reads as a scan at its pace with a key beside it.
            paced = paced || (next && *next <= slowest && atItsPace(*next)) || (before && *before <= slowest && atItsPace(*before));
            if (paced)
                return {"a person's key touching a scan at the scanner's own pace", true, true};
        }
    }
    // There, typing is taken as it comes: a person's keys right before a scan may join it, and
    // a person's keys after its Enter may join what was refused.
    for (const Scan &scan : s.scans)
        for (const Typed &typed : s.keys)
            if (s.start == Place::Settings && typed.scan < 0 && typed.key.stamp + reach >= scan.first &&
                typed.key.stamp <= scan.enter + reach)
                return {"a scan beside a person's typing in a field that expects no code", true};
    // A tap while the person's keys may still be held.
    if (s.quantityOpens)
        for (const Typed &typed : s.keys)
            if (typed.scan < 0 && typed.key.stamp < *s.quantityOpens &&
                *s.quantityOpens - typed.key.stamp <= uint64_t(scannerPauses + 1) * uint64_t(scannerLongestPauseMs + scannerSlowestKeyMs))
                return {"a tap on \"Cant.\" while the person's keys may be held", true};
    // A code that reads as a barcode with its check digit only without its first character, as
    // when a person's key comes right before a barcode.
    for (const Scan &scan : s.scans)
        if (!isCheckedBarcode(u32(scan.code)) && isCheckedBarcode(u32(scan.code.substr(1))))
            return {"a code that reads as a barcode only without its first character", true};
    // A person's key within the reach of a scan's pauses.
    for (const Scan &scan : s.scans)
        for (const Typed &typed : s.keys)
            if (typed.scan < 0 && typed.key.stamp + reach >= scan.first &&
                typed.key.stamp <= scan.enter)
                return {"a person's key before or inside a scan, within its pauses", true};
    // A scan with keys a person may have typed.
    for (const Scan &scan : s.scans)
        if (personMayTypeOf(scan))
            return {"a scan with keys a person may type (a pause, or a person's pace)", true};
    // The person's keys closed by Enter that a scanner may have typed: four characters or more
    // within two pauses before it.
    std::vector<const Typed *> persons;
    for (const Typed &typed : s.keys)
        if (typed.scan < 0 && !typed.key.repeat)
            persons.push_back(&typed);
    for (size_t i = 0; i < persons.size(); ++i) {
        if (!persons[i]->key.enter)
            continue;
        size_t characters = 0;
        int pauses = 0;
        uint64_t after = persons[i]->key.stamp;
        for (size_t j = i; j-- > 0;) {
            const Key &key = persons[j]->key;
            if (key.enter)
                break;
            if (!key.scannerKey())
                continue;  // a person's Esc or arrow may fall in a scanner's pause
            const uint64_t gap = after - key.stamp;
            after = key.stamp;
            if (gap > uint64_t(scannerLongestPauseMs) || (gap > slowest && ++pauses > scannerPauses))
                break;
            ++characters;
        }
        if (characters >= size_t(shortestCode))
            return {"a person's keys closed by Enter that a scanner may have typed", true};
    }
    // Stamped as a loaded display read them, a scan's keys are out of its pace: a gap stretched
    // as if a person's key were glued to it or inside it, or a scanner's pause.
    for (const Scan &scan : s.scans)
        if (scan.heldByTheDisplay)
            return {"a scan whose keys a loaded display stamped late", true};
    return {"apart", false};
}

std::string describe(const Stream &s, const World &w)
{
    std::ostringstream out;
    out << "start: " << placeName(s.start) << (s.formExpected ? " (form on its way)" : "")
        << "; person: " << s.personsPlan;
    if (s.quantityOpens)
        out << "; taps Cant. at " << *s.quantityOpens;
    if (s.busyUntil > s.busyFrom)
        out << "; catalogue busy " << s.busyFrom << "-" << s.busyUntil;
    out << "\nkeys:";
    for (const Typed &typed : s.keys) {
        out << " " << typed.key.stamp << ":" << (typed.scan >= 0 ? "S" + std::to_string(typed.scan) : std::string("P"))
            << (typed.key.repeat ? "r" : "") << "'"
            << (typed.key.enter ? std::string("Enter")
                : typed.key.printable() ? std::string(1, char(typed.key.character))
                                        : "k" + std::to_string(typed.key.key))
            << "'";
    }
    const auto text = [](const std::vector<Key> &keys) {
        std::string t;
        for (const Key &k : keys)
            t += k.printable() ? std::string(1, char(k.character)) : k.enter ? std::string("|") : std::string("~");
        return t;
    };
    out << "\nlines:";
    for (const auto &line : w.lines)
        out << " [" << text(line) << "]";
    out << "\nrefused:";
    for (const auto &r : w.refused)
        out << " [" << text(r.keys) << "]";
    out << "\ntyped:";
    for (const auto &[key, place] : w.typed)
        out << " " << (key.printable() ? std::string(1, char(key.character)) : "k" + std::to_string(key.key)) << "@"
            << placeName(place);
    out << "\nhand codes:";
    for (const std::string &code : w.handCodes)
        out << " [" << code << "]";
    out << " quantities:";
    for (const std::string &q : w.quantities)
        out << " [" << q << "]";
    out << " field: [" << w.field << "]" << (w.accepted ? " accepted" : "") << " deleted: " << w.deleted;
    return out.str();
}

// Each refusal is told for what its keys were in this world (the person reads why, and what to
// redo): a whole scan that no form takes; one person's key where it has no use; a scanner's keys
// without their Enter, which never holds a scan with its Enter; keys that may be a person's and a
// scanner's, only where this world says so; a person's keys after a refusal, or before a tap.
std::string whyUntrue(const Stream &s, const World &w, const Region &region, std::map<uint64_t, int> &scanOf)
{
    std::vector<std::set<uint64_t>> scanKeys(s.scans.size());
    for (const Typed &typed : s.keys)
        if (typed.scan >= 0)
            scanKeys[size_t(typed.scan)].insert(typed.key.id);
    for (size_t i = 0; i < w.refused.size(); ++i) {
        const World::Refusal &r = w.refused[i];
        std::set<int> scans;
        std::set<uint64_t> ids;
        bool persons = false;
        for (const Key &k : r.keys) {
            ids.insert(k.id);
            if (scanOf[k.id] >= 0)
                scans.insert(scanOf[k.id]);
            else
                persons = true;
        }
        const auto whole = [&](int scan) {
            return std::includes(ids.begin(), ids.end(), scanKeys[size_t(scan)].begin(), scanKeys[size_t(scan)].end());
        };
        // A scan's keys judged a person's: only where this world lets a person type them.
        const bool scansKeys = !scans.empty() && !region.refusalAllowed;
        const std::string refusal = "refusal " + std::to_string(i) + " told as ";
        switch (r.why) {
        case Why::NoForm:
            if (!(r.noForm || w.ending) ||
                (!region.glueAllowed && (persons || scans.size() != 1 || !whole(*scans.begin()))))
                return refusal + "a scan that no form takes";
            break;
        case Why::Unused:
            if (!r.unused || scansKeys)
                return refusal + "a key the window has no use for";
            break;
        case Why::Cut:
            if (std::any_of(scans.begin(), scans.end(), whole))
                return refusal + "a code without its Enter, a scan whole with its Enter in it";
            break;
        case Why::Uncertain:
        case Why::UncertainTyping:
            if (!region.refusalAllowed || (r.why == Why::UncertainTyping && s.start != Place::Settings))
                return refusal + "keys a person and a scanner may have typed, where they can be told apart";
            break;
        case Why::AfterRefusal: {
            const bool after = std::any_of(w.refused.begin(), w.refused.begin() + std::ptrdiff_t(i), [&](const World::Refusal &before) {
                return before.why != Why::Unused && before.why != Why::BeforeTap && before.keys.front().id < r.keys.front().id;
            });
            if (!after || scansKeys)
                return refusal + "a person's keys after a refusal";
            break;
        }
        case Why::BeforeTap:
            if (!s.quantityOpens || scansKeys ||
                std::any_of(r.keys.begin(), r.keys.end(), [&](const Key &k) { return k.stamp >= *s.quantityOpens; }))
                return refusal + "a person's keys typed before a tap";
            break;
        }
    }
    return {};
}

// The whole promise, on every stream. refusedAloud: whether keys were refused that a window
// could have used or a form could have taken.
std::string promisesKept(const Stream &s, const World &w, const Region &region, bool &refusedAloud)
{
    refusedAloud = false;
    if (w.scanIntoInput)
        return "a scan typed into a quantity, a price or a code being typed";
    // Where each key came out: a line, a refusal, or typed.
    enum class Out { Line, Refusal, Typed };
    std::map<uint64_t, std::vector<std::pair<Out, size_t>>> where;
    for (size_t i = 0; i < w.lines.size(); ++i)
        for (const Key &k : w.lines[i])
            where[k.id].push_back({Out::Line, i});
    for (size_t i = 0; i < w.refused.size(); ++i)
        for (const Key &k : w.refused[i].keys)
            where[k.id].push_back({Out::Refusal, i});
    for (size_t i = 0; i < w.typed.size(); ++i)
        where[w.typed[i].first.id].push_back({Out::Typed, i});
    for (const Typed &typed : s.keys)
        if (where[typed.key.id].size() != 1)
            return "a key not once: key " + std::to_string(typed.key.id) + " came out " + std::to_string(where[typed.key.id].size()) + " times";
    std::map<uint64_t, int> scanOf;
    for (const Typed &typed : s.keys)
        scanOf[typed.key.id] = typed.scan;
    std::vector<uint64_t> typedPersons;
    for (const auto &[key, place] : w.typed)
        if (scanOf[key.id] < 0)
            typedPersons.push_back(key.id);
    if (!std::is_sorted(typedPersons.begin(), typedPersons.end()))
        return "a person's keys typed out of order";
    if (const std::string untrue = whyUntrue(s, w, region, scanOf); !untrue.empty())
        return untrue;
    refusedAloud = !w.refused.empty();
    // The settings' field holds the person's characters as typed, but those refused aloud. It
    // is accepted only by the person's Enter, with every character typed before it.
    if (s.start == Place::Settings && !region.scansKeysMayBeTyping) {
        std::set<uint64_t> refused;
        for (const World::Refusal &r : w.refused)
            for (const Key &k : r.keys)
                refused.insert(k.id);
        std::optional<uint64_t> acceptedBy;
        for (const auto &[key, place] : w.typed)
            if (place == Place::Settings && key.enter)
                acceptedBy = key.id;
        std::string typed, kept;
        for (const Typed &k : s.keys)
            if (k.scan < 0 && k.key.printable() && (!acceptedBy || k.key.id < *acceptedBy)) {
                typed += char(k.key.character);
                if (!refused.count(k.key.id))
                    kept += char(k.key.character);
            }
        if (acceptedBy && scanOf[*acceptedBy] >= 0)
            return "the settings accepted by a scan's Enter: " + w.field;
        if (acceptedBy ? w.field != typed : kept.compare(0, w.field.size(), w.field) != 0)
            return "the settings' field not the person's: " + w.field + " for " + typed;
    }
    if (region.glueAllowed)
        return {};  // every key once, none of a scan in an input, the person's in order
    const auto idsOf = [](const std::vector<Key> &keys) {
        std::vector<uint64_t> ids;
        for (const Key &k : keys)
            ids.push_back(k.id);
        return ids;
    };
    // Each scan whole: a line or a refusal of its own, or whole inside a refusal where refusals
    // are allowed; typed as a person's only whole, as a code on the idle form or in the search.
    std::vector<std::vector<uint64_t>> scanIds(s.scans.size());
    for (const Typed &typed : s.keys)
        if (typed.scan >= 0)
            scanIds[size_t(typed.scan)].push_back(typed.key.id);
    for (size_t n = 0; n < s.scans.size(); ++n) {
        const std::vector<uint64_t> &ids = scanIds[n];
        const auto [kind, index] = where[ids.front()].front();
        std::vector<uint64_t> out;
        if (kind == Out::Line)
            out = idsOf(w.lines[index]);
        else if (kind == Out::Refusal)
            out = idsOf(w.refused[index].keys);
        else {
            std::vector<uint64_t> mine;
            for (const auto &[key, place] : w.typed)
                if (scanOf[key.id] == int(n))
                    mine.push_back(key.id);
            const bool hand = std::find(w.handLines.begin(), w.handLines.end(),
                                        std::vector<uint64_t>(ids.begin(), ids.end() - 1)) != w.handLines.end();
            if (!(mine == ids && (hand || s.start == Place::Search)))
                return "a scan typed as a person's keys: " + s.scans[n].code;
            continue;
        }
        std::vector<uint64_t> own;
        for (uint64_t id : out)
            if (scanOf[id] == int(n))
                own.push_back(id);
        if (own != ids)
            return "a scan cut or split: " + s.scans[n].code;
        if (out != ids) {
            if (kind == Out::Line && !region.glueAllowed)
                return "a scan glued to other keys in a line: " + s.scans[n].code;
            if (kind == Out::Refusal && !region.refusalAllowed)
                return "a scan refused with other keys outside the overlap: " + s.scans[n].code;
        }
    }
    // Two scans told as one code: a code that nobody scanned.
    for (const World::Refusal &r : w.refused) {
        std::set<int> scans;
        for (const Key &k : r.keys)
            if (scanOf[k.id] >= 0)
                scans.insert(scanOf[k.id]);
        if (scans.size() > 1)
            return "two scans refused as one code";
    }
    // Refusals: a scan whole with no form to take it, or a person's key with no use where it
    // went, are the program's ordinary answers; any other is a refusal aloud.
    refusedAloud = false;
    for (const World::Refusal &r : w.refused) {
        const std::vector<uint64_t> ids = idsOf(r.keys);
        const bool wholeScan = std::find(scanIds.begin(), scanIds.end(), ids) != scanIds.end();
        const bool ordinary = (wholeScan && (r.noForm || w.ending)) || (r.unused && scanOf[ids.front()] < 0);
        refusedAloud = refusedAloud || !ordinary;
    }
    if (refusedAloud && !region.refusalAllowed)
        return "keys refused aloud where a person and a scanner can be told apart";
    // A person's keys in a line only where nothing can tell.
    for (const auto &line : w.lines)
        for (const Key &k : line)
            if (scanOf[k.id] < 0 && !region.glueAllowed)
                return "a person's key in a scan's line";
    // No data made of keys that were not meant for it.
    for (const std::string &quantity : w.quantities)
        if (quantity != s.quantityTyped)
            return "a quantity not the person's: " + quantity + " stored for " + s.quantityTyped;
    // A code typed on the form: a scan's whole (typed as a person's, the same line), or the
    // person's keys as they came, none of them refused in between.
    std::set<uint64_t> refusedIds;
    for (const World::Refusal &r : w.refused)
        for (const Key &k : r.keys)
            refusedIds.insert(k.id);
    // (A tap on "Cant." while a code is being typed leaves the keypad to it, here.)
    for (size_t i = 0; i < w.handCodes.size() && !s.quantityOpens; ++i) {
        const std::vector<uint64_t> &ids = w.handLines[i];
        const bool aScan = std::any_of(scanIds.begin(), scanIds.end(), [&](const std::vector<uint64_t> &scan) {
            return std::vector<uint64_t>(scan.begin(), scan.end() - 1) == ids;
        });
        const bool persons = std::all_of(ids.begin(), ids.end(), [&](uint64_t id) { return scanOf[id] < 0; }) &&
                             std::none_of(refusedIds.begin(), refusedIds.end(), [&](uint64_t id) {
                                 return !ids.empty() && scanOf[id] < 0 && id > ids.front() && id < ids.back();
                             });
        if (!aScan && !persons)
            return "a code typed by hand not the person's: " + w.handCodes[i] + " stored for " + s.handCode;
    }
    for (uint64_t answer : w.answers)
        if (!s.answerKey || answer != *s.answerKey)
            return "the question answered by another key: " + std::to_string(answer);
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

// A hundred and twenty thousand streams of this world. Each keeps the whole promise; a stream
// in a region where a person and a scanner can type the same keys may have them refused aloud,
// and only there. A stream whose catalogue was busy for a while ends as it would have without.
TEST(KeyRouting, GeneratedStreamsKeepEveryScanWholeAndEveryPersonsKeyInItsWindow)
{
    constexpr int streams = 120000;
    Generator generator(20261216);
    struct Count
    {
        int streams = 0, exact = 0, refused = 0;
    };
    std::map<std::string, Count> regions;
    int failures = 0, ordinaryRefused = 0, busyStreams = 0;
    std::map<std::string, int> failedBy;
    const int only = std::getenv("KEYROUTING_STREAM") ? std::atoi(std::getenv("KEYROUTING_STREAM")) : -1;
    for (int n = 0; n < streams; ++n) {
        const Stream s = generator.make();
        if (only >= 0 && n != only)
            continue;
        const World w = run(s, generator.catalogue);
        const Region region = regionOf(s);
        bool refusedAloud = false;
        std::string broken = promisesKept(s, w, region, refusedAloud);
        if (broken.empty() && s.busyUntil > s.busyFrom && !region.glueAllowed) {
            ++busyStreams;
            const World calm = run(s, generator.catalogue, false);
            // How each article's keys were read: whole on their own (a line, a refusal, or typed as
            // a person's code, as the screen stood when it was decided), or with other keys.
            const auto readings = [&](const World &world) {
                std::vector<int> whole(s.scans.size(), 0);
                std::vector<std::vector<uint64_t>> outputs(world.lines.size());
                for (size_t i = 0; i < world.lines.size(); ++i)
                    for (const Key &k : world.lines[i])
                        outputs[i].push_back(k.id);
                for (const auto &r : world.refused) {
                    outputs.emplace_back();
                    for (const Key &k : r.keys)
                        outputs.back().push_back(k.id);
                }
                for (size_t n = 0; n < s.scans.size(); ++n) {
                    if (!generator.catalogue.count(s.scans[n].code) || personMayTypeOf(s.scans[n], true))
                        continue;  // the catalogue reads articles only, and only a scanner's
                    std::vector<uint64_t> ids;
                    for (const Typed &typed : s.keys)
                        if (typed.scan == int(n))
                            ids.push_back(typed.key.id);
                    whole[n] = std::find(outputs.begin(), outputs.end(), ids) != outputs.end() ? 1 : 0;
                    for (const auto &[key, place] : world.typed)
                        whole[n] |= key.id == ids.front() ? 1 : 0;
                }
                return whole;
            };
            // Where the keys ended exact without the wait, they end the same with it.
            bool calmAloud = false;
            promisesKept(s, calm, region, calmAloud);
            if (!calmAloud && readings(w) != readings(calm))
                broken = "the catalogue, busy for a while, made it end otherwise:\n" + describe(s, calm);
        }
        if (s.ordinaryPace && refusedAloud && region.name == "apart")
            ++ordinaryRefused;
        Count &count = regions[region.name];
        ++count.streams;
        ++(refusedAloud ? count.refused : count.exact);
        const std::string why = region.name + ": " + broken.substr(0, broken.find(':'));
        if (!broken.empty() && ++failures && ++failedBy[why] <= 2)
            ADD_FAILURE() << "stream " << n << " (" << region.name << "): " << broken << "\n" << describe(s, w);
    }
    for (const auto &[why, count] : failedBy)
        std::printf("  failed %6d  %s\n", count, why.c_str());
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(ordinaryRefused, 0);
    std::printf("%d streams (%d with the catalogue busy for a while), by region:\n", streams, busyStreams);
    std::printf("  %7s %7s %7s  %s\n", "streams", "exact", "refused", "region");
    for (const auto &[name, count] : regions)
        std::printf("  %7d %7d %7d  %s\n", count.streams, count.exact, count.refused, name.c_str());
}

namespace {

// A stream written out: a scanner's code with its gaps (a gap over 80 ms is a pause), and a
// person's keys at given times.
struct Written
{
    Stream stream;
    uint64_t id = 1;

    Written(Place place, Input input)
    {
        stream.start = place;
        stream.input = input;
    }
    Written &scan(const std::string &code, uint64_t at, std::vector<uint64_t> gaps)
    {
        Scan scan;
        scan.code = code;
        scan.first = at;
        for (size_t i = 0; i <= code.size(); ++i) {
            if (i > 0)
                at += gaps[std::min(i - 1, gaps.size() - 1)];
            const bool enter = i == code.size();
            stream.keys.push_back(Typed{Key{enter ? keyEnter : int(code[i]), enter ? 0 : char32_t(code[i]), enter, at, 0,
                                            doubledInOneMillisecond(code, i, scan.stamps, at)},
                                        int(stream.scans.size())});
            scan.stamps.push_back(at);
        }
        scan.enter = at;
        stream.scans.push_back(scan);
        return *this;
    }
    // The scanner's key stamped at `at` pressed in the millisecond its key before was let go (a
    // loaded display reading both at once): the window system marks the press a repeat.
    Written &markedRepeat(uint64_t at)
    {
        for (Typed &typed : stream.keys)
            if (typed.scan >= 0 && typed.key.stamp == at)
                typed.key.repeat = true;
        return *this;
    }
    Written &person(char32_t character, uint64_t at, bool repeat = false)
    {
        const bool enter = character == U'\r';
        stream.keys.push_back(Typed{Key{enter ? keyEnter : int(character), enter ? 0 : character, enter, at, 0, repeat}, -1});
        return *this;
    }
    Stream done()
    {
        std::stable_sort(stream.keys.begin(), stream.keys.end(),
                         [](const Typed &a, const Typed &b) { return a.key.stamp < b.key.stamp; });
        for (Typed &typed : stream.keys)
            typed.key.id = id++;
        return stream;
    }
};

const char *whyName(Why why)
{
    switch (why) {
    case Why::NoForm: return "no form";
    case Why::Cut: return "cut";
    case Why::Uncertain: return "uncertain";
    case Why::UncertainTyping: return "uncertain typing";
    case Why::AfterRefusal: return "after a refusal";
    case Why::BeforeTap: return "before a tap";
    case Why::Unused: return "unused";
    }
    return "?";
}

// Each refusal's keys, and why it was refused.
std::string refusedText(const World &w)
{
    std::string text;
    for (const World::Refusal &r : w.refused) {
        text += "[";
        for (const Key &k : r.keys)
            text += k.printable() ? char(k.character) : '|';
        text += std::string(" ") + whyName(r.why) + "]";
    }
    return text;
}

std::string lineText(const World &w)
{
    std::string text;
    for (const auto &line : w.lines) {
        text += "[";
        for (const Key &k : line)
            text += k.printable() ? char(k.character) : '|';
        text += "]";
    }
    return text;
}

}  // namespace

// The shop's cases where timing cannot tell a person from a scanner: nothing is deleted,
// answered, glued or cut; what cannot be told is refused aloud whole, as typed.
TEST(KeyRouting, WhereTimingCannotTellNothingChangesByMistake)
{
    const std::set<std::string> catalogue{"8410000000016", "8410000000023"};
    // Keys gap ms apart with no Enter after them.
    const auto keys = [](Written written, const std::string &text, uint64_t at, uint64_t gap) {
        for (const char c : text) {
            written.person(char32_t(c), at);
            at += gap;
        }
        return written;
    };
    const auto tapAt = [](Written written, uint64_t at) {
        written.stream.quantityOpens = at;
        return written;
    };
    const struct
    {
        const char *what;
        Stream stream;
        const char *lines, *refused, *quantities;
        int deleted;
        size_t answers = 0;  // keys that answered the question
    } cases[] = {
        {"an S-code pausing 150 ms after its S, on the delete question",
         Written(Place::Question, Input::Idle).scan("S0012345", 0, {150, 8}).done(), "", "[S0012345| uncertain]", "", 0},
        {"an N-code pausing 80 ms after its N, on the delete question",
         Written(Place::Question, Input::Idle).scan("N0012345", 0, {81, 8}).done(), "", "[N0012345| uncertain]", "", 0},
        {"a code pausing after its first key on the idle form",
         Written(Place::Capture, Input::Idle).scan("8436915568206", 0, {200, 30}).done(), "", "[8436915568206| uncertain]", "", 0},
        {"a code pausing after its second key on the idle form, its two keys a scanner's pace",
         Written(Place::Capture, Input::Idle).scan("8436915568206", 0, {30, 200, 30}).done(), "[8436915568206|]", "", "",
         0},
        {"an article pausing after its second key on the idle form",
         Written(Place::Capture, Input::Idle).scan("8410000000016", 0, {30, 200, 30}).done(), "[8410000000016|]", "", "",
         0},
        {"a quantity's digit 40 ms before a scan at 10 ms a key",
         Written(Place::Capture, Input::Quantity).person(U'8', 0).scan("8410000000023", 40, {10}).person(U'5', 500)
             .person(U'0', 700).person(U'\r', 900).done(),
         "[8410000000023|]", "", "[850]", 0},
        {"a quantity's digit 57 ms after a scan's Enter, the person's Enter 89 ms later",
         Written(Place::Capture, Input::Quantity).person(U'2', 0).scan("8410000000023", 300, {10}).person(U'6', 477)
             .person(U'\r', 566).done(),
         "[8410000000023|]", "", "[26]", 0},
        {"a person's n 20 ms before a valid EAN-13 of no article scanned at 5 ms a key, on the question",
         Written(Place::Question, Input::Idle).person(U'n', 0).scan("8410004000005", 20, {5}).done(), "",
         "[n8410004000005| uncertain]", "", 0},
        {"three codes back to back, the second pausing 90 ms after its first key",
         Written(Place::Capture, Input::Idle).scan("4000001", 0, {5}).scan("4000002", 60, {90, 5})
             .scan("4000003", 210, {5}).done(),
         "[4000001|][4000003|]", "[4000002| uncertain]", "", 0},
        {"a held 0, then a code typed by hand",
         Written(Place::Capture, Input::Idle).person(U'0', 0).person(U'0', 500, true).person(U'0', 540, true)
             .person(U'0', 580, true).person(U'7', 900).person(U'7', 1100).person(U'\r', 1300).done(),
         "", "", "", 0},
        {"a scan at 1 ms a key, its doubled digits marked as repeats by the window system",
         Written(Place::Capture, Input::Idle).scan("8410000000016", 0, {1}).done(), "[8410000000016|]", "", "", 0},
        {"the same, of no article, with a quantity open",
         Written(Place::Capture, Input::Quantity).person(U'2', 0).scan("8430000000007", 1500, {1}).person(U'\r', 2000)
             .done(),
         "[8430000000007|]", "", "[2]", 0},
        // A loaded display reads the keys late and stamps them as it reads them: bunched, with a
        // stretched gap between the bunches.
        {"a scanner at 50 ms a key pausing 153 ms after its second key, two presses of its 333 "
         "stamped with the release before them (the walk's code that was cut under load)",
         Written(Place::Capture, Input::Idle).scan("4006381333936", 0, {50, 153, 50}).markedRepeat(503)
             .markedRepeat(553).done(),
         "", "[4006381333936| uncertain]", "", 0},
        {"the same code, its 0 after a 250 ms pause stamped with the release of the 0 before it",
         Written(Place::Capture, Input::Idle).scan("4006381333936", 0, {50, 250, 50}).markedRepeat(300).done(), "",
         "[4006381333936| uncertain]", "", 0},
        {"a scanner at 70 ms a key pausing after its first and third keys, its ninth key read 36 ms late",
         Written(Place::Capture, Input::Idle)
             .scan("6577938350599", 0, {300, 70, 400, 70, 70, 70, 70, 106, 34, 70, 70, 70, 70}).done(),
         "", "[6577938350599| uncertain]", "", 0},
        {"the same with an article: the catalogue vouches for it",
         Written(Place::Capture, Input::Idle)
             .scan("8410000000016", 0, {300, 70, 400, 70, 70, 70, 70, 106, 34, 70, 70, 70, 70}).done(),
         "[8410000000016|]", "", "", 0},
        {"a scan at 5 ms a key of no article, two of its keys stamped in one millisecond after a "
         "gap stretched 5 ms (a loaded display)",
         Written(Place::Capture, Input::Idle).scan("8430004", 0, {5, 5, 10, 0, 5, 5, 5}).done(), "[8430004|]", "", "",
         0},
        {"the same code, its Enter read 16 ms late (nothing after it shows the wait)",
         Written(Place::Capture, Input::Idle).scan("8430003", 0, {5, 5, 5, 5, 5, 5, 21}).done(), "[8430003|]", "", "",
         0},
        {"a barcode of no article at 60 ms a key, its Enter read 35 ms late, a piece of its own: a line",
         Written(Place::Capture, Input::Idle).scan("8430000000014", 0, {60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 95})
             .done(),
         "[8430000000014|]", "", "", 0},
        {"a barcode of no article at 5 ms a key, six keys held 30 ms and stamped at once",
         Written(Place::Capture, Input::Idle)
             .scan("8430000000014", 0, {5, 5, 32, 0, 1, 0, 1, 0, 1, 5, 5, 5, 5, 5}).done(),
         "[8430000000014|]", "", "", 0},
        {"the same at 10 ms a key, two keys held 18 ms: the key after them, on time, 2 ms later",
         Written(Place::Capture, Input::Idle)
             .scan("8430000000014", 0, {10, 10, 28, 0, 2, 10, 10, 10, 10, 10, 10, 10, 10}).done(),
         "[8430000000014|]", "", "", 0},
        {"a person's 5 18 ms before a scan at 3 ms a key, its first gap 1 ms: glued, not a display's bunch",
         Written(Place::Capture, Input::Idle).person(U'5', 0).scan("H0319-6CW/EC", 18, {1, 3, 2, 3, 2, 2, 3, 3, 3, 3, 3, 1})
             .done(),
         "", "[5H0319-6CW/EC| uncertain]", "", 0},
        // Read late or a pause: the key after it tells, against the scanner's own pace.
        {"a scanner at about 60 ms a key pausing after its first two keys, its fifth key read 27 ms late",
         Written(Place::Capture, Input::Idle)
             .scan("8436915568206", 0, {308, 162, 64, 87, 52, 60, 60, 60, 60, 60, 60, 60, 60}).done(),
         "", "[8436915568206| uncertain]", "", 0},
        {"a scanner at 8 ms a key pausing 85 ms after its third key: as long as two gaps of a slow "
         "scanner, but a pause at this one's pace",
         Written(Place::Capture, Input::Idle).scan("35562061", 0, {9, 9, 85, 7, 9, 8, 7, 8}).done(), "[35562061|]", "",
         "", 0},
        {"a scanner's longest pause stamped 10 ms longer by a loaded display",
         Written(Place::Capture, Input::Idle).scan("K1186LE-3W", 0, {43, 35, 40, 41, 32, 36, 37, 36, 1010, 11}).done(),
         "[K1186LE-3W|]", "", "", 0},
        {"a person's 7 94 ms before a scan at about 40 ms a key: one key read late, or a person's glued",
         Written(Place::Capture, Input::Idle).person(U'7', 0).scan("09110P", 94, {45, 50, 41, 42, 34, 36}).done(), "",
         "[709110P| uncertain]", "", 0},
        {"a person's n 33 ms before an article at 1 ms a key, its keys stamped 0,0,1,1,18,0 ms apart",
         Written(Place::Question, Input::Idle).person(U'n', 0)
             .scan("8410000000016", 33, {0, 0, 1, 1, 18, 0, 1, 1, 0, 1, 1, 0, 1}).done(),
         "[8410000000016|]", "", "", 0, 1},
        {"a person's 5 19 ms before a barcode of no article at 1 ms a key, stamped the same way",
         Written(Place::Capture, Input::Idle).person(U'5', 0)
             .scan("8410004000005", 19, {0, 0, 1, 1, 18, 0, 1, 1, 0, 1, 1, 0, 1}).done(),
         "", "[58410004000005| uncertain]", "", 0},
        // Each refusal tells why.
        {"a quantity's digits, 5 45 ms before a scan of no article, a 0 55 ms after its Enter",
         Written(Place::Capture, Input::Quantity).person(U'8', 0).person(U'5', 200).scan("8430000000007", 245, {5})
             .person(U'0', 365).person(U'\r', 485).done(),
         "", "[858430000000007| uncertain][0| after a refusal]", "", 0},
        {"a scan whose Enter never comes, on the idle form",
         keys(Written(Place::Capture, Input::Idle), "8410000000016", 0, 5).done(), "", "[8410000000016 cut]", "", 0},
        {"a person's 2 held when Cant. is tapped", tapAt(Written(Place::Capture, Input::Idle).person(U'2', 0), 300).done(),
         "", "[2 before a tap]", "", 0},
        {"a digit on the question", Written(Place::Question, Input::Idle).person(U'5', 0).done(), "", "[5 unused]", "",
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const World w = run(c.stream, catalogue);
        EXPECT_EQ(lineText(w), c.lines) << describe(c.stream, w);
        EXPECT_EQ(refusedText(w), c.refused) << describe(c.stream, w);
        std::string quantities;
        for (const std::string &q : w.quantities)
            quantities += "[" + q + "]";
        EXPECT_EQ(quantities, c.quantities);
        EXPECT_EQ(w.deleted, c.deleted);
        EXPECT_EQ(w.answers.size(), c.answers) << describe(c.stream, w);
    }
    // The held key's repeats are the person's, typed as the person typed them.
    const World held = run(cases[9].stream, catalogue);
    EXPECT_EQ(held.handCodes, (std::vector<std::string>{"000077"}));
}

// A field that expects no code (the server's address): a person's typing is taken as it comes,
// a scan is refused aloud whole and never typed into it nor accepted, and a burst closed by
// Enter, which a slow scanner may have typed, is refused whole rather than accepted cut.
TEST(KeyRouting, AFieldThatExpectsNoCodeTakesTypingAndNeverAScan)
{
    const auto settings = [] {
        Written written(Place::Settings, Input::Idle);
        written.stream.formOpen = false;
        return written;
    };
    const auto typing = [](Written written, const std::string &text, uint64_t at, uint64_t gap) {
        for (const char c : text) {
            written.person(char32_t(c), at);
            at += gap;
        }
        return written;
    };
    const struct
    {
        const char *what;
        Stream stream;
        const char *field, *refused;
        bool accepted;
    } cases[] = {
        {"a person's address at 150 ms a key, accepted 200 ms later",
         typing(settings(), "tienda7", 0, 150).person(U'\r', 1100).done(), "tienda7", "", true},
        {"a person's address at 80-600 ms a key, left unaccepted",
         settings().person(U'a', 0).person(U'b', 80).person(U'c', 680).person(U'd', 1000).done(), "abcd", "", false},
        {"a scan with its Enter at once", settings().scan("8410000008371", 0, {5}).done(), "", "[8410000008371| no form]", false},
        {"a scan with its Enter 200 ms after the digits",
         settings().scan("8410000008371", 0, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 200}).done(), "",
         "[8410000008371| uncertain typing]",
         false},
        {"a scan pausing 150 ms after its seventh digit",
         settings().scan("8410000008371", 0, {5, 5, 5, 5, 5, 5, 150, 5}).done(), "", "[8410000008371| no form]", false},
        {"a scan two seconds after a person's typing",
         typing(settings(), "tienda", 0, 150).scan("8410000008371", 3000, {5}).done(), "tienda", "[8410000008371| no form]",
         false},
        {"a burst of eight keys at 50 ms closed by its Enter",
         typing(settings(), "servidor", 0, 50).person(U'\r', 400).done(), "", "[servidor| uncertain typing]", false},
        {"a held key repeating through a scan",
         settings().person(U'e', 0).person(U'e', 300, true).person(U'e', 340, true).person(U'e', 380, true)
             .person(U'e', 420, true).person(U'e', 460, true).scan("8410000008371", 400, {5}).done(),
         "eeeeee", "[8410000008371| no form]", false},
        {"a fast typist's address at 10 ms a key, no Enter",
         typing(settings(), "servidor.tienda.test", 0, 10).done(), "servidor.tienda.test", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const World w = run(c.stream, {});
        EXPECT_EQ(w.field, c.field) << describe(c.stream, w);
        EXPECT_EQ(refusedText(w), c.refused) << describe(c.stream, w);
        EXPECT_EQ(w.accepted, c.accepted) << describe(c.stream, w);
    }
}
