/*
 * Limits the C library to one malloc arena where the option exists.
 */
#include "common/MemoryArenas.h"

#include <malloc.h>

void useOneMemoryArena()
{
#ifdef M_ARENA_MAX
    mallopt(M_ARENA_MAX, 1);
#endif
}
