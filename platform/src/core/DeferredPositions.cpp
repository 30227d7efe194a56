/*
 * Collects window moves under a batch handle and applies them in the order they were deferred. The
 * handle is a key into a map, not a pointer, so a batch that has ended or been abandoned is simply
 * not found.
 */
#include "core/DeferredPositions.h"

#include <algorithm>
#include <map>
#include <vector>

#include "device/winuser.h"
#include "core/WindowManager.h"

namespace platform::core {
namespace {

struct Move {
  HWND window;
  HWND insertAfter;
  int x, y, cx, cy;
  UINT flags;
};

std::map<std::uintptr_t, std::vector<Move>> pending;
std::uintptr_t nextBatch = 0x7B000000;
constexpr int largestHint = 256;

}  // namespace

void resetDeferredPositions() {
  pending.clear();
  nextBatch = 0x7B000000;
}

}  // namespace platform::core

using namespace platform::core;

HDWP BeginDeferWindowPos(int nNumWindows) {
  if (nNumWindows < 0) return nullptr;
  const std::uintptr_t h = nextBatch;
  // Each batch takes the next value instead of reusing that of a finished one.
  nextBatch += 0x10;
  // The count is only a hint; a batch grows as moves are deferred, whatever the caller said.
  pending[h].reserve(static_cast<std::size_t>(std::min(nNumWindows, largestHint)));
  return reinterpret_cast<HDWP>(h);
}

HDWP DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags) {
  auto it = pending.find(reinterpret_cast<std::uintptr_t>(hWinPosInfo));
  if (it == pending.end()) return nullptr;
  // A failed deferral abandons the whole batch, as on the device.
  if (!findWindow(hWnd)) {
    pending.erase(it);
    return nullptr;
  }
  it->second.push_back({hWnd, hWndInsertAfter, x, y, cx, cy, uFlags});
  return hWinPosInfo;
}

BOOL EndDeferWindowPos(HDWP hWinPosInfo) {
  auto it = pending.find(reinterpret_cast<std::uintptr_t>(hWinPosInfo));
  if (it == pending.end()) return FALSE;
  // The batch leaves the map before its first move, so ending the same handle again from within a
  // move finds nothing and the list cannot change under the loop.
  const std::vector<Move> moves = std::move(it->second);
  pending.erase(it);
  BOOL all = TRUE;
  for (const Move& m : moves) {
    // One failed move does not stop the rest; it only turns the result to FALSE.
    if (!SetWindowPos(m.window, m.insertAfter, m.x, m.y, m.cx, m.cy, m.flags)) all = FALSE;
  }
  return all;
}
