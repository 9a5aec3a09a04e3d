#pragma once
// Windows that can tell which keys they have a use for. A box with buttons only answers Enter,
// Esc and its buttons' letters; a digit typed on it would do nothing. Code that hands keys on
// (the scan keeper) asks before giving a key to a window that would only drop it.
class QWidget;

class KeyUse
{
public:
    virtual ~KeyUse() = default;
    // vk: the key's virtual-key code (kit/VirtualKeys.h).
    virtual bool usesKey(int vk) const = 0;
};

// Whether the window of widget has a use for the key; windows that do not say take every key.
bool windowUsesKey(const QWidget *widget, int vk);
// Whether the window of widget says it has a use for the key (windows that do not say: false).
bool windowSaysItUsesKey(const QWidget *widget, int vk);
