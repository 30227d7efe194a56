/*
 * Hands the program's entry point and resources to the launcher's run.
 */
#include "DeviceRun.h"

#include "device/entry.h"

int main(int argc, char** argv) {
  return platform::launcher::runDevice(argc, argv, {WinMain, programResources});
}
