/*
 * Connects the device's two program hooks to the sample's functions.
 */
#include "device/entry.h"

#include "SampleProgram.h"

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) { return sample::run(instance); }

std::shared_ptr<const platform::ResourceTable> programResources() { return sample::resources(); }
