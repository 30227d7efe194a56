/*
 * Delivers posted messages to their windows and gives event sources their turn. A round runs the
 * waiting messages, then the normal sources, then the idle ones if nothing else ran, and may block
 * in poll only when none of these had work. Nested loops share the same queue and source list, so
 * both can change while a handler runs. Sources are borrowed pointers and must be removed before
 * they are destroyed.
 */
#include "core/MessagePump.h"

#include <poll.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "core/WindowManager.h"
#include "device/winuser.h"
#include "platform/EventSource.h"
#include "platform/Pump.h"

namespace platform {
namespace core {
namespace {

std::deque<PostedMessage> queue;
std::vector<EventSource*> sources;
bool quitPosted = false;

bool stillRegistered(EventSource* s) { return std::find(sources.begin(), sources.end(), s) != sources.end(); }

bool dispatchPosted() {
  // Only what was waiting when the round began: a handler that posts again does not starve
  // the event sources.
  std::size_t waiting = queue.size();
  bool any = false;
  // The count alone is not enough: a handler that pumps can empty the queue first.
  while (waiting-- > 0 && !queue.empty()) {
    PostedMessage m = queue.front();
    queue.pop_front();
    any = true;
    if (m.msg == WM_QUIT) {
      // Only sets a flag: messages behind it are still delivered, and loops have to ask
      // quitRequested.
      quitPosted = true;
      continue;
    }
    if (m.window) deliver(m.window, m.msg, m.wParam, m.lParam);
  }
  return any;
}

bool dispatchSources(SourcePriority priority) {
  bool any = false;
  // Iterates over a copy, because a handler may add or remove sources. The registration test comes
  // first, so that a removed source is not touched.
  for (EventSource* s : std::vector<EventSource*>(sources)) {
    if (!stillRegistered(s) || s->priority() != priority) continue;
    if (s->dispatchReady()) any = true;
  }
  return any;
}

// Waits for a descriptor or the smallest timeout; false when there is nothing to wait for.
bool waitForSources() {
  std::vector<pollfd> fds;
  int timeout = -1;
  for (EventSource* s : sources) {
    if (int fd = s->descriptor(); fd >= 0) fds.push_back({fd, POLLIN, 0});
    // A negative value means no timeout; timeouts of 50 and 20 give 20.
    if (int t = s->timeoutMs(); t >= 0) timeout = timeout < 0 ? t : std::min(timeout, t);
  }
  if (fds.empty() && timeout < 0) return false;
  ::poll(fds.data(), fds.size(), timeout);
  return true;
}

}  // namespace

void postToQueue(const PostedMessage& message) { queue.push_back(message); }

RoundResult pumpRound(bool wait) {
  bool any = dispatchPosted();
  if (dispatchSources(SourcePriority::normal)) any = true;
  if (!any && queue.empty() && dispatchSources(SourcePriority::idle)) any = true;
  // A source that reports no work may still have posted a message, which must not wait behind
  // poll.
  if (any || !queue.empty()) return RoundResult::dispatched;
  if (!wait) return RoundResult::waited;
  return waitForSources() ? RoundResult::waited : RoundResult::stuck;
}

void resetPump() {
  queue.clear();
  sources.clear();
  quitPosted = false;
}

}  // namespace core

void addEventSource(EventSource* source) {
  if (source && !core::stillRegistered(source)) core::sources.push_back(source);
}

void removeEventSource(EventSource* source) { std::erase(core::sources, source); }

bool pumpOnce(bool wait) {
  core::RoundResult r = core::pumpRound(wait);
  // The wait itself dispatches nothing, so a second round, without waiting, runs what became
  // ready.
  if (r == core::RoundResult::waited && wait) r = core::pumpRound(false);
  return r == core::RoundResult::dispatched;
}

bool runUntil(const std::function<bool()>& done) {
  while (!done()) {
    if (core::pumpRound(true) == core::RoundResult::stuck) return false;
  }
  return true;
}

bool quitRequested() { return core::quitPosted; }

}  // namespace platform

void PostQuitMessage(int exitCode) {
  // Queued like other messages, so those posted earlier are delivered before the quit flag is set.
  platform::core::postToQueue({nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0});
}
