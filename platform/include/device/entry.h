#pragma once
// What the program gives the device: its GUI entry point and its module's resources. The
// device's main boots the device, registers the resources as the main module, and runs the
// entry on the GUI thread with that module as its instance.

#include <memory>

#include "device/types.h"

namespace platform {
class ResourceTable;
}

// Defined by the program. The command line holds the arguments the device left to the
// program, separated by single blanks.
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow);

// Defined by the program: its main module's resources.
std::shared_ptr<const platform::ResourceTable> programResources();
