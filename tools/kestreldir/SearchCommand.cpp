#include "SearchCommand.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "CommandLine.h"
#include "DataFolder.h"
#include "Output.h"
#include "PageWriter.h"
#include "directory/AreaCodeTable.h"
#include "directory/DataFiles.h"
#include "directory/DirectoryRecord.h"
#include "directory/DirectoryStore.h"
#include "directory/SearchMatcher.h"
#include "directory/SearchRequest.h"
#include "directory/SearchResults.h"
#include "directory/SearchSession.h"
#include "directory/SubscriberRecord.h"
#include "directory/UsableCores.h"
#include "directory/Tcvn3Encoder.h"
#include "messages/Messages.h"
#include "platform/Utf.h"

namespace {

using messages::fill;
using messages::tr;

std::string pageJson(int result, const SearchResults& page, INT resumeIndex, bool todaysForms) {
  std::string out = "{\"result\": " + std::to_string(result) + ", \"count\": " + std::to_string(page.count) +
                    ", \"resumeIndex\": " + std::to_string(resumeIndex) + ", \"records\": [";
  for (INT i = 0; i < page.count; ++i) {
    if (i > 0) out += ", ";
    out += recordJson(page.records[i], todaysForms);
  }
  return out + "]}\n";
}

// todaysForms: each number also in its form of today, under today's numbering plan.
std::string recordLines(const SearchResults& page, bool todaysForms) {
  std::string out;
  out.reserve(static_cast<std::size_t>(page.count) * 128);
  for (INT i = 0; i < page.count; ++i) {
    appendRecordLine(out, page.records[i], todaysForms);
    out += '\n';
  }
  return out;
}

std::string resultCount(long long count) {
  return fill(count == 1 ? tr("-- %1 result") : tr("-- %1 results"), {std::to_string(count)});
}

std::string totalLine(long long count) { return resultCount(count) + tr(" in all; end of the directory") + "\n"; }

void dropLeading(SearchResults& page, INT count) {
  INT dropped = std::min(count, page.count);
  std::copy(page.records + dropped, page.records + page.count, page.records);
  page.count -= dropped;
}

std::string pageText(const SearchResults& page, INT resumeIndex, bool todaysForms) {
  std::string out = recordLines(page, todaysForms) + resultCount(page.count);
  if (resumeIndex < 0) return out + tr("; end of the directory") + "\n";
  return out + fill(tr("; the next page starts at entry %1 (--resume %1)"), {std::to_string(resumeIndex)}) + "\n";
}

int fillRequest(const CommandLine& line, SearchRequest& request) {
  request = SearchRequest{};
  int row = line.row ? *line.row : line.area ? AreaCodeTable::rowOf(*line.area) : -1;
  // Directory text is composed (the records hold no combining marks); a keyword typed with
  // combining marks is brought to the same form, or it could never match.
  std::u16string keyword = Tcvn3Encoder::composed(platform::toUtf16(line.arguments[0]));
  if (keyword.size() >= static_cast<std::size_t>(SearchRequest::keywordCapacity))
    return reportError(fill(tr("search: the keyword is longer than %1 characters"),
                            {std::to_string(SearchRequest::keywordCapacity - 1)}));
  if (keyword.find(u'\0') != std::u16string::npos) return reportError(tr("search: the keyword holds a zero character"));
  request.areaCode = row >= 0 ? AreaCodeTable::code(row) : 0;
  request.provinceIndex = row;
  keyword.copy(request.keyword, SearchRequest::keywordCapacity - 1);
  request.byName = line.byName ? 1 : 0;
  request.byAddress = line.byAddress ? 1 : 0;
  request.pageSize = line.pageSize;
  request.resumeIndex = line.resume;
  request.timeBudget = line.timeBudget;
  return exitSuccess;
}

// Where a page over every area goes on, as --resume takes it: "08:1234".
std::string resumeToken(INT areaCode, INT index) { return areaCodeText(areaCode) + ":" + std::to_string(index); }

std::string areasPageJson(int result, const SearchResults& page, INT areaCode, INT index, bool todaysForms) {
  std::string out = "{\"result\": " + std::to_string(result) + ", \"count\": " + std::to_string(page.count) +
                    ", \"resumeAreaCode\": " + std::to_string(areaCode) + ", \"resumeIndex\": " +
                    std::to_string(index) + ", \"resume\": " +
                    (index < 0 ? std::string("null") : "\"" + resumeToken(areaCode, index) + "\"") + ", \"records\": [";
  for (INT i = 0; i < page.count; ++i) {
    if (i > 0) out += ", ";
    out += recordJson(page.records[i], todaysForms);
  }
  return out + "]}\n";
}

std::string areasPageText(const SearchResults& page, INT areaCode, INT index, bool todaysForms) {
  std::string out = recordLines(page, todaysForms) + resultCount(page.count);
  if (index < 0) return out + tr("; end of the directory") + "\n";
  return out +
         fill(tr("; the next page starts at entry %1 of area %2 (--resume %3)"),
              {std::to_string(index), areaCodeText(areaCode), resumeToken(areaCode, index)}) +
         "\n";
}

// The private matches that begin every page, as the store's pages begin with them.
class PrivateMatches {
 public:
  PrivateMatches(const DataFolder& folder, const SearchRequest& request, KeywordMatch match) {
    auto page = std::make_unique<SearchResults>();
    DirectoryStore(folder.engineFolder(), 0).searchPrivate(request, page->records, page->count, match);
    records_.assign(page->records, page->records + page->count);
  }
  INT count() const { return static_cast<INT>(records_.size()); }
  const SubscriberRecord& record(INT i) const { return records_[static_cast<std::size_t>(i)]; }
  // Puts them at the start of page; their count.
  INT restore(SearchResults& page) const {
    std::copy(records_.begin(), records_.end(), page.records);
    return count();
  }

 private:
  std::vector<SubscriberRecord> records_;
};

using PageText = std::function<std::string(int result, const SearchResults& page, AreaPosition next)>;

// A page of a listing, its directory matches decoded when it is written.
struct ListedPage {
  INT matches = 0;         // the page's directory matches, after the pages before it in the batch
  bool privates = false;   // the private matches lead it (the first page)
  int result = 0;
  AreaPosition next;
};

// Pages handed to a writing thread at once. Handing one over costs about as much as writing
// a page, so a long listing hands them over by thousands of records; pages that come slowly
// still go within a few milliseconds.
struct ListedBatch {
  std::vector<SessionMatch> matches;
  std::vector<ListedPage> pages;
};
constexpr std::size_t batchRecords = 4096;
constexpr auto batchAge = std::chrono::milliseconds(2);

// The records of a batch still lie anywhere in the file: several are asked for ahead.
constexpr std::size_t prefetchAhead = 8;

// The lines of a batch's pages in text, the private matches with the first page.
std::string batchLines(const SearchSession& session, const PrivateMatches& leading, const ListedBatch& batch,
                       bool todaysForms) {
  std::string out;
  out.reserve(batch.matches.size() * 128);
  const std::size_t n = batch.matches.size();
  for (std::size_t m = 0; m < std::min(prefetchAhead, n); ++m) session.prefetch(batch.matches[m]);
  std::size_t m = 0;
  for (const ListedPage& page : batch.pages) {
    if (page.privates) {
      for (INT i = 0; i < leading.count(); ++i) {
        appendRecordLine(out, leading.record(i), todaysForms);
        out += '\n';
      }
    }
    for (const std::size_t end = m + static_cast<std::size_t>(page.matches); m < end; ++m) {
      if (m + prefetchAhead < n) session.prefetch(batch.matches[m + prefetchAhead]);
      BYTE plain[recordBufferSize];
      INT localNumber = 0;
      INT areaCode = 0;
      int length = session.plainRecord(batch.matches[m], plain, localNumber, areaCode);
      if (length < 0) continue;
      appendRecordLine(out, plain, length, areaCode, localNumber, todaysForms);
      out += '\n';
    }
  }
  return out;
}

// The texts of a batch's pages as text() gives them from their records.
std::string batchPages(const SearchSession& session, const PrivateMatches& leading, const ListedBatch& batch,
                       const PageText& text) {
  thread_local auto page = std::make_unique<SearchResults>();
  std::string out;
  const SessionMatch* matches = batch.matches.data();
  for (const ListedPage& listed : batch.pages) {
    page->count = leading.restore(*page);
    session.decode(matches, listed.matches, page->records + page->count);
    matches += listed.matches;
    page->count += listed.matches;
    if (!listed.privates) dropLeading(*page, leading.count());
    out += text(listed.result, *page, listed.next);
  }
  return out;
}

// The pages of a run from session, from resume on (one page, or every page with --all), each
// written as text gives it (an --all listing in text as its records' lines); an --all page
// left empty in JSON says nothing, unless it is the last. Without files (opened false) the one
// page holds the private matches, resume unchanged. Sets resume to where the next page begins;
// the count of records written. A listing's pages are decoded and written on other threads
// while the next ones are walked. The session reads the files it began with throughout; a
// listing asks changed() now and then (every few milliseconds) whether they were rebuilt
// since, and then stops with rebuilt set.
long long writePages(const CommandLine& line, SearchSession& session, bool opened, const PrivateMatches& leading,
                     AreaPosition& resume, INT* unreadable, const std::function<bool()>& changed, bool& rebuilt,
                     const PageText& text) {
  if (!line.all) {
    auto page = std::make_unique<SearchResults>();
    page->count = leading.restore(*page);
    int result = 0;
    if (opened) result = session.nextPage(page->records, page->count, resume, unreadable) || page->count > 0 ? 1 : 0;
    writeOut(text(result, *page, resume));
    return page->count;
  }
  // A few writing threads beside the pass's: more only contend for the cores and the output.
  PageWriter writer(std::clamp(usableCores() / 3, 1, 4));
  const bool todaysForms = line.plan == NumberPlan::today;
  auto give = [&](std::shared_ptr<ListedBatch> batch) {
    writer.give([&session, &leading, &text, &line, todaysForms, batch = std::move(batch)] {
      return line.json ? batchPages(session, leading, *batch, text)
                       : batchLines(session, leading, *batch, todaysForms);
    });
  };
  auto batch = std::make_shared<ListedBatch>();
  long long total = 0;
  bool firstPage = true;
  auto asked = std::chrono::steady_clock::now();
  auto batchStarted = asked;
  SessionMatch found[SearchResults::capacity];
  do {
    auto now = std::chrono::steady_clock::now();
    if (now - asked >= std::chrono::milliseconds(10)) {
      asked = now;
      if (changed()) {
        rebuilt = true;
        break;
      }
    }
    INT count = leading.count();
    int result = 0;
    if (opened) result = session.nextPage(found, count, resume, unreadable) || count > 0 ? 1 : 0;
    INT dropped = firstPage ? 0 : leading.count();
    total += count - std::min(dropped, count);
    bool last = resume.area < 0 || !opened;
    if (!line.json || firstPage || count > dropped || last) {
      if (batch->pages.empty()) batchStarted = now;
      batch->pages.push_back({count - leading.count(), firstPage, result, resume});
      batch->matches.insert(batch->matches.end(), found + leading.count(), found + count);
    }
    firstPage = false;
    if (!batch->pages.empty() && (batch->matches.size() + batch->pages.size() >= batchRecords ||
                                  std::chrono::steady_clock::now() - batchStarted >= batchAge)) {
      give(std::move(batch));
      batch = std::make_shared<ListedBatch>();
    }
  } while (resume.area >= 0 && opened);
  if (!batch->pages.empty()) give(std::move(batch));
  writer.drain();
  // A build that came while the last pages went out is said too: the run outlived the pair.
  if (!rebuilt && changed()) rebuilt = true;
  return total;
}

}  // namespace

// A build replaced a pair while a run of --all read it: the pages shown so far are of the
// pair as it was, and the run stops rather than show pages of the new one after them.
int reportRebuilt(const std::string& where) {
  return reportError("search: the directory of " + where +
                     " was rebuilt while the search ran; the results above are from the directory as it was, "
                     "the rest is left out (search again)");
}

// Every area code with both files, in the order of the table; one pass over their entries, a page
// running on from one area into the next.
int runSearchAllAreas(const CommandLine& line, const DataFolder& folder) {
  SearchRequest request;
  if (int status = fillRequest(line, request); status != exitSuccess) return status;
  KeywordMatch match = line.fold ? KeywordMatch::ignoringMarks : KeywordMatch::ignoringCase;
  std::vector<INT> codes;
  // Files that are there but cannot be read are named, and fail the search, after it.
  std::vector<std::string> unreadable;
  if (std::string store = folder.unreadablePrivateStore(); !store.empty()) unreadable.push_back(store);
  for (int row = 0; row < AreaCodeTable::rowCount; ++row) {
    // Provinces that share a code share its files: the code is searched once.
    INT code = AreaCodeTable::code(row);
    INT entries = 0;
    if (AreaCodeTable::rowOf(code) != row) continue;
    if (folder.areaData(code, entries)) {
      codes.push_back(code);
    } else if (std::string file = folder.unreadableAreaFile(code); !file.empty()) {
      unreadable.push_back(file);
    }
  }
  auto failUnreadable = [&](int status) {
    for (const std::string& file : unreadable) status = reportError(file);
    return status;
  };
  if (codes.empty())
    return failUnreadable(reportError(fill(tr("search: no area has directory files in %1"), {folder.hostPath().string()})));
  AreaPosition resume{0, line.resume};
  if (line.resumeArea) {
    auto at = std::find(codes.begin(), codes.end(), *line.resumeArea);
    if (at == codes.end())
      return reportError(fill(tr("search: area %1 has no directory files to resume in"), {areaCodeText(*line.resumeArea)}));
    resume.area = static_cast<int>(at - codes.begin());
  }

  PrivateMatches leading(folder, request, match);
  SearchSession session(folder.engineFolder(), request, codes, resume, match);
  const bool today = line.plan == NumberPlan::today;
  // The pages of one run come from the pairs it began with; a run that outlives a build of them
  // stops there and says so.
  const std::string generation = line.all ? folder.areasGeneration(codes) : std::string();
  bool rebuilt = false;
  long long total = writePages(line, session, true, leading, resume, nullptr,
                               [&] { return folder.areasGeneration(codes) != generation; }, rebuilt,
                               [&](int result, const SearchResults& page, AreaPosition next) {
                                 INT areaCode = next.area < 0 ? -1 : codes[static_cast<std::size_t>(next.area)];
                                 if (line.json) return areasPageJson(result, page, areaCode, next.index, today);
                                 return areasPageText(page, areaCode, next.index, today);
                               });
  if (rebuilt) return failUnreadable(reportRebuilt("all areas"));
  if (line.all && !line.json) writeOut(totalLine(total));
  return failUnreadable(total > 0 ? exitSuccess : exitNotFound);
}

// With --all, the private matches that lead every page are shown with the first page only:
// later pages lose as many leading records as the first page had private ones. The pages of
// one run come from one session: the files as they were when it began, seen once.
int runSearch(const CommandLine& line, const DataFolder& folder) {
  if (line.allAreas) return runSearchAllAreas(line, folder);
  SearchRequest request;
  if (int status = fillRequest(line, request); status != exitSuccess) return status;
  KeywordMatch match = line.fold ? KeywordMatch::ignoringMarks : KeywordMatch::ignoringCase;
  std::string missing = folder.missingAreaFile(request.areaCode);
  // The private entries lead every page: a store that cannot be read is named with the rest.
  std::string unreadableStore = folder.unreadablePrivateStore();
  if (!missing.empty()) {
    if (!unreadableStore.empty()) reportError(unreadableStore);
    return reportMissingDirectory(request.areaCode, missing);
  }

  PrivateMatches leading(folder, request, match);
  const INT code = request.areaCode;
  const INT examinedFrom = request.resumeIndex;
  SearchSession session(folder.engineFolder(), request, {&code, 1}, {0, request.resumeIndex}, match);
  AreaPosition resume{0, request.resumeIndex};
  INT unreadable = 0;
  const bool today = line.plan == NumberPlan::today;
  const std::vector<INT> area{request.areaCode};
  const std::string generation = line.all ? folder.areasGeneration(area) : std::string();
  bool rebuilt = false;
  long long total = writePages(line, session, session.opened(0), leading, resume, &unreadable,
                               [&] { return folder.areasGeneration(area) != generation; }, rebuilt,
                               [&](int result, const SearchResults& page, AreaPosition next) {
                                 if (line.json) return pageJson(result, page, next.index, today);
                                 return pageText(page, next.index, today);
                               });
  if (rebuilt) return reportRebuilt("area " + areaCodeText(request.areaCode));
  request.resumeIndex = resume.index;
  // Files that do not open (they went away since they were found) give a page of the private
  // matches alone.
  if (!session.opened(0))
    return reportError(fill(tr("search: the directory of area %1 cannot be read"), {areaCodeText(request.areaCode)}));
  if (line.all && !line.json) writeOut(totalLine(total));
  // The pass skips entries whose records cannot be read; the tool names them, reading the index
  // once more only when the pass met some.
  INT damaged = 0;
  if (unreadable > 0) {
    for (const std::string& entry : folder.damagedEntries(request.areaCode, examinedFrom,
                                                          request.resumeIndex == -1 ? INT32_MAX : request.resumeIndex,
                                                          kDamageLinesShown, damaged))
      reportError(entry);
  }
  int status = total > 0 ? exitSuccess : exitNotFound;
  if (!unreadableStore.empty()) status = reportError(unreadableStore);
  if (damaged > 0)
    return reportError(fill(damaged == 1 ? tr("%1: %2 damaged entry skipped by the search")
                                         : tr("%1: %2 damaged entries skipped by the search"),
                            {folder.displayName(recordFilePath(folder.engineFolder(), request.areaCode)),
                             std::to_string(damaged)}));
  return status;
}
