/*
 * Follows the modem's calls by path and shows one of them at a time as the network's call. Signals
 * may come in different orders, so an entry is created by whichever of added, described or
 * stateChanged comes first, and it is shown or logged only once described. After a change, settle
 * ends or connects the shown call, logs others that have terminated and picks the next to show.
 * The logged mark keeps a call from being reported twice.
 */
#include "telephony/modemmanager/ModemCalls.h"

#include <ctime>

#include "telephony/LineBackend.h"

namespace platform::telephony::modemmanager {
namespace {

bool live(int state) { return state >= callDialing && state <= callWaiting; }

bool connectedState(int state) { return state == callActive || state == callHeld; }

// A state that implies a direction outranks the direction given; otherwise all but outgoing counts
// as incoming.
bool incoming(int direction, int state) {
  if (state == callRingingIn || state == callWaiting) return true;
  if (state == callDialing || state == callRingingOut) return false;
  return direction != directionOutgoing;
}

}  // namespace

void ModemCalls::added(const std::string& path) {
  auto [call, isNew] = calls.try_emplace(path);
  if (!isNew) return;
  call->second.arrival = ++arrivals;
  call->second.startUtc = static_cast<std::int64_t>(std::time(nullptr));
}

void ModemCalls::described(const std::string& path, int direction, int state, std::u16string number, bool listed) {
  added(path);
  Call& call = calls[path];
  call.described = true;
  call.direction = direction;
  call.number = std::move(number);
  // A state already announced by a signal is kept, since the description may carry an older one.
  if (!call.stateAnnounced) call.state = state;
  // A call found already terminated in a listing is marked as logged, so it is not reported.
  if (listed && call.state == callTerminated) call.logged = true;
  if (connectedState(call.state)) call.everActive = true;
  // The removal came before the description; the call can be logged now that its details are
  // known.
  if (call.deleted) {
    logUnshown(call);
    calls.erase(path);
  }
  settle();
}

void ModemCalls::stateChanged(const std::string& path, int state) {
  added(path);
  Call& call = calls[path];
  call.stateAnnounced = true;
  call.state = state;
  if (connectedState(state)) call.everActive = true;
  settle();
}

void ModemCalls::numberChanged(const std::string& path, std::u16string number) {
  auto call = calls.find(path);
  if (call == calls.end() || call->second.number == number) return;
  call->second.number = std::move(number);
  if (path == shown && incoming(call->second.direction, call->second.state)) reportCallerId(call->second.number);
}

void ModemCalls::removed(const std::string& path) {
  auto call = calls.find(path);
  if (call == calls.end()) return;
  // Without a description there is nothing to log yet, so the entry waits for described to finish
  // it.
  if (!call->second.described) {
    call->second.deleted = true;
    return;
  }
  if (path == shown) {
    endShown();
  } else {
    logUnshown(call->second);
  }
  calls.erase(path);
  settle();
}

void ModemCalls::clear() {
  // The shown call ends first and is marked as logged, so the loop below passes over it.
  if (!shown.empty()) endShown();
  for (auto& [path, call] : calls) logUnshown(call);
  calls.clear();
}

int ModemCalls::shownState() const {
  auto call = calls.find(shown);
  return call == calls.end() ? callUnknown : call->second.state;
}

void ModemCalls::endShown() {
  reportEnded();
  if (auto call = calls.find(shown); call != calls.end()) call->second.logged = true;
  shown.clear();
  shownConnected = false;
}

void ModemCalls::logUnshown(Call& call) {
  if (call.logged || !call.described) return;
  call.logged = true;
  // A call the modem made and never started (state unknown) was no call.
  if (call.state == callUnknown && !call.everActive) return;
  reportUnshownCall({incoming(call.direction, call.state), call.everActive, call.number, {}, call.startUtc});
}

bool ModemCalls::show(const std::string& path, Call& call) {
  const std::string taken = incoming(call.direction, call.state) ? reportIncoming(call.number) : reportOutgoing(call.number);
  // When the network refuses the call it stays unlogged, and a later settle can try it again.
  if (!taken.empty()) return false;
  shown = path;
  // From here on the call's end is reported through endShown.
  call.logged = true;
  shownConnected = false;
  // A call may be active already when its turn comes; it is then reported as started and connected
  // in one go.
  if (connectedState(call.state)) {
    reportConnected();
    shownConnected = true;
  }
  return true;
}

// The order matters: an ended call has to free its place before the next can be shown.
void ModemCalls::settle() {
  if (!shown.empty()) {
    auto call = calls.find(shown);
    if (call == calls.end() || call->second.state == callTerminated) {
      endShown();
    } else if (connectedState(call->second.state) && !shownConnected) {
      reportConnected();
      shownConnected = true;
    }
  }
  for (auto& [path, call] : calls) {
    if (path != shown && call.state == callTerminated) logUnshown(call);
  }
  if (!shown.empty()) return;
  // The call up that came first.
  auto next = calls.end();
  for (auto call = calls.begin(); call != calls.end(); ++call) {
    // Logged calls are passed over, so a call that was shown once is not shown again.
    if (!call->second.described || call->second.logged || !live(call->second.state)) continue;
    if (next == calls.end() || call->second.arrival < next->second.arrival) next = call;
  }
  if (next != calls.end()) show(next->first, next->second);
}

}  // namespace platform::telephony::modemmanager
