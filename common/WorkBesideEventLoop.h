#pragma once
// Work that would hold the window's thread in one stretch (a large commit), run on a helper
// thread while the calling thread's event loop goes on: the window keeps painting, its timers
// keep firing and its input keeps coming. The caller returns when the work has ended, never
// before, not even when the application is told to quit meanwhile. Without an application
// object the work runs on the calling thread.
//
//   runBesideEventLoop([&] { committed = commit(connection); });
//
// Whatever the work touches must not be touched by the calling thread's events meanwhile
// (or be guarded against it, as a serialized SQLite connection is by its own mutex).
#include <functional>

void runBesideEventLoop(const std::function<void()> &work);
