#pragma once
// Whether the touch forms animate. The preference lives with the scanner's settings; they
// install a reader here. Without one, animations are on.
#include <functional>

using EffectsReader = std::function<bool()>;

void setEffectsReader(EffectsReader reader);
bool effectsEnabled();
