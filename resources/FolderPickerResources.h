/*
 * Names the folder picker's control ids and declares the function that registers its templates.
 */
#pragma once
// The folder picker's templates.

#include "device/types.h"

namespace platform {
class ResourceTable;
}

namespace FolderPickerControl {
inline constexpr WORD folderList = 1043;
inline constexpr WORD chosenEdit = 1045;
// IDOK and IDCANCEL: Enter and Escape reach these two.
inline constexpr WORD okButton = 1;
inline constexpr WORD cancelButton = 2;
}  // namespace FolderPickerControl

void addFolderPickerResources(platform::ResourceTable& table);
