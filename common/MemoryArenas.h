#pragma once
// The C library gives each thread that allocates its own memory arena, and memory freed in
// one arena serves only that arena: a download whose pages are read on helper threads and
// stored on the window's thread then peaks 5 to 15 MiB higher or lower from one run to the
// next, as the threads happen to meet. With one arena the peak is the same every run and
// lower; the program's few threads do not contend for it measurably. Called first thing in
// main, before any thread starts.
void useOneMemoryArena();
