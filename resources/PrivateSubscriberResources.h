/*
 * Names the private subscriber editor's control ids, which need to be unique only within this
 * dialog, and declares its registration function.
 */
#pragma once
// The private subscriber editor's templates.

#include "device/types.h"

namespace platform {
class ResourceTable;
}

namespace PrivateSubscriberControl {
inline constexpr WORD provinceCombo = 1056;
inline constexpr WORD numberEdit = 1012;
inline constexpr WORD nameEdit = 1061;
inline constexpr WORD addressEdit = 1072;
inline constexpr WORD countEdit = 1073;
// IDOK, so Enter adds; Escape sends 2.
inline constexpr WORD addButton = 1;
inline constexpr WORD deleteButton = 3;
inline constexpr WORD cancelButton = 2;
}  // namespace PrivateSubscriberControl

void addPrivateSubscriberResources(platform::ResourceTable& table);
