#pragma once
// One key of an on-screen keyboard table and the two built-in layouts.
#include "common/Value.h"

#include <string>
#include <vector>

enum KeyLatch { klNONE = 0, klSHIFT = 1, klALT = 2 };
enum KeyIcon { kiNONE = 0, kiSHIFT = 1, kiBACKSPACE = 2, kiENTER = 3, kiLEFT = 4, kiRIGHT = 5, kiUP = 6, kiDOWN = 7 };

// A value is a one-character text (typed as that Windows-1252 character), the text "Esc"
// (typed as key code 27), a number (a virtual-key code) or none (nothing is typed).
struct KeyboardKey
{
    int x = 0, y = 0, width = 0, height = 0;
    int latch = klNONE;
    int icon = kiNONE;
    Value normal;
    Value normalCorner;
    Value shifted;
    Value shiftedCorner;
    Value alt;
    std::vector<std::string> alternatives; // extra characters of the long-press pop-up

    bool contains(int px, int py) const { return px >= x && px <= x + width && py >= y && py <= y + height; }
};

using KeyTable = std::vector<KeyboardKey>;

enum KeyboardType { ktCUSTOM = -1, ktALPHA = 0, ktCALC = 1 };

// The Spanish alphanumeric keyboard, designed for 1024 x 290.
const KeyTable &alphaKeyTable();
inline constexpr int alphaDesignWidth = 1024;
inline constexpr int alphaDesignHeight = 290;

// The calculator pad, designed for 337 x 402.
const KeyTable &calcKeyTable();
inline constexpr int calcDesignWidth = 337;
inline constexpr int calcDesignHeight = 402;
