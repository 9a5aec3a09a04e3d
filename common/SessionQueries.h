#pragma once
// What the desktop session can say about itself, and the program's cookie policy.

// Whether the desktop's screen saver is active now; false where the desktop cannot say
// (no session bus, no screen-saver service, no answer within a second).
bool ScreenSaverRunning();

// From now on nothing of this process keeps cookies beyond its run. The program's web
// clients keep their cookies in memory only; this records the promise for the whole process.
void SuppressPersistentCookies();
bool persistentCookiesSuppressed();
