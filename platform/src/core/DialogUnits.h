#pragma once
// Dialog units to pixels.

#include "device/types.h"

namespace platform::core {

// Pixels per 4 horizontal and per 8 vertical dialog units.
struct BaseUnits {
  int x;
  int y;
};

// The base units of a dialog font at the screen density the program sees.
BaseUnits baseUnitsFor(int pointSize);
// Pixels per standard pixel: 2 on a high-resolution screen for a program aware of it, else 1.
int screenScale();
int mulDiv(int value, int numerator, int denominator);
RECT toPixels(const BaseUnits& units, const RECT& dialogUnits);

}  // namespace platform::core
