#include "core/DialogUnits.h"

#include <algorithm>
#include <cstdint>

#include "core/ResourceModules.h"
#include "core/Screen.h"
#include "platform/Model.h"

namespace platform::core {
namespace {

// The device's dialog font is 8 point Tahoma; at the standard density (96 dots per inch)
// its average character is 6 pixels wide and its line 13 pixels high. Other sizes scale
// from it. These are the device's base units, not measurements of a host font.
constexpr int standardPointSize = 8;
constexpr int standardBaseX = 6;
constexpr int standardBaseY = 13;
constexpr int highResolutionShortSide = 480;

}  // namespace

int mulDiv(int value, int numerator, int denominator) {
  if (denominator == 0) return 0;
  const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
  const std::int64_t half = denominator / 2;
  const std::int64_t rounded = product >= 0 ? (product + half) / denominator : (product - half) / denominator;
  return static_cast<int>(rounded);
}

int screenScale() {
  const ScreenSize s = screenSize();
  const bool high = std::min(s.width, s.height) >= highResolutionShortSide;
  return high && mainModuleHighResolutionAware() ? 2 : 1;
}

BaseUnits baseUnitsFor(int pointSize) {
  const int points = pointSize > 0 ? pointSize : standardPointSize;
  const int scale = screenScale();
  return {std::max(1, mulDiv(standardBaseX * scale, points, standardPointSize)),
          std::max(1, mulDiv(standardBaseY * scale, points, standardPointSize))};
}

RECT toPixels(const BaseUnits& units, const RECT& du) {
  return {mulDiv(du.left, units.x, 4), mulDiv(du.top, units.y, 8), mulDiv(du.right, units.x, 4),
          mulDiv(du.bottom, units.y, 8)};
}

}  // namespace platform::core

namespace platform::model {

int pixelDensity() { return core::screenScale(); }

}  // namespace platform::model
