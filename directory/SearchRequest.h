#pragma once
// The one extended-search request, filled by the search dialog and updated by each page.

#include "device/types.h"

struct SearchRequest {
  static constexpr int keywordCapacity = 100;

  INT areaCode;
  INT provinceIndex;
  WCHAR keyword[keywordCapacity];
  BYTE byName;
  BYTE byAddress;
  INT pageSize;
  INT resumeIndex;  // next index entry, or -1 when the index is exhausted
  INT timeBudget;   // seconds per page

  // The program's request, zero-filled at start-up.
  static SearchRequest& instance();
};
