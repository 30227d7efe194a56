/*
 * Keeps one hook and one new-root flag; asking for the first start uses the flag up even when no
 * hook is set, so a later hook misses it.
 */
#include "kernel/FirstStart.h"

#include "platform/FirstStart.h"

namespace platform {
namespace {

std::function<void()>& hook() {
  static std::function<void()> h;
  return h;
}

bool rootIsNew = false;

}  // namespace

void setFirstStartHook(std::function<void()> h) { hook() = std::move(h); }

void clearFirstStartHook() { hook() = nullptr; }

namespace kernel {

void noteNewRoot(bool isNew) { rootIsNew = isNew; }

void runFirstStartIfNew() {
  if (!rootIsNew) return;
  rootIsNew = false;
  if (hook()) hook()();
}

}  // namespace kernel
}  // namespace platform
