#pragma once
// The posted-message queue and the pump that every loop runs.

#include "device/types.h"

namespace platform::core {

struct PostedMessage {
  HWND window;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

void postToQueue(const PostedMessage& message);

enum class RoundResult {
  dispatched,  // something ran
  waited,      // nothing was ready; the pump waited for a descriptor or a timeout
  stuck,       // nothing is ready and nothing ever could be
};

RoundResult pumpRound(bool wait);
void resetPump();

}  // namespace platform::core
