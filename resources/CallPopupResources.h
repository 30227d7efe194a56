#pragma once
// The incoming-call popup's two templates.

#include "device/types.h"

namespace platform {
class ResourceTable;
}

namespace CallPopupControl {
inline constexpr WORD closeButton = 1023;
inline constexpr WORD bodyEdit = 1011;
inline constexpr WORD titleEdit = 1001;
// Commands the popup answers though no control of its templates sends them.
inline constexpr WORD answerCommand = 1002;
inline constexpr WORD dropCommand = 1003;
}  // namespace CallPopupControl

void addCallPopupResources(platform::ResourceTable& table);
