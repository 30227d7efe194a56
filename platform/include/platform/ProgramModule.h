#pragma once
// A module of the program's own, opened at run time for a part that needs libraries no other
// part does: beside an installed program it lies in its library folder, in the build tree where
// it was built.

#include <string>

namespace platform {

// The entry named entry of the first of the two module files that exists and opens (installed:
// relative to the running program's folder; built: as built), every symbol bound at once; null
// with why in error (empty when neither file is there).
void* openProgramModule(const std::string& installed, const std::string& built, const char* entry,
                        std::string& error);

}  // namespace platform
