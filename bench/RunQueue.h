#pragma once
// How long the calling thread has waited in the kernel's run queue for a processor so far
// (its scheduler statistics), in microseconds; -1 where the kernel does not keep them. The
// benches take it off elapsed times: a wait for a processor is the busy machine's doing,
// not the program's.
#include <cstdio>

inline double runQueueMicroseconds()
{
    FILE *file = std::fopen("/proc/thread-self/schedstat", "r");
    if (!file)
        return -1;
    unsigned long long running = 0, waiting = 0;
    const bool read = std::fscanf(file, "%llu %llu", &running, &waiting) == 2;
    std::fclose(file);
    return read ? double(waiting) / 1e3 : -1;
}
