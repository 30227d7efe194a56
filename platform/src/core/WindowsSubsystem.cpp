/*
 * Boots and shuts down the window side of the platform by putting its state back to that of a
 * fresh device. Both paths run the same reset, so a later boot starts like the first. Boot then
 * turns shortcut changes into change announcements; shutdown drops that callback before it resets.
 */
#include "Subsystems.h"

#include "core/ChangeNotifier.h"
#include "core/Cursors.h"
#include "core/DeferredPositions.h"
#include "core/Gdi.h"
#include "core/HotkeyTable.h"
#include "core/MessageBoxes.h"
#include "core/MessagePump.h"
#include "core/ResourceModules.h"
#include "core/Screen.h"
#include "core/VietnameseCollation.h"
#include "core/WindowManager.h"
#include "platform/Shortcut.h"

namespace platform::subsystems {
namespace {

// Everything the windows subsystem keeps, back to a fresh device.
void resetAll(int width, int height) {
  core::resetWindows();
  core::resetHotkeys();
  core::resetMessageBoxes();
  core::resetPump();
  core::resetGdi();
  core::resetCursor();
  core::resetDeferredPositions();
  core::resetModules();
  core::resetCollation();
  core::resetChangeListeners();
  core::resetScreen(width, height);
}

}  // namespace

bool bootWindows(const DeviceOptions& options) {
  // Checked before the reset, so a refused size such as 0 by 320 leaves the present state
  // untouched.
  if (options.screenWidth <= 0 || options.screenHeight <= 0) return false;
  resetAll(options.screenWidth, options.screenHeight);
  onShortcutsChanged([] { core::announce({ChangeKind::shortcuts}); });
  return true;
}

void shutdownWindows() {
  onShortcutsChanged(nullptr);
  const DeviceOptions fresh;
  resetAll(fresh.screenWidth, fresh.screenHeight);
}

}  // namespace platform::subsystems
