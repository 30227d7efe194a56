/*
 * Keeps a list of callbacks keyed by token and calls them in registration order when the device
 * model changes. The token returned on adding a listener is what removes it again.
 */
#include "core/ChangeNotifier.h"

#include <utility>
#include <vector>

#include "core/WindowManager.h"

namespace platform {
namespace {

struct Listener {
  int token;
  ChangeListener listener;
};

std::vector<Listener> listeners;
int nextToken = 1;

}  // namespace

int addChangeListener(ChangeListener listener) {
  listeners.push_back({nextToken, std::move(listener)});
  return nextToken++;
}

void removeChangeListener(int token) {
  std::erase_if(listeners, [token](const Listener& l) { return l.token == token; });
}

namespace core {

void announce(const Change& change) {
  // Calls go through a copy, so a listener may add or remove listeners without upsetting this
  // loop; one removed midway is still called this round.
  const std::vector<Listener> current = listeners;
  for (const Listener& l : current) l.listener(change);
}

void announceWindowChange(HWND window) {
  auto w = findWindow(window);
  if (!w) return;
  if (w->isTopLevel()) {
    announce({ChangeKind::windowChanged, window, nullptr});
  } else {
    announce({ChangeKind::controlChanged, w->parent, window});
  }
}

void resetChangeListeners() {
  listeners.clear();
  nextToken = 1;
}

}  // namespace core
}  // namespace platform
