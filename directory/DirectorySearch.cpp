// The paged extended search of DirectoryStore.
#include "directory/DirectoryStore.h"

#include "device/files.h"
#include "directory/DataFiles.h"
#include "directory/PrivateEntryReader.h"
#include "directory/SearchMatcher.h"
#include "directory/SearchRequest.h"
#include "directory/SearchSession.h"
#include "directory/SubscriberRecord.h"

namespace {

using Records = SubscriberRecord (&)[SearchResults::capacity];

}  // namespace

int DirectoryStore::searchPrivate(const SearchRequest& request, Records records, INT& count) {
  return searchPrivate(request, records, count, KeywordMatch::ignoringCase);
}

// Reads the private file from its start and keeps matches in file order until the page is full or
// the entries end. count is zeroed before the file is opened, so a missing file leaves an empty
// page.
int DirectoryStore::searchPrivate(const SearchRequest& request, Records records, INT& count, KeywordMatch match) {
  count = 0;
  WCHAR path[pathCapacity];
  if (!formatPrivatePath(folder_, path)) return 0;
  device::FileStream file = device::openFile(path, u"rb");
  if (!file) return 0;
  SearchMatcher matcher(request, match);
  PrivateEntryReader reader(file.get());
  PrivateEntryData entry;
  SubscriberRecord work;
  // Testing the capacity first keeps a full page from reading one more entry.
  while (count < SearchResults::capacity && reader.next(entry)) {
    PrivateEntryReader::toRecord(entry, work);
    if (matcher.matches(work.name, work.address)) records[count++] = work;
  }
  return count > 0 ? 1 : 0;
}

int DirectoryStore::search(SearchRequest& request, Records records, INT& count) {
  return search(request, records, count, KeywordMatch::ignoringCase);
}

// Private matches are put in again on each call, also when resumeIndex goes on from an earlier
// page, and they use up room in the page.
int DirectoryStore::search(SearchRequest& request, Records records, INT& count, KeywordMatch match,
                           INT* unreadable) {
  searchPrivate(request, records, count, match);
  const INT code = request.areaCode;
  SearchSession session(folder_, request, {&code, 1}, {0, request.resumeIndex}, match);
  // Returns 0 here even with private matches in records; count still tells how many, and
  // resumeIndex stays as it was.
  if (!session.opened(0)) return 0;
  AreaPosition next;
  bool stopped = session.nextPage(records, count, next, unreadable);
  request.resumeIndex = next.index;
  return stopped || count > 0 ? 1 : 0;
}

int DirectoryStore::searchAreas(const SearchRequest& request, std::span<const INT> areaCodes, AreaPosition& resume,
                                Records records, INT& count, KeywordMatch match) {
  searchPrivate(request, records, count, match);
  // Covers an empty list and the area -1 of a finished search: with three areas, 0 to 2 go on,
  // while -1 and 3 give the private matches alone.
  if (resume.area < 0 || resume.area >= static_cast<int>(areaCodes.size())) {
    resume = {-1, -1};
    return count > 0 ? 1 : 0;
  }
  SearchSession session(folder_, request, areaCodes, resume, match);
  bool stopped = session.nextPage(records, count, resume);
  return stopped || count > 0 ? 1 : 0;
}
