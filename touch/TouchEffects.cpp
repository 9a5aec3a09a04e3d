/*
 * Keeps the installed reader in a function-local static; an empty reader counts as on.
 */
#include "touch/TouchEffects.h"

namespace {
EffectsReader &reader()
{
    static EffectsReader current;
    return current;
}
} // namespace

void setEffectsReader(EffectsReader newReader)
{
    reader() = std::move(newReader);
}

bool effectsEnabled()
{
    return reader() ? reader()() : true;
}
