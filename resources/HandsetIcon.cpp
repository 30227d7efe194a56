/*
 * Draws a telephone handset from geometry instead of a stored picture and registers it as an icon.
 * drawHandset samples the shape at pixel centres, then marks border pixels as outline and the rest
 * as body. addHandsetIcon encodes the drawing at two sizes and writes the group directory that
 * refers to both images.
 */
#include "resources/HandsetIcon.h"

#include <array>
#include <cmath>
#include <numbers>

#include "platform/Resources.h"

namespace {

constexpr int outlineColour = 1;
constexpr int bodyColour = 2;

// Only three colours are given; the remaining entries are zero, which is black.
constexpr std::array<COLORREF, iconPaletteSize> palette = {
    RGB(0, 0, 0), RGB(0x20, 0x24, 0x20), RGB(0x2E, 0xA0, 0x4A),
};

// The handset is a thick arc about the origin whose two ends widen towards its centre into
// the ear and mouth pieces. Angles in degrees, y pointing down.
constexpr double pieceInner = 0.08;
constexpr double handleInner = 0.27;
constexpr double outer = 0.46;
constexpr double arcFrom = 40;
constexpr double arcTo = 230;
constexpr double pieceSpan = 40;
// Its bounding box in those units.
constexpr double boxLeft = -0.46;
// The arc's top is at 230 degrees, where 0.46 * sin is about -0.35; its bottom is at 90 degrees,
// at 0.46, which makes the side 0.81.
constexpr double boxTop = -0.35;
constexpr double boxSide = 0.81;

bool onHandset(double x, double y) {
  const double d = std::hypot(x, y);
  double a = std::atan2(y, x) * 180 / std::numbers::pi;
  // atan2 yields -180 to 180, while the arc runs from 40 to 230: -130 becomes 230.
  if (a < 0) a += 360;
  if (a < arcFrom || a > arcTo || d > outer) return false;
  const bool piece = a <= arcFrom + pieceSpan || a >= arcTo - pieceSpan;
  return d >= (piece ? pieceInner : handleInner);
}

}  // namespace

IconPixels drawHandset(int size) {
  IconPixels image;
  image.size = size;
  const std::size_t n = static_cast<std::size_t>(size);
  std::vector<bool> inside(n * n, false);
  // One pixel as a fraction of the side. At size 16, column 1 maps to u = 0.5 / 14 and column 0 to
  // -0.5 / 14, just outside the box. The size must be above 2, as the divisor below is zero at 2.
  const double margin = 1.0 / size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double u = ((x + 0.5) / size - margin) / (1 - 2 * margin);
      const double v = ((y + 0.5) / size - margin) / (1 - 2 * margin);
      inside[static_cast<std::size_t>(y) * n + static_cast<std::size_t>(x)] =
          onHandset(boxLeft + u * boxSide, boxTop + v * boxSide);
    }
  auto in = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < size && y < size && inside[static_cast<std::size_t>(y) * n + static_cast<std::size_t>(x)];
  };
  image.pixels.assign(n * n, transparentPixel);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      if (!in(x, y)) continue;
      // Only the four direct neighbours count; positions beyond the image count as outside.
      const bool edge = !in(x + 1, y) || !in(x - 1, y) || !in(x, y + 1) || !in(x, y - 1);
      image.pixels[static_cast<std::size_t>(y) * n + static_cast<std::size_t>(x)] = edge ? outlineColour : bodyColour;
    }
  return image;
}

void addHandsetIcon(platform::ResourceTable& table, WORD groupId, WORD firstImageId) {
  std::vector<IconGroupImage> entries;
  WORD imageId = firstImageId;
  for (int size : {16, 32}) {
    std::vector<BYTE> bytes = writeIconImage(drawHandset(size), palette);
    // The byte count is taken before the vector is moved into the table on the next line.
    entries.push_back({size, bytes.size(), imageId});
    table.icons[imageId++] = std::move(bytes);
  }
  table.iconGroups[groupId] = {32, 32, writeIconGroup(entries)};
}
