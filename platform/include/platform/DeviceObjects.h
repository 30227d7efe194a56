#pragma once
// Counts of the device objects a program holds open, for leak checks. Every kind is closed
// when the device shuts down.

namespace platform {

int openFindHandles();     // FindFirstFile searches not yet closed by FindClose
int openMutexHandles();    // CreateMutex handles not yet closed by CloseHandle
int openRegistryKeys();    // RegOpenKeyEx and RegCreateKeyEx keys not yet closed by RegCloseKey

}  // namespace platform
