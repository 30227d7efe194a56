/*
 * Gives the call-history dialog's controls fixed ids and declares the function that puts its
 * templates into a resource table.
 */
#pragma once
// The call-history dialog's two templates.

#include "device/types.h"

namespace platform {
class ResourceTable;
}

namespace CallHistoryControl {
inline constexpr WORD historyList = 1052;
inline constexpr WORD callButton = 1054;
// Equal to IDCANCEL, the command the dialog manager itself sends when Escape is pressed.
inline constexpr WORD cancelButton = 2;
inline constexpr WORD infoEdit = 1053;
inline constexpr WORD infoLabel = 1024;
inline constexpr WORD historyGroup = 1025;
}  // namespace CallHistoryControl

void addCallHistoryResources(platform::ResourceTable& table);
