#pragma once
// The program's icon: a telephone handset, drawn at 16 x 16 and 32 x 32.

#include "device/types.h"
#include "resources/IconImage.h"

namespace platform {
class ResourceTable;
}

// The handset at size x size pixels, with a one-pixel margin.
IconPixels drawHandset(int size);

// Adds the icon group groupId with its two images (numbered firstImageId and the next) to
// table; LoadIcon gives the standard 32 x 32 icon.
void addHandsetIcon(platform::ResourceTable& table, WORD groupId, WORD firstImageId);
