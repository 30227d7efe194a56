#pragma once
// The pixels of the device's icons and bitmaps as images to draw.

#include <QImage>
#include <cstdint>

namespace views::qt {

// A null image when the handle is no image or the device holds no pixels for it.
QImage deviceImage(std::uintptr_t handle);

}  // namespace views::qt
