/*
 * Carries a signal out of its handler into the event loop through a pipe: the handler writes a
 * byte, the loop sees the descriptor readable, and dispatchReady starts a script runner with no
 * input to close the program. The pipe and the saved actions are process-wide, so only one
 * EndSignals may be started at a time.
 */
#include "EndSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/EventSource.h"
#include "script/LineInput.h"
#include "script/ScriptRunner.h"

namespace platform::launcher {
namespace {

constexpr int endSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler only writes to the pipe; the loop reads it.
int pipeEnds[2] = {-1, -1};
struct sigaction previous[std::size(endSignals)];

void onSignal(int signalNumber) {
  // The interrupted code may be about to read errno, which write can change.
  const int saved = errno;
  const char byte = static_cast<char>(signalNumber);
  [[maybe_unused]] const ssize_t n = ::write(pipeEnds[1], &byte, 1);
  errno = saved;
}

// From the first signal on, the next one does what it does by default.
void giveBackDefaults() {
  for (int s : endSignals) ::signal(s, SIG_DFL);
}

}  // namespace

EndSignals::EndSignals() = default;

EndSignals::~EndSignals() { stop(); }

void EndSignals::start() {
  // The pipe exists before any handler that writes to it. Non-blocking ends keep the handler from
  // waiting on a full pipe and let the draining read end.
  if (started_ || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  started_ = true;
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(endSignals); ++i) ::sigaction(endSignals[i], &action, &previous[i]);
  addEventSource(this);
}

void EndSignals::stop() {
  if (!started_) return;
  started_ = false;
  removeEventSource(this);
  // The old actions return before the pipe closes, so no handler writes to a closed descriptor.
  for (std::size_t i = 0; i < std::size(endSignals); ++i) ::sigaction(endSignals[i], &previous[i], nullptr);
  if (closer_) closer_->stop();
  closer_.reset();
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  pipeEnds[0] = pipeEnds[1] = -1;
}

int EndSignals::descriptor() const { return started_ ? pipeEnds[0] : -1; }

bool EndSignals::dispatchReady() {
  char bytes[16];
  bool caught = false;
  while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) caught = true;
  // Once a closer exists, late bytes are drained but start no second one.
  if (!caught || closer_) return caught;
  giveBackDefaults();
  closer_ = std::make_unique<script::ScriptRunner>(std::vector<std::unique_ptr<script::LineInput>>{});
  closer_->start();
  return true;
}

}  // namespace platform::launcher
