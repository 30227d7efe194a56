#pragma once
// The GUI thread's pump, which every loop runs: posted messages first, then the event
// sources (see EventSource.h).

#include <functional>

namespace platform {

// One round: dispatches every posted message waiting, then lets the normal sources dispatch,
// then the idle ones when nothing else was ready. With wait, blocks first until a message is
// posted, a source's descriptor is readable or the smallest source timeout passes. True when
// anything was dispatched.
bool pumpOnce(bool wait);
// Pumps (waiting) until done() holds; false as soon as nothing is ready and nothing could
// ever become ready (no message, no descriptor, no timeout).
bool runUntil(const std::function<bool()>& done);
// True while a WM_QUIT was posted and not yet seen by the outermost loop.
bool quitRequested();

}  // namespace platform
