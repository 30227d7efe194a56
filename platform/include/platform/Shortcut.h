#pragma once
// Reading the shell's shortcut files, for whatever starts what a folder of shortcuts holds.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The target of the shortcut file at a device path: the text after '#' for as many units as
// the decimal count before it says. nullopt when the file is missing or not in that form.
std::optional<std::u16string> readShortcutTarget(std::u16string_view shortcutPath);

// Runs after a shortcut file was made or a .lnk file deleted (the device announces it).
void onShortcutsChanged(void (*changed)());

// The shortcut file's bytes for a target: "<units>#<target>", UTF-8, no line end.
std::string shortcutText(std::u16string_view target);

}  // namespace platform
