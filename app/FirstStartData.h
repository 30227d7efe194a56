#pragma once
// The program's provisioning of a new device: a sample directory in the data folder, so that
// a new user's first lookup finds someone.

// Lays the sample directory into the data folder the settings name (the stored ones, or the
// defaults), unless something is there already; says so once on stderr. For the device's
// first-start hook.
void laySampleDirectoryOnFirstStart();
