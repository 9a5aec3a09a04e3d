#pragma once
// The program's version, set once in the build (the project version, with the build number
// last), put into the application object at start.

// Gives the running application its version text, "major.minor.patch.build".
void setProgramVersion();
