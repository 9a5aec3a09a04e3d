#pragma once
// Where each key typed on the program goes: the scan keeper's decision, without windows or an
// event loop. Keys come in with the window system's timestamps; the screen is asked, as each key
// comes, what holds the keyboard. The answers come out one at a time (Router::next), and the
// caller hands each on before asking again.
//
// The capture form reads every key the same way: a digit or letter goes into the code being
// typed (or into "Cant." or the price), Enter confirms. Timing plays no part there, and none is
// needed wherever the keys would become a code anyway. A scanner's keys would be taken for
// something else only in a few places; there, and only there, one sign tells a scan.
//
// | where the keyboard is                                  | a scan                    | a person's key   |
// |--------------------------------------------------------|---------------------------|------------------|
// | the capture form, nothing typed or a code being typed   | typed as it comes         | typed as it comes|
// | a capture form on its way, under a wait or no box       | typed into it, in order   | the same         |
// | a one-line input field (it takes codes as text)         | typed as it comes         | typed as it comes|
// | the capture form with "Cant." or a price open           | kept, entered once idle   | typed at once    |
// | a question, picker or wait over a capture form          | kept, entered once idle   | typed at once    |
// | no capture form (main window, settings, lists, search)  | refused aloud, by name    | typed at once    |
//
// The sign of a scan (the last four rows): a run of at least scanKeys characters whose gaps all
// lie within scanGapMs, below a person's fastest typing (60 ms a key; a person's roll-over pairs
// and bursts of 2-3 keys are shorter than a run), with room for a loaded display's jitter beside
// a scanner of 40 ms a key. A loaded display's unevenness does not split a
// run: the gap after its first key may take up to holdMs (the display read that key early); a
// gap of up to stallMs more than a scan's own before keys it stamped together (bunched, 0-1 ms
// apart) is its stall; and the run's Enter may come up to stallMs late. A scan lasts from its
// run's first key to that Enter.
// - A lone key waits holdMs for a second; a fragment of 2-3 keys in step waits, up to stallMs,
//   for the run that would make it a scan. A fragment closed by Enter, or by a key out of step, or
//   by a pause is a person's keys, handed on in order.
// - A run whose Enter does not come within stallMs is a scanner's code cut short (or a person's
//   run as fast as a scanner): refused aloud, by name, never typed where it was not meant; in a
//   field that expects no code (the settings), where typing changes nothing until it is
//   accepted, it is a fast typist's and typed.
// - Where the catalogue or a barcode's check digit tells which keys belong to a scan, it decides
//   which key was a person's: the run from its second key, or from a join over the display's
//   allowances, is the scan when it is an article or a checked EAN-13 (after a join an EAN-8
//   too) and the whole run is neither an article nor a checked barcode.
// - A key's auto-repeat (the window system marks it) is a person's, and never joins a run (on the
//   capture form, where every key joins the code being typed, a held key's repeats are refused
//   aloud, as one, once they stop); so is
//   a key no scanner types (Esc, arrows, Backspace). A "repeat" sooner after its key's press than
//   a held key repeats is that key pressed anew (a scanner's doubled character).
// - A refusal refuses the keys of its own code up to its Enter, never the keys after it.
//
// Limits stated to the user (README): on the capture form a person's key right before a scan
// joins it (the Part's own reading); a scanner slower than scanGapMs types like a person (the form
// refuses a quantity or price longer than a count or price can be); in the last four rows, a
// person's run of scanKeys or more keys faster than scanGapMs is taken as a scan; and a display
// that stalls more than holdMs right after a scan's first key leaves that key a person's.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace KeyRouting {

inline constexpr uint64_t scanGapMs = 50;  // the widest gap inside a scan's run: a person is slower
inline constexpr size_t scanKeys = 4;      // the characters in step that make a run a scan
inline constexpr uint64_t holdMs = 50;     // a lone key's wait for a second; a first key read early
inline constexpr uint64_t stallMs = 500;   // a loaded display's longest stall; an Enter read late
// A held key repeats this long after its press at the soonest: a key marked a repeat sooner is
// the same key pressed anew as it was let go (a scanner's doubled character), which the window
// system may take for a repeat.
inline constexpr uint64_t shortestRepeatDelayMs = 200;

struct Key
{
    int key = 0;             // the key's code, as the caller names keys
    char32_t character = 0;  // the character it types; 0 for none (Enter, Esc, arrows)
    bool enter = false;
    uint64_t stamp = 0;      // the window system's time, ms
    uint64_t id = 0;         // the caller's own reference to the key
    bool repeat = false;     // a repeat of a key held down (the window system says so)

    bool printable() const { return character >= 0x20 && character != 0x7F; }
    // A key of a possible scan: a scanner types characters and Enter, and never repeats one.
    bool runKey() const { return !repeat && (enter || printable()); }
};

// The capture form that scans belong to, as its keypad stands.
enum class Form {
    None,      // no form, none on its way: scans are refused
    Expected,  // on its way (asked for, or loading and not shown yet): keys wait for it
    Busy,      // open, waiting on a box or dialog of its own
    Idle,      // nothing typed: a scan can be typed as a line
    Code,      // a code being typed by hand
    Quantity,  // "Cant." open
    Price      // the price being typed
};

// What the router asks about the screen when a key comes and when it hands keys on.
class Screen
{
public:
    virtual ~Screen() = default;
    virtual Form form() const = 0;
    // The capture form holds the keyboard.
    virtual bool formHolds() const = 0;
    // The window holding the keyboard types every key as text (a one-line input field).
    virtual bool takesScansAsTyping() const = 0;
    // The window holding the keyboard takes Enter as an answer (a box with its "Aceptar").
    virtual bool answersEnter() const = 0;
    // The field holding the keyboard expects no code, and what is typed there changes nothing
    // until a person accepts it (the settings): a run no Enter closes is a fast typist's there.
    virtual bool expectsNoCode() const { return false; }
    // The window holding the keyboard has a use for the key.
    virtual bool uses(const Key &key) const = 0;
    // An article of the catalogue; none while the catalogue cannot be asked (a statement of its
    // database is under way): the decision waits for it.
    virtual std::optional<bool> isArticle(const std::u32string &code) const = 0;
};

// Why keys are refused aloud: the person is told so, and what to do.
enum class Why {
    NoForm,  // a scan no capture form will take (none open, none on its way)
    Cut,     // a run of a scan's pace whose Enter never came
    Unused,  // a person's key the window holding the keyboard has no use for
    Held     // a held key's repeats on the capture form, where they would run into the next code
};

struct Action
{
    enum Kind {
        Type,    // a person's key (or a key read as the form reads it), to the window holding the keyboard
        Line,    // a kept scan, typed into the capture form (its keys and Enter)
        Refuse   // a code refused aloud
    };
    Kind kind = Type;
    std::vector<Key> keys;
    Why why = Why::NoForm;  // of a refusal
    bool toForm = false;    // a key typed for a capture form on its way: it goes into that form
};

// An EAN-8, UPC-A, EAN-13 or GTIN-14 whose last digit is its check digit.
bool isCheckedBarcode(const std::u32string &code);

class Router
{
public:
    explicit Router(const Screen &screen) : m_screen(screen) {}

    // A key as it arrives (the caller leaves out keys that only change the next one, Shift).
    void key(const Key &key);
    // A key the caller let through as it came (nothing held, the form taking codes): only
    // remembered, to tell a held key's repeats after it.
    void passed(const Key &key);
    // Whether a key the window system marks a repeat is a held key's repeat (else it is the key
    // pressed anew as it was let go: a scanner's doubled character).
    bool isHeldRepeat(const Key &key) const;

    // What to do now, one thing at a time; none when nothing is due. now: the window system's
    // time (the keys' clock). personsKeys: whether a person's key may be handed on now (the one
    // before it has been handled).
    std::optional<Action> next(uint64_t now, bool personsKeys = true);
    // The form the scans were kept for went: they are refused, and so are the keys typed for it.
    void dropScans();
    // When next() may have something to do though no key came; none: only after a key or a
    // change of the screen.
    std::optional<uint64_t> wakeAt() const;

    // Keys not yet judged, or judged and not yet handed on.
    bool underWay() const
    {
        return !m_held.empty() || !m_persons.empty() || !m_scans.empty() || !m_refusals.empty() ||
               !m_heldRepeats.empty();
    }
    // Scans kept (a run still waiting for its Enter counts).
    int keptScans() const;
    // The scans kept for the capture form, oldest first, each with its Enter.
    const std::deque<std::vector<Key>> &scans() const { return m_scans; }
    // Keys held while it is not known yet whether they are a scan's.
    bool holdsKeys() const { return !m_held.empty(); }

private:
    // The characters of the run being read among the held keys, by their places in m_held.
    std::vector<size_t> runCharacters() const;
    // Whether the gap before run character i is in step, as far as the keys so far tell:
    // true, false, or none (a long gap whose next key, bunched or not, will tell).
    std::optional<bool> inStep(const std::vector<size_t> &run, size_t i) const;
    // Decides what the held keys are as far as the time now tells.
    void settle(uint64_t now);
    // The held keys up to end (a place in m_held) are a person's, handed on in order.
    void giveToPerson(size_t end);
    // The run up to and with its Enter at enter is a scan: false while the catalogue cannot be asked.
    bool takeScan(const std::vector<size_t> &run, size_t enter);
    void refuse(size_t end, Why why);
    enum class Vouch { Whole, AfterKey, AfterJoin };  // the whole run, or a part from its second key or a join
    bool vouched(const std::u32string &code, Vouch part, bool &wait) const;
    std::u32string codeOf(const std::vector<size_t> &run, size_t from) const;

    const Screen &m_screen;
    uint64_t m_now = 0;                    // the latest time next() was asked at
    std::vector<Key> m_held;               // keys not judged yet, in order
    bool m_waitingForCatalogue = false;    // a run closed by its Enter waits for the catalogue
    struct Typed
    {
        Key key;
        bool forForm = false;  // typed while a capture form was on its way: it waits for that form
    };
    std::deque<Typed> m_persons;           // keys to hand on, in order
    std::deque<std::vector<Key>> m_scans;  // scans kept for the capture form, in order
    struct Refusal
    {
        std::vector<Key> keys;
        Why why;
    };
    std::deque<Refusal> m_refusals;  // codes to refuse aloud
    std::vector<Key> m_heldRepeats;  // a held key's repeats on the capture form, refused once they stop
    void refuseHeldRepeats();
    std::map<int, uint64_t> m_pressedAt;  // each key's last press (no repeat), by its stamp
    std::optional<int> m_repeating;       // the key held down, repeating
    uint64_t m_lastRepeat = 0;            // the stamp of its last repeat
    std::optional<int> m_lastKey;         // the key that came last
};

}  // namespace KeyRouting
