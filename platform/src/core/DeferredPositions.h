#pragma once
// Batches of window moves that take effect together.

namespace platform::core {

void resetDeferredPositions();

}  // namespace platform::core
