#pragma once
// Built on the stack over the data folder for one operation: number lookup, private lookup
// and the paged search. Every operation opens its files and closes them before it returns.

#include <cstdio>

#include "device/types.h"
#include "directory/SearchResults.h"

struct SearchRequest;
struct SubscriberRecord;

class DirectoryStore {
 public:
  // folder is not owned and must outlive the store.
  DirectoryStore(LPCWSTR folder, INT reserved);

  // Entry index of number in the open index file, or -1.
  INT findEntry(INT number, FILE* indexFile);
  // 1 with record filled (private entry first, then the area code's directory), or 0.
  int lookup(INT areaCode, INT localNumber, SubscriberRecord& record);
  // 1 with record filled from the first private entry of this number, or 0 (record untouched).
  int findPrivate(INT areaCode, INT localNumber, SubscriberRecord& record);
  // Private matches at the start of records (at most SearchResults::capacity, first in file
  // order); 1 when there is at least one.
  int searchPrivate(const SearchRequest& request, SubscriberRecord (&records)[SearchResults::capacity], INT& count);
  // One page: the private matches, then directory matches from request.resumeIndex until
  // the page is full, the time budget is spent or the index ends; updates resumeIndex.
  int search(SearchRequest& request, SubscriberRecord (&records)[SearchResults::capacity], INT& count);

  LPCWSTR folder() const { return folder_; }

 private:
  LPCWSTR folder_;
  [[maybe_unused]] INT reserved_;
};
