// The keyboard's routing on a virtual clock: a world of scanners, a person and a loaded display,
// written in its own terms, and every stream of it checked for what the README promises. Named
// cases first (the faults seen on the real program), then generated streams.
#include "scanner/keys/KeyRouting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace KeyRouting;

namespace {

constexpr int keyEnter = 0x01000004;
constexpr int keyEscape = 0x01000000;

// ---- The world, in its own terms.
// A scanner types a code of 4-14 characters at 1-40 ms a key and closes it with Enter.
constexpr int scannerFastestMs = 1, scannerSlowestMs = 40;
// A loaded display stamps keys as it reads them: it may read a scan's first key up to 50 ms
// before its second, an Enter up to 500 ms late, and stall 100-500 ms anywhere, after which the
// keys it held come bunched, 0-1 ms apart.
constexpr int displayFirstKeyMs = 50, displayLateEnterMs = 500, displayStallFromMs = 100, displayStallToMs = 500;
// A person types 60-800 ms a key, with roll-over pairs under 40 ms and bursts of 2-3 keys. (A
// person's keys that a stall bunches are as fast as a scanner's: the README's stated limit.)
constexpr int personFastestMs = 60, personSlowestMs = 800, personRollMs = 39;

std::string narrow(const std::u32string &text)
{
    return std::string(text.begin(), text.end());
}

std::string codeOf(const std::vector<Key> &keys)
{
    std::string code;
    for (const Key &key : keys)
        if (key.printable())
            code += char(key.character);
    return code;
}

// Where the keyboard is, as the Parts send keys there.
enum class Place { Capture, Expected, Quantity, Question, Settings, Main };

const char *placeName(Place place)
{
    switch (place) {
    case Place::Capture: return "capture form";
    case Place::Expected: return "form on its way";
    case Place::Quantity: return "\"Cant.\"";
    case Place::Question: return "question";
    case Place::Settings: return "settings field";
    case Place::Main: return "main window";
    }
    return "?";
}

bool answersQuestion(const Key &key)
{
    return key.enter || key.key == keyEscape || key.character == U'S' || key.character == U'N';
}

// The screen of the program as far as keys can tell, and what the keys did to it.
struct World : Screen
{
    Place place = Place::Capture;
    std::string code;   // a code typed on the capture form
    std::vector<uint64_t> codeKeys;
    std::string quantity;
    std::vector<uint64_t> quantityKeys;
    std::set<std::string> catalogue;
    std::optional<uint64_t> formArrivesAt;  // a form on its way shows then
    uint64_t now = 0;

    struct Made
    {
        std::string code;
        std::vector<uint64_t> keys;
    };
    std::vector<Made> lines;       // lines of the form, from kept scans or from typing
    std::vector<Made> quantities;  // quantities confirmed
    std::vector<std::pair<uint64_t, char32_t>> answers;  // keys that answered a question
    std::vector<uint64_t> fieldKeys;                     // keys typed into the settings' field
    std::vector<std::pair<Key, uint64_t>> handedOn;      // every Type, with the time it was handed on
    std::vector<Action> refused;

    Form form() const override
    {
        switch (place) {
        case Place::Capture: return code.empty() ? Form::Idle : Form::Code;
        case Place::Expected: return Form::Expected;
        case Place::Quantity: return Form::Quantity;
        case Place::Question: return Form::Busy;
        case Place::Settings:
        case Place::Main: return Form::None;
        }
        return Form::None;
    }
    bool formHolds() const override { return place == Place::Capture || place == Place::Quantity; }
    bool takesScansAsTyping() const override { return false; }
    bool answersEnter() const override { return place == Place::Question || place == Place::Settings; }
    bool expectsNoCode() const override { return place == Place::Settings; }
    bool uses(const Key &key) const override
    {
        switch (place) {
        case Place::Question: return answersQuestion(key);
        case Place::Main: return !key.printable();
        default: return true;
        }
    }
    std::optional<bool> isArticle(const std::u32string &typed) const override
    {
        return catalogue.count(narrow(typed)) > 0;
    }

    void tick(uint64_t at)
    {
        now = at;
        if (formArrivesAt && at >= *formArrivesAt && place == Place::Expected)
            place = Place::Capture;
    }

    void type(const Key &key)
    {
        handedOn.push_back({key, now});
        switch (place) {
        case Place::Capture:
        case Place::Expected:
            if (key.enter) {
                if (!code.empty())
                    lines.push_back({code, codeKeys});
                code.clear();
                codeKeys.clear();
            } else if (key.printable()) {
                code += char(key.character);
                codeKeys.push_back(key.id);
            }
            break;
        case Place::Quantity:
            if (key.enter) {
                quantities.push_back({quantity, quantityKeys});
                quantity.clear();
                quantityKeys.clear();
                place = Place::Capture;
            } else if (key.printable()) {
                quantity += char(key.character);
                quantityKeys.push_back(key.id);
            }
            break;
        case Place::Question:
            if (answersQuestion(key)) {
                answers.push_back({key.id, key.character});
                place = Place::Capture;
            }
            break;
        case Place::Settings:
            if (key.printable())
                fieldKeys.push_back(key.id);
            break;
        case Place::Main: break;
        }
    }

    void act(const Action &action)
    {
        switch (action.kind) {
        case Action::Type: type(action.keys.front()); break;
        case Action::Line: {
            if (action.toForm) {  // keys typed for the form on its way: as typed
                for (const Key &key : action.keys)
                    type(key);
                break;
            }
            Made made{codeOf(action.keys), {}};
            for (const Key &key : action.keys)
                if (key.printable())
                    made.keys.push_back(key.id);
            lines.push_back(made);
            break;
        }
        case Action::Refuse: refused.push_back(action); break;
        }
    }
};

struct Typist
{
    std::vector<Key> keys;
    uint64_t nextId = 1;

    void add(int code, char32_t character, bool enter, uint64_t stamp, bool repeat = false)
    {
        Key key;
        key.key = code;
        key.character = character;
        key.enter = enter;
        key.stamp = stamp;
        key.id = nextId++;
        key.repeat = repeat;
        keys.push_back(key);
    }
    // Characters at the given stamps, then Enter at the last stamp given (one more than the text).
    std::vector<uint64_t> type(const std::string &text, const std::vector<uint64_t> &stamps, bool enter = true)
    {
        std::vector<uint64_t> ids;
        for (size_t i = 0; i < text.size(); ++i) {
            ids.push_back(nextId);
            add(int(text[i]), char32_t(text[i]), false, stamps[i]);
        }
        if (enter) {
            ids.push_back(nextId);
            add(keyEnter, 0, true, stamps[text.size()]);
        }
        return ids;
    }
};

// Plays the keys in stamp order on a perfect clock: after each key, and whenever the router asks
// to be woken, everything due is handed on.
void play(World &world, std::vector<Key> keys, uint64_t until = 0)
{
    std::stable_sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) { return a.stamp < b.stamp; });
    Router router(world);
    const auto drain = [&](uint64_t now) {
        world.tick(now);
        for (int guard = 0; guard < 10000; ++guard) {
            const std::optional<Action> action = router.next(now);
            if (!action)
                return;
            world.act(*action);
        }
        ADD_FAILURE() << "the router never stops";
    };
    uint64_t now = 0;
    size_t next = 0;
    const uint64_t end = std::max<uint64_t>(until, keys.empty() ? 0 : keys.back().stamp + 3000);
    while (now <= end) {
        std::optional<uint64_t> wake = router.wakeAt();
        if (world.formArrivesAt && world.place == Place::Expected)
            wake = std::min(wake.value_or(UINT64_MAX), *world.formArrivesAt);
        const uint64_t keyAt = next < keys.size() ? keys[next].stamp : UINT64_MAX;
        const uint64_t at = std::min(keyAt, std::max(now + 1, wake.value_or(UINT64_MAX)));
        if (at == UINT64_MAX || at > end)
            break;
        now = at;
        world.tick(now);
        if (keyAt == now) {
            router.key(keys[next++]);
            drain(now);
            while (next < keys.size() && keys[next].stamp == now) {
                router.key(keys[next++]);
                drain(now);
            }
        } else {
            drain(now);
        }
    }
    drain(end + 10000);
    // The person then taps "OK" or "No": the form is idle, and takes what waited for it.
    if (world.place == Place::Quantity || world.place == Place::Question) {
        world.place = Place::Capture;
        drain(end + 20000);
    }
}

std::vector<uint64_t> steady(uint64_t from, size_t count, uint64_t gapMs)
{
    std::vector<uint64_t> stamps;
    for (size_t i = 0; i < count; ++i)
        stamps.push_back(from + i * gapMs);
    return stamps;
}

// Stamps from gaps (the first key at from).
std::vector<uint64_t> fromGaps(uint64_t from, const std::vector<uint64_t> &gaps)
{
    std::vector<uint64_t> stamps{from};
    for (const uint64_t g : gaps)
        stamps.push_back(stamps.back() + g);
    return stamps;
}

// ---- Named cases.

// The gaps the program logged for ordinary scans refused on a loaded display (issue of the
// keys), and the unevenness a walk puts in by hand: on the open form, each is its line.
TEST(KeyRouting, AScanOnTheOpenFormIsItsLineWhateverTheDisplayDidToItsStamps)
{
    const std::string code = "8410000000030";
    const std::vector<std::vector<uint64_t>> gapsOf = {
        {19, 4, 6, 5, 4, 5, 9, 5, 7, 4, 4, 4, 5},
        {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {1, 28, 123, 0, 0, 0, 25, 30, 30, 30, 30, 30, 30},
        {3, 15, 6, 3, 3, 3, 3, 3, 4, 5, 3, 3, 180},
        {45, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
        {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 350},
        {3, 3, 3, 400, 0, 1, 0, 0, 1, 0, 3, 3, 3},
    };
    for (const Place place : {Place::Capture, Place::Expected, Place::Quantity, Place::Question}) {
        for (const std::vector<uint64_t> &gaps : gapsOf) {
            World world;
            world.place = place;
            if (place == Place::Expected)
                world.formArrivesAt = 2000;
            Typist scanner;
            scanner.type(code, fromGaps(100, gaps));
            play(world, scanner.keys);
            std::vector<std::string> lines;
            for (const World::Made &line : world.lines)
                lines.push_back(line.code);
            EXPECT_EQ(lines, std::vector<std::string>{code}) << placeName(place) << ", gaps " << gaps[0] << " "
                                                             << gaps[1] << " " << gaps[2] << "...";
            EXPECT_TRUE(world.refused.empty()) << placeName(place);
            EXPECT_TRUE(world.quantities.empty() || world.quantities.front().keys.empty()) << placeName(place);
            EXPECT_TRUE(world.answers.empty()) << placeName(place);
        }
    }
}

// A person's last digit and Enter rolled 15-39 ms apart in "Cant.": the quantity, no line.
TEST(KeyRouting, APersonsDigitAndEnterRolledInAQuantityAreTheQuantity)
{
    for (const uint64_t roll : {15u, 25u, 39u}) {
        World world;
        world.place = Place::Quantity;
        Typist person;
        person.type("12", {100, 400, 400 + roll});
        play(world, person.keys);
        ASSERT_EQ(world.quantities.size(), 1u) << roll;
        EXPECT_EQ(world.quantities.front().code, "12") << roll;
        EXPECT_TRUE(world.lines.empty()) << roll;
        EXPECT_TRUE(world.refused.empty()) << roll;
    }
}

// On a question, a person's key right before a scan, or a scan whose first key is the question's
// answer: the catalogue or the barcode's check digit tells the person's key, and no letter of a
// scan answers the question.
TEST(KeyRouting, OnAQuestionNoKeyOfAScanAnswersIt)
{
    struct Case
    {
        const char *name;
        std::string personKey;  // typed before the scan, or empty
        uint64_t before;        // that many ms before it
        std::string scan;
        uint64_t pace;
        std::string line;        // the line the scan becomes
        const char *answeredBy;  // the answer the person's key gave, or null
    };
    const std::vector<Case> cases = {
        {"a person's n 30 ms before an EAN-13", "N", 30, "8410004000012", 20, "8410004000012", "N"},
        {"a person's n 35 ms before an EAN-13 at 45 ms a key's first gap", "N", 35, "8410004000012", 30, "8410004000012",
         "N"},
        {"a shop code starting with S, first key 45 ms early", "", 0, "SKU-4471", 3, "SKU-4471", nullptr},
        {"a shop code starting with N at 10 ms a key", "", 0, "N0012345", 10, "N0012345", nullptr},
    };
    for (const Case &test : cases) {
        World world;
        world.place = Place::Question;
        Typist keys;
        uint64_t start = 1000;
        if (!test.personKey.empty())
            keys.type(test.personKey, {start - test.before}, false);
        std::vector<uint64_t> stamps = steady(start, test.scan.size() + 1, test.pace);
        if (test.personKey.empty() && test.pace < 10)
            for (size_t i = 1; i < stamps.size(); ++i)
                stamps[i] += 45 - test.pace;  // the first key read 45 ms early
        keys.type(test.scan, stamps);
        play(world, keys.keys);
        std::vector<std::string> lines;
        for (const World::Made &line : world.lines)
            lines.push_back(line.code);
        EXPECT_EQ(lines, std::vector<std::string>{test.line}) << test.name;
        if (test.answeredBy) {
            ASSERT_EQ(world.answers.size(), 1u) << test.name;
            EXPECT_EQ(world.answers.front().second, char32_t(test.answeredBy[0])) << test.name;
        } else {
            EXPECT_TRUE(world.answers.empty()) << test.name;
        }
        EXPECT_TRUE(world.refused.empty()) << test.name;
    }
}

// A person's digit stamped 0-19 ms before a scan of an EAN-13 the catalogue lacks, in "Cant.":
// the check digit tells the digit from the code; the quantity gets the digit, the code its line.
TEST(KeyRouting, ACheckDigitTellsAPersonsDigitGluedToAScan)
{
    for (const uint64_t before : {0u, 2u, 19u}) {
        World world;
        world.place = Place::Quantity;
        Typist keys;
        keys.type("5", {1000 - before}, false);
        keys.type("8410000000030", steady(1000, 14, 10));
        keys.type("", {1800});  // the person's Enter confirms the quantity
        play(world, keys.keys);
        ASSERT_EQ(world.quantities.size(), 1u) << before;
        EXPECT_EQ(world.quantities.front().code, "5") << before;
        ASSERT_EQ(world.lines.size(), 1u) << before;
        EXPECT_EQ(world.lines.front().code, "8410000000030") << before;
    }
}

// A scanner slower than a person's fastest key in "Cant." types like a person: the form refuses
// the quantity for its length (not the router). A run as fast as a scanner's never enters it.
TEST(KeyRouting, AScanNeverEntersAQuantity)
{
    for (const uint64_t pace : {1u, 10u, 30u, 40u}) {
        World world;
        world.place = Place::Quantity;
        Typist keys;
        keys.type("8410000000030", steady(1000, 14, pace));
        keys.type("7", {3000}, true);
        keys.keys.back().stamp = 3300;
        play(world, keys.keys);
        ASSERT_EQ(world.quantities.size(), 1u) << pace;
        EXPECT_EQ(world.quantities.front().code, "7") << pace;
        ASSERT_EQ(world.lines.size(), 1u) << pace;
        EXPECT_EQ(world.lines.front().code, "8410000000030") << pace;
    }
}

// A refusal refuses only its own code: the keys typed after it go where they were meant.
TEST(KeyRouting, ARefusalRefusesOnlyItsOwnCode)
{
    World world;
    world.place = Place::Settings;
    Typist keys;
    keys.type("8410000000030", steady(1000, 14, 5));     // a scan: no form takes it
    keys.type("server", fromGaps(1200, {90, 120, 80, 150, 100, 110}), false);
    play(world, keys.keys);
    ASSERT_EQ(world.refused.size(), 1u);
    EXPECT_EQ(codeOf(world.refused.front().keys), "8410000000030");
    EXPECT_EQ(world.refused.front().why, Why::NoForm);
    EXPECT_EQ(world.fieldKeys.size(), 6u);
}

// A run as fast as a scanner's whose Enter never comes is refused by name, with its keys only
// (in the settings, where typing changes nothing until accepted, it is a fast typist's, typed);
// a held key's repeats never join a run.
TEST(KeyRouting, ACutRunIsRefusedAndRepeatsJoinNoRun)
{
    {
        World world;
        world.place = Place::Settings;
        Typist keys;
        keys.type("idor", steady(1000, 4, 45), false);
        play(world, keys.keys);
        EXPECT_TRUE(world.refused.empty());
        EXPECT_EQ(world.fieldKeys.size(), 4u);
    }
    {
        World world;
        world.place = Place::Quantity;
        Typist keys;
        keys.type("841000", steady(1000, 6, 5), false);
        keys.type("5", {2000}, true);
        keys.keys.back().stamp = 2300;
        play(world, keys.keys);
        ASSERT_EQ(world.refused.size(), 1u);
        EXPECT_EQ(codeOf(world.refused.front().keys), "841000");
        EXPECT_EQ(world.refused.front().why, Why::Cut);
        ASSERT_EQ(world.quantities.size(), 1u);
        EXPECT_EQ(world.quantities.front().code, "5");
    }
    {
        // On the capture form every key joins the code typed next: the repeats are refused as
        // one, and only the key's press is typed (a person's key right before a scan joins it).
        World world;
        world.place = Place::Capture;
        Typist keys;
        keys.add('0', U'0', false, 500);
        for (uint64_t t = 750; t < 1400; t += 30)
            keys.add('0', U'0', false, t, true);
        keys.type("8410000000030", steady(1550, 14, 10));
        play(world, keys.keys);
        ASSERT_EQ(world.lines.size(), 1u);
        EXPECT_EQ(world.lines.front().code, "08410000000030");
        ASSERT_EQ(world.refused.size(), 1u);
        EXPECT_EQ(world.refused.front().why, Why::Held);
        EXPECT_EQ(codeOf(world.refused.front().keys), std::string(22, '0'));
    }
    {
        World world;
        world.place = Place::Quantity;
        Typist keys;
        keys.add('0', U'0', false, 500);
        for (uint64_t t = 750; t < 1400; t += 30)
            keys.add('0', U'0', false, t, true);
        keys.type("8410000000030", steady(1000, 14, 10));
        play(world, keys.keys);
        ASSERT_EQ(world.lines.size(), 1u);
        EXPECT_EQ(world.lines.front().code, "8410000000030");
        EXPECT_TRUE(world.refused.empty());
    }
}

// A scanner's doubled character pressed again as it was let go, which the window system marks a
// repeat: it stays in its code (a held key's repeats come 200 ms after its press at the soonest).
TEST(KeyRouting, AScannersDoubledCharacterMarkedARepeatStaysInItsCode)
{
    World world;
    world.place = Place::Question;
    Typist keys;
    keys.type("8430003", steady(1000, 8, 5));
    keys.keys[4].repeat = keys.keys[5].repeat = true;  // the second and third 0
    play(world, keys.keys);
    ASSERT_EQ(world.lines.size(), 1u);
    EXPECT_EQ(world.lines.front().code, "8430003");
    EXPECT_TRUE(world.refused.empty());
    EXPECT_TRUE(world.answers.empty());
}

// ---- Generated streams.

struct Stream
{
    Place place;
    bool scanner = false, person = false;
    std::string code;
    std::vector<uint64_t> scanIds;  // the scan's characters and Enter
    std::vector<uint64_t> personIds;
    bool limit = false;  // a stated limit may apply
    bool firstKeyOnly = false;  // ... to the scan's first key alone
    const char *limitName = "";
};

struct Tally
{
    int streams = 0, exact = 0, refused = 0, limit = 0, faults = 0;
};

std::string randomCode(std::mt19937 &random, const std::set<std::string> &catalogue)
{
    std::uniform_int_distribution<int> kind(0, 3);
    switch (kind(random)) {
    case 0: {  // an EAN-13
        std::string body = "84";
        for (int i = 0; i < 10; ++i)
            body += char('0' + random() % 10);
        int sum = 0;
        for (size_t i = 0; i < 12; ++i)
            sum += int(body[i] - '0') * ((12 - i) % 2 == 1 ? 3 : 1);
        return body + char('0' + (10 - sum % 10) % 10);
    }
    case 1: {  // an article of the catalogue
        auto it = catalogue.begin();
        std::advance(it, random() % catalogue.size());
        return *it;
    }
    default: {  // a shop code of 4-14 characters
        static const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-/.";
        const size_t length = 4 + random() % 11;
        std::string code;
        for (size_t i = 0; i < length; ++i)
            code += (i == 0 || random() % 3) ? alphabet[random() % 10] : alphabet[random() % alphabet.size()];
        return code;
    }
    }
}

// A code the catalogue lacks that ends in a valid EAN-13 one key shorter, or after a gap of the
// display's (an early first key, a stall) in a valid EAN-13 or EAN-8: the README's stated limit.
bool endsInABarcode(const std::string &code, const std::set<std::string> &catalogue, const std::vector<uint64_t> &stamps)
{
    const auto checked = [](const std::string &text) {
        std::u32string wide(text.begin(), text.end());
        return isCheckedBarcode(wide);
    };
    if (catalogue.count(code) || checked(code))
        return false;
    for (size_t i = 1; i + scanKeys <= code.size(); ++i) {
        const std::string tail = code.substr(i);
        const bool joined = i == 1 || stamps[i] - stamps[i - 1] > scanGapMs;
        if (!joined)
            continue;
        if (catalogue.count(tail) || (checked(tail) && (tail.size() == 13 || (tail.size() == 8 && stamps[i] - stamps[i - 1] > scanGapMs))))
            return true;
    }
    return false;
}

// A scanner's stamps for a code of n characters and its Enter, with the display's unevenness.
std::vector<uint64_t> scannerStamps(std::mt19937 &random, uint64_t from, size_t n, bool &stallAfterFirst)
{
    const uint64_t pace = scannerFastestMs + random() % (scannerSlowestMs - scannerFastestMs + 1);
    std::vector<uint64_t> gaps;
    for (size_t i = 0; i < n; ++i)
        gaps.push_back(pace);
    const int uneven = int(random() % 4);
    stallAfterFirst = false;
    if (uneven == 1 && pace < uint64_t(displayFirstKeyMs))  // the first key read early
        gaps[0] = pace + random() % (displayFirstKeyMs - pace + 1);
    if (uneven == 2)  // the Enter read late
        gaps[n - 1] = pace + random() % (displayLateEnterMs + 1);
    uint64_t start = from;
    if (uneven == 3) {  // a stall, then the keys held meanwhile bunched (before the first key too)
        const size_t at = random() % (n + 1);
        const uint64_t stall = displayStallFromMs + random() % (displayStallToMs - displayStallFromMs + 1);
        const size_t held = std::max<uint64_t>(1, stall / pace);
        if (at == n) {
            start += stall;
            for (size_t k = 0; k < std::min(held, n); ++k)
                gaps[k] = random() % 2;
        } else {
            gaps[at] = pace + stall;
            for (size_t k = 1; k <= held && at + k < n; ++k)
                gaps[at + k] = random() % 2;
            stallAfterFirst = at == 0;
        }
    }
    std::vector<uint64_t> stamps{start};
    for (const uint64_t g : gaps)
        stamps.push_back(stamps.back() + g);
    return stamps;
}

// A person's keys for the place, at a person's pace: their text and stamps.
std::pair<std::string, std::vector<uint64_t>> personKeys(std::mt19937 &random, Place place, uint64_t from)
{
    std::string text;
    switch (place) {
    case Place::Question: text = random() % 2 ? "S" : "N"; break;
    case Place::Settings: text = "srv" + std::to_string(random() % 100); break;
    default: text = std::to_string(1 + random() % 99); break;
    }
    std::vector<uint64_t> stamps{from};
    int rolled = 0;  // keys of the burst so far
    for (size_t i = 1; i <= text.size(); ++i) {
        const bool roll = rolled < 2 && random() % 5 == 0;  // a roll-over, in a burst of 2-3 keys
        rolled = roll ? rolled + 1 : 0;
        stamps.push_back(stamps.back() +
                         (roll ? 2 + random() % (personRollMs - 1) : personFastestMs + random() % (personSlowestMs - personFastestMs)));
    }
    return {text, stamps};
}

void checkStream(const Stream &stream, const World &world, Tally &tally, std::string &fault)
{
    const auto has = [](const std::vector<uint64_t> &ids, uint64_t id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    const bool needsForm = stream.place == Place::Settings || stream.place == Place::Main;
    bool exact = true, refusedAloud = false;
    // No scan key lands in a field, a quantity or an answer (but where a stated limit says so).
    for (const uint64_t id : stream.scanIds) {
        if (stream.limit && (!stream.firstKeyOnly || id == stream.scanIds.front()))
            continue;
        if (has(world.fieldKeys, id))
            fault = "a scan's key typed into the settings' field";
        for (const World::Made &made : world.quantities)
            if (has(made.keys, id))
                fault = "a scan's key typed into a quantity";
        for (const auto &answer : world.answers)
            if (answer.first == id)
                fault = "a scan's key answered the question";
    }
    if (stream.scanner) {
        // Its line, whole, once; or refused whole by name where no form takes it.
        int whole = 0, partial = 0;
        for (const World::Made &line : world.lines) {
            const size_t mine = size_t(std::count_if(line.keys.begin(), line.keys.end(), [&](uint64_t id) { return has(stream.scanIds, id); }));
            if (mine == stream.code.size() && line.code == stream.code)
                ++whole;
            else if (mine > 0)
                partial++;
        }
        int refusedWhole = 0;
        for (const Action &refusal : world.refused) {
            const size_t mine = size_t(std::count_if(refusal.keys.begin(), refusal.keys.end(), [&](const Key &k) { return has(stream.scanIds, k.id); }));
            if (mine > 0 && refusal.why == Why::NoForm && needsForm && codeOf(refusal.keys) == stream.code)
                ++refusedWhole;
            else if (mine > 0)
                ++partial;
        }
        if (needsForm) {
            exact = refusedWhole == 1 && whole == 0 && partial == 0;
            refusedAloud = exact;
        } else {
            exact = whole == 1 && partial == 0 && refusedWhole == 0;
        }
        if (!exact && !stream.limit && !stream.person && fault.empty())
            fault = "a scanner alone is not stored whole once (" + std::to_string(whole) + " whole, " +
                    std::to_string(partial) + " in pieces)";
    }
    if (stream.person) {
        // Every key of the person handed on, in order, none refused; a lone key at a person's
        // pace within 50 ms.
        std::vector<uint64_t> order;
        for (const auto &[key, at] : world.handedOn)
            if (has(stream.personIds, key.id))
                order.push_back(key.id);
        for (const Action &refusal : world.refused)
            for (const Key &key : refusal.keys)
                if (has(stream.personIds, key.id) && !(stream.scanner && stream.limit))
                    fault = "a person's key refused";
        for (const World::Made &line : world.lines)
            for (const uint64_t id : line.keys)
                if (has(stream.personIds, id) && !(stream.scanner && stream.limit) && stream.place != Place::Capture &&
                    stream.place != Place::Expected)
                    fault = "a person's key in a line";
        if (!std::is_sorted(order.begin(), order.end()))
            fault = "a person's keys out of order";
        if (!stream.scanner && order.size() != stream.personIds.size())
            fault = "a person's key lost";
        if (order.size() != stream.personIds.size())
            exact = false;
        // A key at a person's pace is handed on within holdMs; a roll-over pair waits at most for
        // the key after it or a pause. (Keys for a form on its way wait for the form.)
        if (!stream.scanner && stream.place != Place::Expected)
            for (size_t i = 0; i < stream.personIds.size(); ++i) {
                const auto handed = std::find_if(world.handedOn.begin(), world.handedOn.end(),
                                                 [&](const auto &entry) { return entry.first.id == stream.personIds[i]; });
                if (handed == world.handedOn.end())
                    continue;
                const uint64_t stamp = handed->first.stamp;
                const auto stampOf = [&](size_t j) {
                    for (const auto &entry : world.handedOn)
                        if (entry.first.id == stream.personIds[j])
                            return entry.first.stamp;
                    return stamp;
                };
                // The last key of its burst.
                size_t last = i;
                while (last + 1 < stream.personIds.size() && stampOf(last + 1) - stampOf(last) < uint64_t(personFastestMs))
                    ++last;
                const bool rolledBefore = i > 0 && stamp - stampOf(i - 1) < uint64_t(personFastestMs);
                const uint64_t allowed =
                    rolledBefore || last > i ? stampOf(last) - stamp + scanGapMs + stallMs + 2 : holdMs + 1;
                if (handed->second - stamp > allowed)
                    fault = "a person's key held " + std::to_string(handed->second - stamp) + " ms";
            }
    }
    if (!fault.empty())
        ++tally.faults;
    else if (refusedAloud)
        ++tally.refused;
    else if (exact)
        ++tally.exact;
    else
        ++tally.limit;
    ++tally.streams;
}

TEST(KeyRouting, GeneratedStreamsChangeNoDataOutsideTheStatedLimits)
{
    const int count = std::getenv("KEYROUTING_STREAMS") ? std::atoi(std::getenv("KEYROUTING_STREAMS")) : 30000;
    std::mt19937 random(20261216);
    std::set<std::string> catalogue = {"4471", "SKU-4471", "N0012345", "A-100/2", "00123", "ZX81", "9780201633610"};
    const Place places[] = {Place::Capture, Place::Expected, Place::Quantity, Place::Question, Place::Settings, Place::Main};
    std::map<std::string, Tally> tallies;
    std::vector<std::string> examples;
    for (int n = 0; n < count; ++n) {
        Stream stream;
        stream.place = places[random() % 6];
        const int kind = int(random() % 3);  // a scanner alone, a person alone, both
        stream.scanner = kind != 1;
        stream.person = kind != 0 && stream.place != Place::Main;
        if (!stream.scanner && !stream.person)
            stream.scanner = true;
        World world;
        world.place = stream.place;
        world.catalogue = catalogue;
        if (stream.place == Place::Expected)
            world.formArrivesAt = 500 + random() % 3000;
        Typist keys;
        uint64_t personEnd = 0;
        if (stream.person) {
            const auto [text, stamps] = personKeys(random, stream.place, 1000);
            const bool enter = stream.place != Place::Question && stream.place != Place::Settings;
            stream.personIds = keys.type(text, stamps, enter);
            personEnd = enter ? stamps.back() : stamps[text.size() - 1];
        }
        if (stream.scanner) {
            stream.code = randomCode(random, catalogue);
            bool stallAfterFirst = false;
            // Alone, or beside the person: right after the person's keys, or among them.
            const uint64_t from = stream.person ? personEnd - std::min<uint64_t>(personEnd, random() % 200) + random() % 120 : 1000;
            const std::vector<uint64_t> stamps = scannerStamps(random, from, stream.code.size(), stallAfterFirst);
            stream.scanIds = keys.type(stream.code, stamps);
            const bool takesCodes = stream.place == Place::Capture || stream.place == Place::Expected;
            if (!takesCodes && endsInABarcode(stream.code, catalogue, stamps)) {
                stream.limit = true;
                stream.limitName = "a code that ends in a barcode read as a person's key before it";
            }
            if (stallAfterFirst && !takesCodes) {
                // Its first key is a person's; the rest a scan, or a person's keys when too short.
                stream.limit = true;
                stream.firstKeyOnly = stream.code.size() - 1 >= scanKeys;
                stream.limitName = "a display's stall after a scan's first key";
            }
            // Keys of a person and a scanner meet: a person's key within the scan's run or within
            // holdMs of it, or a person's pair of keys within a stall of a scan the display bunched.
            uint64_t personsLast = 0;
            for (const Key &key : keys.keys)
                if (std::find(stream.personIds.begin(), stream.personIds.end(), key.id) != stream.personIds.end())
                    personsLast = std::max(personsLast, key.stamp);
            const uint64_t reach = stamps[1] - stamps[0] <= 1 ? scanGapMs + stallMs : holdMs;
            if (stream.person && personsLast + reach >= stamps.front()) {
                stream.limit = true;
                stream.firstKeyOnly = false;
                stream.limitName = takesCodes ? "a person's keys among a scan's, read as the form reads them"
                                              : "a person's and a scanner's keys within a scan's pace";
            }
        }
        play(world, keys.keys);
        std::string fault;
        const std::string region = std::string(placeName(stream.place)) + (stream.scanner ? " scanner" : "") +
                                   (stream.person ? " person" : "");
        checkStream(stream, world, tallies[region], fault);
        if (!fault.empty() && examples.size() < 12) {
            std::string keysText;
            uint64_t last = keys.keys.empty() ? 0 : keys.keys.front().stamp;
            std::vector<Key> sorted = keys.keys;
            std::stable_sort(sorted.begin(), sorted.end(), [](const Key &a, const Key &b) { return a.stamp < b.stamp; });
            for (const Key &key : sorted) {
                keysText += "+" + std::to_string(key.stamp - std::min(key.stamp, last)) +
                            (key.enter ? std::string("⏎") : std::string(1, char(key.character))) + " ";
                last = key.stamp;
            }
            examples.push_back(region + ": " + fault + " [" + stream.code + "] " + keysText);
        }
    }
    int faults = 0;
    for (const auto &[region, tally] : tallies) {
        std::printf("%-40s streams %6d  exact %6d  refused aloud %6d  stated limit %6d  faults %d\n", region.c_str(),
                    tally.streams, tally.exact, tally.refused, tally.limit, tally.faults);
        faults += tally.faults;
    }
    for (const std::string &example : examples)
        ADD_FAILURE() << example;
    EXPECT_EQ(faults, 0);
}

}  // namespace
