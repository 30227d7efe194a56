#pragma once
// The pixels of the images a module stores: device-independent bitmaps (a bitmap resource, or
// an icon image with its mask below its colours) and icon groups, read within their bytes
// whatever they hold.

#include <optional>
#include <span>

#include "platform/Model.h"
#include "platform/Resources.h"

namespace platform::core {

// A bitmap's bytes: the information header, its colour table, the rows. 1, 4, 8, 24 and 32
// bits per pixel, uncompressed.
std::optional<ImagePixels> decodeBitmap(std::span<const BYTE> bytes);
// An icon image: as a bitmap of twice the icon's height, the colours and then a one-bit mask
// whose set bits are transparent (32-bit images use their own alpha when they have one).
std::optional<ImagePixels> decodeIconImage(std::span<const BYTE> bytes);
// The image of the group nearest the size, the deepest of those, from the table's icons.
std::optional<ImagePixels> decodeIconGroup(const ResourceTable& table, std::span<const BYTE> group, int size);

}  // namespace platform::core
