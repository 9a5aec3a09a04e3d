#pragma once
// The program's entry: the application object, its title and icon, the start procedure
// and the message loop until the main window closes.
int MAIN(int argc, char **argv);
