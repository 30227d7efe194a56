#pragma once
// The device's subsystems, booted in this order by bootDevice and ended in reverse.
// Each folder of the platform defines its pair; a subsystem that keeps state resets it here,
// so that every boot (every test) starts from a fresh device.

#include "platform/Device.h"

namespace platform::subsystems {

bool bootFiles(const DeviceOptions& options);       // files/: device root
void shutdownFiles();
bool bootRegistry(const DeviceOptions& options);    // registry/: the hive
void shutdownRegistry();
bool bootKernel(const DeviceOptions& options);      // kernel/: mutexes, the run-time folder
void shutdownKernel();
bool bootWindows(const DeviceOptions& options);     // core/ and shell/: windows, shell, screen
void shutdownWindows();
bool bootIpc(const DeviceOptions& options);         // ipc/: other device processes of the root
void shutdownIpc();
bool bootTelephony(const DeviceOptions& options);   // telephony/: simulated lines and network
void shutdownTelephony();
bool bootPhone(const DeviceOptions& options);       // phone/: call log and dialler
void shutdownPhone();

}  // namespace platform::subsystems
