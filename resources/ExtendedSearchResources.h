/*
 * Names the control ids of the extended search dialog and declares the function that registers its
 * two templates.
 */
#pragma once
// The extended search dialog's templates.

#include "device/types.h"

namespace platform {
class ResourceTable;
}

namespace ExtendedSearchControl {
inline constexpr WORD provinceCombo = 1056;
inline constexpr WORD byNameCheck = 1061;
inline constexpr WORD byAddressCheck = 1062;
inline constexpr WORD keywordEdit = 1059;
inline constexpr WORD pageSizeEdit = 1060;
inline constexpr WORD timeBudgetEdit = 1063;
// Equal to IDOK, so Enter can trigger the search; cancelButton equals IDCANCEL, which Escape
// sends.
inline constexpr WORD searchButton = 1;
inline constexpr WORD cancelButton = 2;
}  // namespace ExtendedSearchControl

void addExtendedSearchResources(platform::ResourceTable& table);
