#pragma once
// A paged search that goes on page after page over the same files: each area's pair is opened
// and seen whole once, at the start, and one pass with its testing threads runs on from page to
// page, so that a listing of every match costs about one pass over the areas. Every page is the
// one a fresh DirectoryStore search from the resume point of the page before would give over
// those files; a directory rebuilt meanwhile (its files replaced) is not seen until the next
// session.

#include <memory>
#include <span>

#include "device/types.h"
#include "directory/DirectoryStore.h"
#include "directory/SearchResults.h"

struct SearchRequest;
struct SubscriberRecord;
enum class KeywordMatch : BYTE;

// A directory match of a page, to be decoded when it is shown (SearchSession::decode).
struct SessionMatch {
  int area = 0;  // position in the session's areas
  INT entry = 0;
};

class SearchSession {
 public:
  // The areas listed, in their order, from `from` on (area -1 or past the list: nothing is
  // left); the request's keyword, fields, page size and time budget. folder must outlive the
  // session; the request and area codes are copied.
  SearchSession(LPCWSTR folder, const SearchRequest& request, std::span<const INT> areaCodes, AreaPosition from,
                KeywordMatch match);
  ~SearchSession();
  SearchSession(const SearchSession&) = delete;
  SearchSession& operator=(const SearchSession&) = delete;

  // Whether both files of areas[a] opened; an area whose files did not open holds nothing.
  bool opened(int a) const;

  // The directory part of the next page: matches stored from count on until the page is full,
  // the time budget (counted from this call) is spent or the last area ends, the page and the
  // time tested after every entry. Sets resume to where the next page begins (area -1 after the
  // last entry) and adds to *unreadable the entries examined that held no readable record.
  // True when the page stopped before the end.
  bool nextPage(SubscriberRecord (&records)[SearchResults::capacity], INT& count, AreaPosition& resume,
                INT* unreadable = nullptr);
  // The same page, its directory matches as places to decode; a listing decodes them on other
  // threads while the next pages are walked.
  bool nextPage(SessionMatch (&matches)[SearchResults::capacity], INT& count, AreaPosition& resume,
                INT* unreadable = nullptr);
  // The records of n matches as the first nextPage gives them; on any thread, while the
  // session lasts.
  void decode(const SessionMatch* matches, INT n, SubscriberRecord* records) const;
  // A match's record as the bytes of the directory's text, deciphered (name, separator,
  // address: what decode turns into a record), into plain (recordBufferSize bytes), with its
  // local number and area code; for a listing that makes its lines from the bytes. The length,
  // or -1 when the entry holds no readable record. On any thread, while the session lasts.
  int plainRecord(const SessionMatch& match, BYTE* plain, INT& localNumber, INT& areaCode) const;
  // Asks for the memory of a match's record, so that several are on their way at once.
  void prefetch(const SessionMatch& match) const;

 private:
  template <class Store>
  bool walkPage(Store store, bool reads, INT& count, AreaPosition& resume, INT* unreadable);

  struct State;
  std::unique_ptr<State> state_;
};
