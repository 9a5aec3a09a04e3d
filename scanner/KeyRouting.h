#pragma once
// Where each key typed on the program goes: the scan keeper's decision, without windows or an
// event loop. Keys come in with the window system's timestamps; the screen is asked, at the
// moment of each decision, which window holds the keyboard and what it can take. The answers
// come out one at a time (Router::next), and the caller hands each on before asking again.
//
// The model. Timing tells a scanner from a person only in part; where it cannot, the keeper
// does nothing that could change data by mistake: it holds the keys, or refuses them aloud, as
// typed, by name. It never guesses.
//
// - The world. A keyboard-wedge scanner types a code of four characters or more at a steady
//   pace of its own, 1-80 ms a key (paceMs), now and then with up to two pauses inside the code
//   (up to pauseMs each), and closes it with Enter; it never holds a key. A person types
//   40-600 ms a key, in bursts of up to eight keys 40-60 ms apart, now and then a pair under
//   15 ms, and holds keys that repeat (the window system marks the repeats).
// - Pieces. Keys whose gaps are all within paceMs are one piece; an Enter ends its piece. A
//   held key and its repeats are a person's, whatever comes around them: they are no piece's.
//   So is a key no scanner types.
// - A loaded display. The window system stamps keys as it reads them: when it is busy (up to
//   lateMs), keys come bunched (0-1 ms apart) after a gap stretched by the wait, and a pause
//   is stamped up to lateMs longer. A key read late, after a gap over paceMs, takes from the gap
//   after it what it added to the gap before: the key after it comes within paceMs, and about
//   two of the scanner's own gaps (the middle gap of the keys near it, each key within a fifth
//   of its pace) after the key before it, or bunched with it within the wait. Such a key stays
//   in its piece, where a pause of the same length would split it: counted a pause, it could
//   leave the first keys of a code out of it. Until the next key or paceMs tells, the key is
//   no piece of its own, and the piece before it is not whole before two paceMs. The gap to an
//   Enter read late counts at the scanner's pace: nothing after it shows the wait, and it glues
//   no key.
// - A scanner's shape. A piece is a scanner's (scannerMade) when no person types so: more than
//   eight characters, a gap of 15-40 ms, or two gaps under 15 ms. Other pieces a person may
//   have typed.
// - In step. A scanner keeps its pace, after a pause too: every gap inside its pieces lies near
//   their middle gap. A gap out of step is a person's key glued to the code or inside it. Keys
//   a loaded display stamped together after a stretched gap count at the mean of their gaps up
//   to the key after them, when that mean is within the scanner's pace (they took its time).
// - The chain. A piece closed by Enter is read with the pieces before it that may belong to the
//   same code: from the first scanner's piece on, and up to two pieces a person may have typed
//   right before it (a scanner pausing after its first keys). With no scanner's piece, the
//   last three pieces (two pauses) are the chain.
// - Reading a chain with a scanner's piece. The catalogue vouches: when the code from the
//   start of one of those pieces, or from its second key, is an article, that article is the
//   scan and the keys before it are a person's, whatever the gaps of its keys (a loaded display
//   stamps them out of step); when two such
//   starts read as articles, nothing tells which, and the chain is refused aloud whole. The
//   catalogue answers the same at any time: while it cannot be asked (a statement of its
//   database is running and lets the window's events through), the chain waits for it, and
//   so does every key after it. Otherwise the chain is a scan
//   whole when nothing in it is uncertain; it is refused aloud, whole, as typed, when it is:
//   a piece a person may have typed before the closing piece, a gap out of step, or a key
//   read late (as well a person's key glued across a gap). (A code
//   that reads as a barcode only without its first key is no sign: one shop code in ten of
//   thirteen digits ends in a valid UPC-A.)
// - Reading a chain without one. A closing piece of four characters or more that is an article
//   is a slow scanner's code (the catalogue vouches), the keys before it a person's. Otherwise:
//   fewer than four characters, a person's keys and Enter; four or more, a person's burst or a
//   slow scanner's short code. Typed as a person's when it is
//   one piece and the capture form holds the keyboard with nothing typed (the same line either
//   way), or when the window takes scans as typing; refused aloud whole otherwise. A person's
//   keys and Enter wait paceMs: a key that comes meanwhile may be a scan's, whose first keys
//   the person's Enter closed, and they are refused aloud with what follows.
// - Holding. Keys are held until what they are is known: a piece a person may have typed, until
//   two more such pieces follow it or it can no longer start a code (pauseMs, lateMs and paceMs
//   with nothing after it); a scanner's piece without its Enter up to pauseMs and lateMs (then
//   it is a cut scan, refused aloud with the pieces before it that may be its first keys). A
//   box's answer is held like any key that may start a code: only a key no scanner types first
//   (Enter, Esc) answers at once. A key no scanner types goes in order with the person's keys
//   held before it, even from inside a scan.
// - After a refusal. A refusal that may hold a person's keys leaves what the person was typing
//   unfinished: every person's key that follows, up to the first time the keyboard is still for
//   pauseMs, is refused aloud too, as typed, and so is a scan that begins within paceMs of it
//   (perhaps its rest, cut by a person's Enter): no quantity, price, code or answer is
//   completed without the keys refused. Each Enter ends what is told as one code, so no two
//   codes are told as one. A refusal that ends with a scanner's Enter (at the pace of the keys
//   it closes) ends that code: a scan right after it is the scanner's next code, kept as
//   ever, like every other scan.
// - A tap. A person's keys typed before a tap on the screen, and held when it comes, were meant
//   for what the screen was: they are refused aloud rather than typed into what the tap opened.
// - Why. Every refusal carries its reason (Why), so that the person is told the true one: a
//   scan no capture form takes, a scanner's keys whose Enter never came, keys a person and a
//   scanner may have typed together, a person's keys after such a refusal or before a tap, a
//   key the window has no use for. A code is told for why its first keys were refused.
// - Where things go. A scan is kept, whole, and typed into the capture form as one line when
//   the form holds the keyboard with nothing typed (idle); it never enters a quantity or a
//   price being typed, nor a code a person is typing by hand. A person's keys go one at a
//   time, in order, to the window that holds the keyboard when each is handed on; a printable
//   key that window has no use for (a wait box, a list, a digit on a question) is refused
//   aloud as a code of its own, never dropped. On the capture form a person's keys go behind
//   the scans kept for it. Scans that no capture form will take (none open, none on its way)
//   are refused aloud whole.
// - Fields that take scans as typing (the article search) get every key as it comes. In a
//   field that expects no code (the settings), where typing changes nothing until a person
//   accepts it, a piece a person may have typed is typed once whole, without waiting for a
//   scanner's pause. A scanner's piece waits for its Enter, at once or after up to two pauses,
//   and is then refused aloud whole with what came after it, Enter and all: the field neither
//   gets nor accepts a code. So is a person's piece of four characters or more closed by Enter
//   (a fast burst, or a slow scanner's short code). A scanner's piece that no Enter closes
//   within two pauses is a fast typist's, typed.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace KeyRouting {

inline constexpr uint64_t paceMs = 80;           // a scanner's slowest key
inline constexpr uint64_t pauseMs = 1000;        // a scanner's longest pause inside a code
inline constexpr uint64_t lateMs = 40;           // a loaded display's longest wait before it reads a key
inline constexpr size_t pausesInACode = 2;
inline constexpr uint64_t burstGapMs = 40;       // a person's fastest key, pairs aside
inline constexpr uint64_t pairGapMs = 15;        // a person's pair of keys at once
inline constexpr size_t burstKeys = 8;           // a person's longest burst
inline constexpr size_t shortestScannedCode = 4;
inline constexpr uint64_t shortestRepeatDelayMs = 200;  // a held key's first repeat, after its press

struct Key
{
    int key = 0;             // the key's code, as the caller names keys
    char32_t character = 0;  // the character it types; 0 for none (Enter, Esc, arrows)
    bool enter = false;
    uint64_t stamp = 0;      // the window system's time, ms
    uint64_t id = 0;         // the caller's own reference to the key
    bool repeat = false;     // a repeat of a key held down (the window system says so)

    bool printable() const { return character >= 0x20 && character != 0x7F; }
    bool scannerKey() const { return enter || printable(); }
};

// The capture form that scans belong to, as its keypad stands.
enum class Form {
    None,      // no form, none on its way: scans are refused
    Expected,  // on its way: scans wait for it
    Busy,      // open, waiting on a box of its own or not shown yet
    Idle,      // nothing typed: a scan can be typed as a line
    Code,      // a code being typed by hand
    Quantity,  // "Cant." open
    Price      // the price being typed
};

// What the router asks about the screen when it decides.
class Screen
{
public:
    virtual ~Screen() = default;
    virtual Form form() const = 0;
    // The capture form holds the keyboard.
    virtual bool formHolds() const = 0;
    // The window holding the keyboard types scans as text (the article search's field).
    virtual bool takesScansAsTyping() const = 0;
    // The field holding the keyboard expects no code (the server's address in the settings).
    virtual bool expectsNoCode() const = 0;
    // The window holding the keyboard has a use for the key.
    virtual bool uses(const Key &key) const = 0;
    // An article of the catalogue (false when there is none); none while the catalogue cannot
    // be asked (a statement of its database is under way): the decision waits for it.
    virtual std::optional<bool> isArticle(const std::u32string &code) const = 0;
};

// Why keys are refused aloud: the person is told so, and what to do.
enum class Why {
    NoForm,        // a scan no capture form will take (none open, none on its way)
    Cut,           // a scanner's keys whose Enter never came, with the keys that may have begun them
    Uncertain,     // keys a person and a scanner may have typed together, whole, as typed
    UncertainTyping,  // the same in a field that expects no code: a person's fast typing, or a scan
    AfterRefusal,  // a person's keys after a refusal that may have taken some of theirs
    BeforeTap,     // a person's keys typed before a tap on the screen, meant for what it showed
    Unused         // a key the window holding the keyboard has no use for
};

struct Action
{
    enum Kind {
        Type,    // a person's key, to the window holding the keyboard now
        Line,    // a scan, typed into the capture form (its keys and Enter)
        Refuse   // a code refused aloud: a scan, a cut scan, or a key with no use where it goes
    };
    Kind kind = Type;
    std::vector<Key> keys;
    Why why = Why::NoForm;  // of a refusal
};

// An EAN-8, UPC-A or EAN-13 whose last digit is its check digit.
bool isCheckedBarcode(const std::u32string &code);

// Whether a piece (keys within paceMs of each other) has a shape no person types.
bool scannerMade(const std::vector<Key> &piece);

class Router
{
public:
    explicit Router(const Screen &screen) : m_screen(screen) {}

    // A key as it arrives (the caller leaves out keys that only change the next one, Shift).
    void key(const Key &key);

    // What to do now, one thing at a time; none when nothing is due. now: the window system's
    // time (the keys' clock). personsKeys: whether a person's key may be handed on now (the
    // one before it has been handled).
    std::optional<Action> next(uint64_t now, bool personsKeys = true);
    // The form the scans were kept for went: they are refused.
    void dropScans();
    // The person tapped the screen, which may have changed what the keys would go to (a tap on
    // "Cant."): the person's keys typed before it and not yet handed on are refused aloud.
    void tapped();
    // When next() may have something to do though no key came (a hold ends); none: only after
    // a key or a change of the screen.
    std::optional<uint64_t> wakeAt() const;

    // Keys not yet judged, or judged and not yet handed on.
    bool underWay() const
    {
        return !m_pending.empty() || !m_waiting.empty() || !m_persons.empty() || !m_scans.empty() || !m_refusals.empty() ||
               m_spoiled;
    }
    // Scans kept (a scanner's piece still waiting for its Enter counts).
    int keptScans() const;
    // The scans kept for the capture form, oldest first, each with its Enter.
    const std::deque<std::vector<Key>> &scans() const { return m_scans; }
    bool holdsKeys() const { return !m_pending.empty() || !m_waiting.empty() || !m_persons.empty() || m_spoiled; }

private:
    // Keys within paceMs of each other, by their places in m_pending; held keys are in none.
    struct Piece
    {
        std::vector<size_t> keys;
        bool late = false;  // holds a key read late (a gap over paceMs, the key after it on time)
        size_t begin() const { return keys.front(); }
        size_t end() const { return keys.back() + 1; }
        bool closed(const std::vector<Key> &pending) const { return pending[keys.back()].enter; }
    };
    std::vector<Piece> pieces() const;
    // The last piece is one key that the next may still show was read late (part of the piece
    // before it), as far as the time now tells.
    bool mayJoinThePieceBefore(const std::vector<Piece> &all, uint64_t now) const;
    std::vector<Key> keysOf(const Piece &piece) const;
    bool scannerMade(const Piece &piece) const;
    // The code typed by the keys of the pieces from begin on (a place in m_pending) to the end.
    std::u32string codeFrom(size_t begin) const;
    // Decides what the held keys are as far as the time now tells; final: no key follows.
    void settle(uint64_t now, bool final);
    void settleClosed();
    // Decides the closed chain in m_pending; false: the catalogue cannot be asked now.
    bool decideClosed();
    void decideWaiting();
    // The held keys before `upTo` (a place in m_pending) are a person's, but for a scanner's
    // piece among them without its Enter, refused aloud with the pieces that may begin it.
    void decideBefore(size_t upTo);
    void givePersons(size_t begin, size_t end);
    void keepScan(size_t begin);
    void refuseFrom(size_t begin, size_t end, Why why);
    void addToRefusal(const Key &key, Why why);
    // A chain closed by `closing` was refused: its Enter, when a scanner typed it, ends the code.
    void noteScannersEnter(const Piece &closing);
    void forgetUpTo(size_t end);
    void endRefusal();
    // What was being refused is told, as one code.
    void tellRefusing();
    void resolveClosed(bool scanAfter);

    const Screen &m_screen;
    uint64_t m_now = 0;  // the latest time next() was asked at
    std::vector<Key> m_pending;          // keys not judged yet, in order
    // Closed chains waiting for the catalogue, in order, with the keys held before them.
    std::deque<std::vector<Key>> m_waiting;
    std::deque<Key> m_persons;           // a person's keys to hand on, in order
    std::deque<std::vector<Key>> m_scans;     // scans kept for the capture form, in order
    struct Refusal
    {
        std::vector<Key> keys;
        Why why;
    };
    std::deque<Refusal> m_refusals;  // codes to refuse aloud
    // A refusal may have taken a person's keys: every key that follows joins it until the keyboard
    // is still, and it is told then, whole.
    bool m_spoiled = false;
    std::vector<Key> m_refusing;
    Why m_refusingWhy = Why::Uncertain;  // why its first keys were refused
    // The id of a refused chain's Enter that its scanner typed: a scan right after it is that
    // scanner's next code, not the rest of the refused one.
    std::optional<uint64_t> m_scannersEnter;
    std::optional<uint64_t> m_lastStamp;  // the newest key's stamp
    std::vector<uint64_t> m_beforeTap;    // ids of keys typed before a tap, still held
    std::optional<int> m_repeating;       // the key held down, repeating
    std::optional<uint64_t> m_lastRepeat; // the stamp of its last repeat
    std::map<int, uint64_t> m_pressedAt;  // each key's last press (no repeat), by its stamp
    std::optional<size_t> m_closedEnd;    // a person's keys and Enter, waiting a scanner's gap
};

}  // namespace KeyRouting
