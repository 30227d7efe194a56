#pragma once
// Tells whoever listens (the device's change announcements) that a shortcut file changed.

namespace platform::files {

void noteShortcutsChanged();

}  // namespace platform::files
