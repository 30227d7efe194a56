/*
 * Names the control numbers that the search results templates are built with and declares the
 * function that registers those templates.
 */
#pragma once
// The search results dialog's templates.

#include "device/types.h"

namespace platform {
class ResourceTable;
}

namespace SearchResultsControl {
inline constexpr WORD resultList = 1065;
inline constexpr WORD callButton = 1054;
inline constexpr WORD findNextButton = 1063;
// Equals IDCANCEL, so the Esc key arrives as this button's command.
inline constexpr WORD backButton = 2;
inline constexpr WORD detailsEdit = 1053;
inline constexpr WORD countEdit = 1071;
inline constexpr WORD detailsCaption = 1024;  // portrait only
}  // namespace SearchResultsControl

void addSearchResultsResources(platform::ResourceTable& table);
