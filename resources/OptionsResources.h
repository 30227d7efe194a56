/*
 * Names the control ids of the options dialog and declares the function that registers its
 * templates.
 */
#pragma once
// The options dialog's templates.

#include "device/types.h"

namespace platform {
class ResourceTable;
}

namespace OptionsControl {
inline constexpr WORD hideCheck = 1033;
inline constexpr WORD captionEdit = 1035;
inline constexpr WORD autorunCheck = 1003;
inline constexpr WORD hotkeyCombo = 1018;
inline constexpr WORD colourCombo = 1019;
inline constexpr WORD pathEdit = 1015;
inline constexpr WORD browseButton = 1039;
// IDOK, the command for Enter; cancelButton is IDCANCEL, the one for Escape. The defaults button
// has an ordinary id.
inline constexpr WORD okButton = 1;
inline constexpr WORD defaultsButton = 1020;
inline constexpr WORD cancelButton = 2;
}  // namespace OptionsControl

void addOptionsResources(platform::ResourceTable& table);
