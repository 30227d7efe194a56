#pragma once
// One subscriber in memory: a lookup result, a search result or a private entry. A plain
// record copied whole by value; whoever fills it zero-fills its two text fields first.

#include "device/types.h"

struct SubscriberRecord {
  // Units of each text field, terminator included.
  static constexpr int textCapacity = 200;

  INT localNumber;
  WCHAR name[textCapacity];
  WCHAR address[textCapacity];
  INT areaCode;

  void clearTexts();
};
