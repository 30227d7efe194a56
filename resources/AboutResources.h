#pragma once
// The About box's templates and its picture.

#include <vector>

#include "device/types.h"

namespace platform {
class ResourceTable;
}

namespace AboutControl {
inline constexpr WORD productLine = 202;
inline constexpr WORD makerLine = 203;
inline constexpr WORD telephoneLine = 1027;
inline constexpr WORD postalLine = 1028;
inline constexpr WORD webLine = 1041;
inline constexpr WORD picture = 1029;
}  // namespace AboutControl

// The picture's size in pixels; it has 256 colours.
inline constexpr int aboutPictureWidth = 49;
inline constexpr int aboutPictureHeight = 60;

void addAboutResources(platform::ResourceTable& table);
// The picture as a device-independent bitmap without the file header.
std::vector<BYTE> aboutPictureBytes();
