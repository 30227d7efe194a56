/*
 * Names the control ids that the template's rows use and declares the call that adds both layouts
 * to a resource table.
 */
#pragma once
// The area-code directory's templates.

#include "device/types.h"

namespace platform {
class ResourceTable;
}

namespace AreaCodeControl {
inline constexpr WORD provinceCombo = 1056;
inline constexpr WORD areaCodeEdit = 1016;
inline constexpr WORD totalEdit = 1072;
inline constexpr WORD stateEdit = 1071;
// The value of Windows' IDCANCEL, so Escape sends the same command as this button.
inline constexpr WORD closeButton = 2;
}  // namespace AreaCodeControl

void addAreaCodeResources(platform::ResourceTable& table);
