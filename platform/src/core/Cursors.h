#pragma once
// The arrow and the wait cursor.

namespace platform::core {

void resetCursor();

}  // namespace platform::core
