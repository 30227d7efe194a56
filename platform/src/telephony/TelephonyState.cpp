/*
 * Keeps the one state that the telephony code shares and moves line events from its queue to the
 * programs' callbacks. Events are appended by queueEvent and taken from the front by
 * deliverQueuedEvents, which offers each to the lines that hear calls and then runs its follow-up
 * step.
 */
#include "telephony/TelephonyState.h"

#include <utility>
#include <vector>

namespace platform::telephony {

TelephonyState& state() {
  static TelephonyState s;
  return s;
}

void resetState() {
  // The listener is carried over the reset, so it need not be set again.
  CallEndedListener listener = std::move(state().callEnded);
  state() = TelephonyState{};
  state().callEnded = std::move(listener);
}

DWORD newHandle() {
  DWORD handle = state().nextHandle++;
  // After 0xFFFFFFFF the count continues at 1, because handle 0 stands for no call.
  if (state().nextHandle == 0) state().nextHandle = 1;
  return handle;
}

void queueEvent(QueuedEvent event) { state().events.push_back(std::move(event)); }

bool lineHearsCalls(const OpenLine& line) {
  const auto& devices = state().config.devices;
  if (line.device >= devices.size() || !devices[line.device].interactiveVoice) return false;
  return (line.privileges & (LINECALLPRIVILEGE_MONITOR | LINECALLPRIVILEGE_OWNER)) != 0;
}

namespace {

void deliver(const QueuedEvent& queued) {
  std::vector<HLINE> handles;
  for (const auto& [handle, line] : state().lines) {
    if (lineHearsCalls(line)) handles.push_back(handle);
  }
  for (HLINE handle : handles) {
    // A callback may close lines or shut its application down: look each up again.
    auto line = state().lines.find(handle);
    if (line == state().lines.end()) continue;
    auto app = state().apps.find(line->second.app);
    if (app == state().apps.end() || !app->second) continue;
    const LineEvent& e = queued.event;
    const DWORD device = queued.target == EventTarget::everyLineAsDevice ? handle : e.device;
    app->second(device, e.message, line->second.instance, e.param1, e.param2, e.param3);
  }
}

}  // namespace

bool deliverQueuedEvents() {
  bool any = false;
  while (!state().events.empty()) {
    // Taken off the queue before delivery, so a nested loop started by a callback continues with
    // the next event instead of repeating this one.
    QueuedEvent next = std::move(state().events.front());
    state().events.pop_front();
    any = true;
    deliver(next);
    if (next.afterDelivery) next.afterDelivery();
  }
  return any;
}

void setCallEndedListener(CallEndedListener listener) { state().callEnded = std::move(listener); }

}  // namespace platform::telephony
