#pragma once
// Where each key typed on the program goes: the scan keeper's decision, without windows or an
// event loop. Keys come in with the window system's timestamps; the screen is asked, at the
// moment of each decision, which window holds the keyboard and what it can take. The answers
// come out one at a time (Router::next), and the caller hands each on before asking again.
//
// The model:
//
// - Pieces. A keyboard-wedge scanner types a code 1-60 ms a key (paceMs), now and then with a
//   pause inside the code (up to pauseMs), and closes it with Enter. A person types 40-600 ms
//   a key, with roll-overs of 15-40 ms. Keys whose gaps are all within paceMs are one piece;
//   an Enter ends its piece.
// - A scanner's shape. A piece is a scanner's (scannerMade) when no person types so: five
//   keys or more, or two gaps under rollMs (a person rolls over one pair at a time), or a gap
//   under fastestPersonMs; or when it starts within paceMs of a scan's Enter (a scanner typing
//   codes back to back). Other pieces are person-shaped: a lone key, a roll-over pair, a few
//   keys at a person's pace.
// - Scans. A piece closed by Enter is a scan with the scanner's pieces right before it (cut by
//   the scanner's pauses, a lone key between two of them too) when any of them is a
//   scanner's. In a field that expects no code (the settings) only one scanner's piece is a
//   scan, closed by its Enter at once or after a pause: the field never accepts a code.
// - The code decides where timing cannot. A person's key right before a scan looks like the
//   scan's first key, and a scanner that pauses after its first key looks like a person's key
//   and a scan. A piece in a scanner's shape is needed for a scan; its code may then read it
//   otherwise. Within its first piece timing reads every key as the scan's; only the
//   catalogue reads it without its first key (that code an article, the whole none). Across
//   the pauses before it a pause tells nothing: the scan is read from any piece still held
//   before it, from that piece's second key, or from its own first key, whichever is the
//   better code (an article, then, from the piece right before it only, an EAN-8/UPC-A/EAN-13
//   with its right check digit), timing's reading (without those pieces) when it reads as well
//   or none is a code. Two other readings
//   as good as each other and better than timing's cannot be told apart: the whole is refused
//   aloud as typed. The keys before the
//   scan are a person's, never part of its code. A closed piece that is person-shaped, with
//   no scanner's piece before it, is a person's keys and Enter, whatever they spell (a
//   quantity may be an article's code).
// - Holding. Keys are held until what they are is known: a piece until the gap after it
//   (paceMs); a scanner's piece without its Enter up to pauseMs (then it is a cut scan); a
//   person-shaped piece up to pauseMs, as a scanner may pause after its first key, unless the
//   window is a box that takes its keys as an answer (then only until it is whole). A
//   person-shaped piece followed by another one is a person's at once, unless the window has
//   no use for the keys of either: handing them on could only refuse them, and a scanner
//   pausing after each of its first keys types the same. A key no scanner
//   types (Esc, Backspace, arrows) ends every piece before it.
// - Where things go. A scan is kept, whole, and typed into the capture form as one line when
//   the form holds the keyboard with nothing typed (idle); it never enters a quantity or a
//   price being typed, nor a code a person is typing by hand. A person's keys go one at a
//   time, in order, to the window that holds the keyboard when each is handed on; a printable
//   key that window has no use for (a wait box, a list, a digit on a question) is refused
//   aloud as a code of its own, never dropped. On the capture form a person's keys go behind
//   the scans kept for it. A cut scan is refused aloud whole. Scans that no capture form will
//   take (none open, none on its way) are refused aloud whole.
// - Fields that take scans as typing (the article search) get every key as it comes; in a
//   field that expects no code, every key that is no scan is typing, cut scans included.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace KeyRouting {

inline constexpr uint64_t paceMs = 60;
inline constexpr uint64_t rollMs = 40;
inline constexpr uint64_t fastestPersonMs = 15;
inline constexpr uint64_t pauseMs = 1000;
inline constexpr size_t scannerPieceKeys = 5;

struct Key
{
    int key = 0;             // the key's code, as the caller names keys
    char32_t character = 0;  // the character it types; 0 for none (Enter, Esc, arrows)
    bool enter = false;
    uint64_t stamp = 0;      // the window system's time, ms
    uint64_t id = 0;         // the caller's own reference to the key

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
    // The window holding the keyboard is a box that takes the key as its answer.
    virtual bool answers(const Key &key) const = 0;
    // An article of the catalogue (false when there is none).
    virtual bool isArticle(const std::u32string &code) const = 0;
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
    // When next() may have something to do though no key came (a hold ends); none: only after
    // a key or a change of the screen.
    std::optional<uint64_t> wakeAt() const;

    // Keys not yet judged, or judged and not yet handed on.
    bool underWay() const { return !m_pending.empty() || !m_persons.empty() || !m_scans.empty() || !m_refusals.empty(); }
    // Scans kept (a scanner's piece still waiting for its Enter counts).
    int keptScans() const;
    // The scans kept for the capture form, oldest first, each with its Enter.
    const std::deque<std::vector<Key>> &scans() const { return m_scans; }
    bool holdsKeys() const { return !m_pending.empty() || !m_persons.empty(); }

private:
    struct Piece
    {
        size_t begin = 0;
        size_t end = 0;  // one past the last key
    };
    std::vector<Piece> pieces() const;
    std::vector<Key> keysOf(const Piece &piece) const;
    bool scannerMade(const Piece &piece) const;
    // 2: an article; 1: a barcode with its check digit; 0: neither.
    int codeScore(size_t begin, size_t end) const;
    // Decides what the held keys are as far as the time now tells; final: no key follows.
    void settle(uint64_t now, bool final);
    void settleClosed();
    // The first pieces up to last (included) are decided without a scan among them.
    void decideUpTo(size_t lastPiece);
    void givePieceAway(const std::vector<Key> &keys, bool scanner);
    uint64_t holdAfter(const Piece &piece, bool afterScannerPiece) const;
    // The window holding the keyboard has a use for one of the piece's keys.
    bool windowUses(const Piece &piece) const;

    const Screen &m_screen;
    uint64_t m_now = 0;  // the latest time next() was asked at
    std::optional<uint64_t> m_lastScanEnter;  // the stamp of the last scan's Enter
    std::vector<Key> m_pending;          // keys not judged yet, in order
    std::deque<Key> m_persons;           // a person's keys to hand on, in order
    std::deque<std::vector<Key>> m_scans;     // scans kept for the capture form, in order
    std::deque<std::vector<Key>> m_refusals;  // codes to refuse aloud
};

}  // namespace KeyRouting
