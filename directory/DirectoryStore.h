#pragma once
// Built on the stack over the data folder for one operation: number lookup, private lookup
// and the paged search. Every operation opens its files and closes them before it returns.

#include <cstdio>
#include <span>

#include "device/types.h"
#include "directory/IndexFile.h"
#include "directory/SearchResults.h"

struct SearchRequest;
struct SubscriberRecord;
enum class KeywordMatch : BYTE;

// Where a search over several areas goes on: entry index of the area at position area of the
// list searched; area -1 when every area is done.
struct AreaPosition {
  int area = 0;
  INT index = 0;
};

// What a lookup in an area's directory found before it answered.
struct ListedLookup {
  bool filesOpened = false;  // both of the area's files, as a pair
  // The number's entry, when the index holds it and its record could not be read: -1 otherwise.
  INT damagedAt = -1;
  IndexEntry damagedEntry{};
};

class DirectoryStore {
 public:
  // folder is not owned and must outlive the store.
  DirectoryStore(LPCWSTR folder, INT reserved);

  // Entry index of number in the open index file, or -1.
  INT findEntry(INT number, FILE* indexFile);
  // 1 with record filled (private entry first, then the area code's directory), or 0.
  int lookup(INT areaCode, INT localNumber, SubscriberRecord& record);
  // 1 with record filled from the area code's directory alone, or 0.
  int lookupListed(INT areaCode, INT localNumber, SubscriberRecord& record);
  // The same, telling a caller that explains a 0 what was found on the way.
  int lookupListed(INT areaCode, INT localNumber, SubscriberRecord& record, ListedLookup& found);
  // 1 with record filled from the first private entry of this number, or 0 (record untouched).
  int findPrivate(INT areaCode, INT localNumber, SubscriberRecord& record);
  // Private matches at the start of records (at most SearchResults::capacity, first in file
  // order); 1 when there is at least one.
  int searchPrivate(const SearchRequest& request, SubscriberRecord (&records)[SearchResults::capacity], INT& count);
  // One page: the private matches, then directory matches from request.resumeIndex until
  // the page is full, the time budget is spent or the index ends; updates resumeIndex.
  int search(SearchRequest& request, SubscriberRecord (&records)[SearchResults::capacity], INT& count);

  // The same two with the keyword compared as match says; search adds to *unreadable the
  // entries it examined whose records it could not read (it skips them).
  int searchPrivate(const SearchRequest& request, SubscriberRecord (&records)[SearchResults::capacity], INT& count,
                    KeywordMatch match);
  int search(SearchRequest& request, SubscriberRecord (&records)[SearchResults::capacity], INT& count,
             KeywordMatch match, INT* unreadable = nullptr);
  // One page over the areas listed, in their order, from resume on, each record with its area
  // code: the private matches, then the directory matches until the page is full, the time
  // budget is spent or the last area ends; request.areaCode and resumeIndex are not used. An
  // area whose files do not open holds nothing. Updates resume; 1 when something was found or
  // the page stopped early, as search() does.
  int searchAreas(const SearchRequest& request, std::span<const INT> areaCodes, AreaPosition& resume,
                  SubscriberRecord (&records)[SearchResults::capacity], INT& count, KeywordMatch match);

  LPCWSTR folder() const { return folder_; }

 private:
  LPCWSTR folder_;
  [[maybe_unused]] INT reserved_;
};
