#pragma once
// Connects the update checks and the error handler to the program's windows: the two
// wizards open modally over the main form, the installer's start ends the program, and
// the error handler shows its error box and consent dialog. The program calls it once at
// start-up, after SETMAILERROR.
void installMaintenanceWindows();
