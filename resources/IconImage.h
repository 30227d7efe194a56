#pragma once
// Icons in the form a module stores them: each image a device-independent bitmap of 16
// palette colours and twice the icon's height (the colours, then the transparency mask), and
// a group directory whose entries name the images by number.

#include <span>
#include <vector>

#include "device/types.h"

inline constexpr int iconPaletteSize = 16;
inline constexpr int transparentPixel = -1;

// A square image: size x size palette indexes, top row first; transparentPixel where the
// background shows through.
struct IconPixels {
  int size = 0;
  std::vector<int> pixels;
};

// The stored image: header, palette, colour rows and mask rows (both bottom row first).
std::vector<BYTE> writeIconImage(const IconPixels& image, std::span<const COLORREF, iconPaletteSize> palette);

struct IconGroupImage {
  int size = 0;
  std::size_t byteCount = 0;  // of the stored image
  WORD imageId = 0;
};

// The group directory: type 1 (icon), then one 14-byte entry per image.
std::vector<BYTE> writeIconGroup(std::span<const IconGroupImage> images);
