#pragma once
// The one result set of the extended search: private matches first, then directory ones.

#include "device/types.h"
#include "directory/SubscriberRecord.h"

struct SearchResults {
  static constexpr int capacity = 100;

  SubscriberRecord records[capacity];
  INT count;

  // The program's result set, zero-filled at start-up.
  static SearchResults& instance();
};
