#pragma once
// The program's own command-line options, those the device leaves to it.

#include <string>

#include "device/types.h"

// What --help says of them.
extern const char* const programOptionsHelpText;

// Carries out the options of commandLine (blank-separated, as the device gives them):
// "--plan today|parts" sets the numbering plan, remembered on the device. Anything else is
// left alone. 1 when they were carried out, else 0 with why in error.
int applyProgramOptions(LPCWSTR commandLine, std::string& error);
