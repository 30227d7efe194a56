#pragma once
// What a new device should hold. The program registers the hook before it boots the device;
// a boot whose root was missing or empty runs it once, after the files, the registry and the
// kernel objects are up. The device itself carries nothing of any program.

#include <functional>

namespace platform {

void setFirstStartHook(std::function<void()> hook);
void clearFirstStartHook();

}  // namespace platform
