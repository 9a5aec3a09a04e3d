#pragma once
// The modifier keys held with a key, as the grid's key handlers receive them.
namespace GridKeyFlags {
enum : int { Ctrl = 1, Shift = 2, Alt = 4 };
}
