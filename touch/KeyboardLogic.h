#pragma once
// The keyboard's rules without any widget: scaling of the key table, hit testing, the value
// a key types in each latch state, the long-press pop-up and what a key click sends.
#include "touch/KeyboardKey.h"

#include <QRect>

#include <optional>
#include <string>
#include <vector>

// Every key's x and width scaled by width / designWidth, its y and height by
// height / designHeight, each rounded; always from the designed table.
KeyTable scaleKeyTable(const KeyTable &designed, int designWidth, int designHeight, int width, int height);

// The number (1-based) of the first key whose rectangle holds the point, edges included; 0 for none.
int keyAt(const KeyTable &keys, int x, int y);

// The value a key types with the latch bits given: Alt wins over Shift.
Value valueForLatch(const KeyboardKey &key, int shift);

// What the face of a key shows in a latch state: no corner label while Alt is latched,
// no text on icon keys.
struct KeyFaceText
{
    std::string text;
    std::string corner;
};
KeyFaceText faceTextForLatch(const KeyboardKey &key, int shift);

// The alternatives pop-up: its rectangle in control coordinates and its characters.
struct KeyPopup
{
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::string> characters;

    bool isOpen() const { return !characters.empty(); }
    QRect rect() const { return QRect(x, y, width, height); }
};

// The distinct one-character texts among the normal, shifted and Alt values and the
// alternatives, in that order. Latch keys have none.
std::vector<std::string> popupCharacters(const KeyboardKey &key);

// The pop-up for a key with two or more characters, placed above the key, below it when
// there is no room above, and moved left when it would reach the right edge.
std::optional<KeyPopup> popupForKey(const KeyboardKey &key, int controlWidth);

// The cell (1-based) of the pop-up under the point, 0 outside the cells.
int popupCellAt(const KeyPopup &popup, int x, int y);

// Where cell i (1-based) of the pop-up is drawn.
QRect popupCellRect(const KeyPopup &popup, int cell);

// What a click sends to the focused window: a key code (key down and up) or a character.
struct KeyStroke
{
    int keyCode = 0;       // virtual-key code; 0 = a character
    std::string character; // one Windows-1252 character when keyCode is 0

    bool isEmpty() const { return keyCode == 0 && character.empty(); }
};

// A key value as a stroke: a number is a key code, "Esc" the key code 27, a text its
// character; none or an empty text gives nothing.
std::optional<KeyStroke> strokeForValue(const Value &value);

// The stroke after the key-click handler answered: none or true keep the (possibly changed)
// stroke; a non-zero number is sent as that key code; a non-empty text as its first
// character; false, 0 or an empty text send nothing.
std::optional<KeyStroke> strokeAfterHandler(const Value &answer, const KeyStroke &stroke);
