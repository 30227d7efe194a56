/*
 * Copies the device's pixels for a handle into a QImage that holds its own memory.
 */
#include "views/qt/Images.h"

#include "platform/Model.h"

namespace views::qt {

QImage deviceImage(std::uintptr_t handle) {
  if (!handle) return QImage();
  const auto pixels = platform::model::imagePixels(handle);
  if (!pixels || pixels->width <= 0 || pixels->height <= 0) return QImage();
  QImage image(pixels->width, pixels->height, QImage::Format_ARGB32);
  for (int y = 0; y < pixels->height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    // The source is packed row after row: at width 16, pixel (3, 2) is entry 35.
    for (int x = 0; x < pixels->width; ++x) line[x] = pixels->argb[static_cast<std::size_t>(y) * pixels->width + x];
  }
  return image;
}

}  // namespace views::qt
