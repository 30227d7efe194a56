#pragma once
// What the device's start-up folder says of the running program.

namespace platform {

// True when the start-up folder holds a shortcut to the running program's own module file,
// its target quoted or not: the device starts the program when it starts.
bool startUpStartsProgram();

}  // namespace platform
