#pragma once
// Many private subscribers written in one step (an imported address book): the store is
// replaced by a whole new file that holds every entry kept byte for byte, in order, and the
// additions after them; a failure at any point leaves the store as it was.

#include <vector>

#include "device/types.h"

struct SubscriberRecord;

// Appends additions; with replaceExisting, first drops every stored entry whose area code
// and local number an addition has. Takes the store's lock. 1, or 0 with errno set and the
// file untouched.
int mergePrivate(LPCWSTR folder, const std::vector<SubscriberRecord>& additions, bool replaceExisting);
