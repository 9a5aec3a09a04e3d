/*
 * Calls useOneMemoryArena first, then hands argc and argv to MAIN.
 */
#include "app/Main.h"
#include "common/MemoryArenas.h"

int main(int argc, char **argv)
{
    useOneMemoryArena();
    return MAIN(argc, argv);
}
