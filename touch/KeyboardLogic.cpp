/*
 * Pure functions behind the on-screen keyboard: they fit a key table to the control's size,
 * hit-test keys and pop-up cells, and choose the value and face text for a latch. They also turn a
 * key value or a handler's answer into a KeyStroke. Key and cell numbers are 1-based, and 0 means
 * none.
 */
#include "touch/KeyboardLogic.h"

#include <algorithm>
#include <cmath>

KeyTable scaleKeyTable(const KeyTable &designed, int designWidth, int designHeight, int width, int height)
{
    KeyTable keys = designed;
    // A zero size in either pair returns the designed table unchanged and avoids dividing by zero.
    if (width == 0 || height == 0 || designWidth == 0 || designHeight == 0)
        return keys;
    const double sx = double(width) / designWidth;
    const double sy = double(height) / designHeight;
    for (KeyboardKey &key : keys) {
        // Each coordinate is rounded separately, so neighbouring gaps may shift by a pixel. For
        // example, alpha x 80 at width 512 becomes 40.
        key.x = int(std::lround(key.x * sx));
        key.width = int(std::lround(key.width * sx));
        key.y = int(std::lround(key.y * sy));
        key.height = int(std::lround(key.height * sy));
    }
    return keys;
}

int keyAt(const KeyTable &keys, int x, int y)
{
    // contains includes both edges, so a shared edge goes to the key earlier in the table. The
    // result is the index plus 1.
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].contains(x, y))
            return int(i) + 1;
    return 0;
}

Value valueForLatch(const KeyboardKey &key, int shift)
{
    // Alt outranks Shift when both latch bits are set.
    if (shift & klALT)
        return key.alt;
    if (shift & klSHIFT)
        return key.shifted;
    return key.normal;
}

KeyFaceText faceTextForLatch(const KeyboardKey &key, int shift)
{
    KeyFaceText face;
    if (shift == 0) {
        face.text = key.normal.text();
        face.corner = key.normalCorner.text();
    } else if (shift == klSHIFT) {
        face.text = key.shifted.text();
        face.corner = key.shiftedCorner.text();
    } else {
        face.text = key.alt.text();
    }
    if (key.icon != kiNONE)
        face.text.clear();
    return face;
}

std::vector<std::string> popupCharacters(const KeyboardKey &key)
{
    std::vector<std::string> characters;
    // Latch keys such as Shift and Alt never get a pop-up.
    if (key.latch != klNONE)
        return characters;
    auto add = [&](const std::string &text) {
        // Only one-byte texts are kept, without duplicates. For example, the 1 key (normal 1,
        // shifted 1, Alt ') gives the list 1 and ', so a pop-up opens.
        if (text.size() == 1 && std::find(characters.begin(), characters.end(), text) == characters.end())
            characters.push_back(text);
    };
    for (const Value *value : {&key.normal, &key.shifted, &key.alt})
        if (value->isText())
            add(value->text());
    for (const std::string &alternative : key.alternatives)
        add(alternative);
    return characters;
}

std::optional<KeyPopup> popupForKey(const KeyboardKey &key, int controlWidth)
{
    KeyPopup popup;
    popup.characters = popupCharacters(key);
    const int count = int(popup.characters.size());
    if (count < 2)
        return std::nullopt;
    // The pop-up sits above the key with a 4-pixel border. For 5 characters on an 80-pixel key,
    // the width is 84 * 5 + 4 = 424.
    popup.x = key.x - 4;
    popup.y = key.y - key.height - 8;
    popup.width = (key.width + 4) * count + 4;
    popup.height = key.height + 8;
    // If there is no room above, the pop-up goes below the key. If it would reach the right edge,
    // it is right-aligned with the key, but never placed left of 0.
    if (popup.y < 0)
        popup.y = key.y + key.height;
    if (popup.x + popup.width >= controlWidth - 4)
        popup.x = std::max(0, key.x + key.width + 4 - popup.width);
    return popup;
}

static int cellPitch(const KeyPopup &popup)
{
    // The inner width is shared evenly and rounded: a width of 424 with 5 cells gives 84.
    return int(std::lround(double(popup.width - 4) / double(popup.characters.size())));
}

int popupCellAt(const KeyPopup &popup, int x, int y)
{
    if (!popup.isOpen())
        return 0;
    // Points in the border (4 pixels on the left and top, 8 on the right and bottom) hit no cell.
    if (x < popup.x + 4 || x > popup.x + popup.width - 8 || y < popup.y + 4 || y > popup.y + popup.height - 8)
        return 0;
    const int pitch = cellPitch(popup);
    if (pitch <= 0)
        return 0;
    // x = popup.x + 90 gives 87 / 84 + 1 = 2. The clamp keeps points near the right edge in the
    // last cell.
    const int cell = (x - popup.x - 3) / pitch + 1;
    return std::clamp(cell, 1, int(popup.characters.size()));
}

QRect popupCellRect(const KeyPopup &popup, int cell)
{
    const int count = int(popup.characters.size());
    // The cell width leaves out the 4-pixel gap: (424 - 4) / 5 - 4 = 80. Cell n starts (n - 1) *
    // 84 pixels past popup.x + 4.
    const int cellWidth = (popup.width - 4) / count - 4;
    const int left = popup.x + 4 + (cell - 1) * (cellWidth + 4);
    const int top = popup.y + 4;
    const int bottom = popup.y + popup.height - 4;
    return QRect(left, top, cellWidth, bottom - top);
}

std::optional<KeyStroke> strokeForValue(const Value &value)
{
    KeyStroke stroke;
    if (value.isNumber()) {
        stroke.keyCode = int(value.number());
    } else if (value.isText()) {
        const std::string text = value.text();
        // Any text other than Esc types only its first byte, and an empty text gives no stroke.
        if (text == "Esc")
            stroke.keyCode = 27;
        else
            stroke.character = text.substr(0, 1);
    }
    if (stroke.isEmpty())
        return std::nullopt;
    return stroke;
}

std::optional<KeyStroke> strokeAfterHandler(const Value &answer, const KeyStroke &stroke)
{
    // A nil or true answer lets the original stroke through, and a number or text replaces it.
    // Anything else, such as false, cancels it.
    if (answer.isNil() || (answer.isLogical() && answer.logical()))
        return stroke.isEmpty() ? std::nullopt : std::optional<KeyStroke>(stroke);
    KeyStroke changed;
    if (answer.isNumber())
        changed.keyCode = int(answer.number());
    else if (answer.isText())
        changed.character = answer.text().substr(0, 1);
    if (changed.isEmpty())
        return std::nullopt;
    return changed;
}
