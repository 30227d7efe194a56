// The kestrelcallerbox binary: the program on the device's launcher.

#include "app/EntryPoint.h"
#include "app/FirstStartData.h"
#include "device/entry.h"
#include "platform/FirstStart.h"
#include "resources/ProgramResources.h"

namespace {

// The device runs the hook while it boots, before WinMain: it must be in place before main.
[[maybe_unused]] const bool firstStartHookSet = (platform::setFirstStartHook(laySampleDirectoryOnFirstStart), true);

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) { return runProgram(instance); }

std::shared_ptr<const platform::ResourceTable> programResources() { return buildProgramResources(); }
