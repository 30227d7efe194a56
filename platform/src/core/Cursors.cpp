/*
 * Keeps the current cursor as one handle and tells cursors apart by comparing it with two fixed
 * values. Listeners hear of a change only when the handle really differs.
 */
#include "core/Cursors.h"

#include "core/ChangeNotifier.h"
#include "device/winuser.h"

namespace platform::core {
namespace {

// The device's two cursors are system objects: never created, never released.
const HCURSOR arrowCursor = reinterpret_cast<HCURSOR>(std::uintptr_t{0x7C000010});
const HCURSOR waitCursor = reinterpret_cast<HCURSOR>(std::uintptr_t{0x7C000020});

HCURSOR current = arrowCursor;

}  // namespace

// Goes back to the arrow without announcing it.
void resetCursor() { current = arrowCursor; }

}  // namespace platform::core

namespace platform::model {

std::string cursorName() {
  using namespace platform::core;
  if (current == waitCursor) return "wait";
  if (current == arrowCursor) return "arrow";
  // SetCursor stores whatever handle it is given, so null or an unfamiliar one ends up here.
  return "none";
}

}  // namespace platform::model

using namespace platform::core;

HCURSOR LoadCursor(HINSTANCE hInstance, LPCWSTR lpCursorName) {
  // Both cursors belong to the system, so a request that names a module finds none.
  if (hInstance) return nullptr;
  if (lpCursorName == IDC_ARROW) return arrowCursor;
  if (lpCursorName == IDC_WAIT) return waitCursor;
  return nullptr;
}

HCURSOR SetCursor(HCURSOR hCursor) {
  const HCURSOR previous = current;
  if (hCursor != current) {
    current = hCursor;
    announce({platform::ChangeKind::cursor, nullptr, nullptr});
  }
  return previous;
}

HCURSOR GetCursor() { return current; }
