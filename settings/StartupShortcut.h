#pragma once
// The shortcut in the device's start-up folder that starts the program with the system.

// Creates the shortcut (create non-zero) or deletes it (0). Returns 1 in every case.
int updateStartupShortcut(int create);
