#pragma once
// Between the files subsystem, which sees whether the root is new, and the kernel subsystem,
// which runs the first-start hook once the device's lower layers are up.

namespace platform::kernel {

void noteNewRoot(bool isNew);
void runFirstStartIfNew();

}  // namespace platform::kernel
