#include "common/DeferredInput.h"

namespace {

int running = 0;
uint64_t endings = 0;

}  // namespace

DeferredInput::DeferredInput()
{
    ++running;
}

DeferredInput::~DeferredInput()
{
    --running;
    ++endings;
}

bool DeferredInput::active()
{
    return running > 0;
}

uint64_t DeferredInput::ended()
{
    return endings;
}
