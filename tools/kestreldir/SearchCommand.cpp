#include "SearchCommand.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "CommandLine.h"
#include "DataFolder.h"
#include "Output.h"
#include "directory/AreaCodeTable.h"
#include "directory/DataFiles.h"
#include "directory/DirectoryStore.h"
#include "directory/SearchMatcher.h"
#include "directory/SearchRequest.h"
#include "directory/SearchResults.h"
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
  for (INT i = 0; i < page.count; ++i) out += recordLine(page.records[i], todaysForms) + "\n";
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

  auto page = std::make_unique<SearchResults>();
  INT privateMatches = 0;
  if (line.all) DirectoryStore(folder.engineFolder(), 0).searchPrivate(request, page->records, privateMatches, match);
  long long total = 0;
  bool firstPage = true;
  // The pages of one run come from the pairs it began with: a page read after a build put
  // another pair in place is not shown.
  const std::string generation = line.all ? folder.areasGeneration(codes) : std::string();
  do {
    DirectoryStore store(folder.engineFolder(), 0);
    page->count = 0;
    int result = store.searchAreas(request, codes, resume, page->records, page->count, match);
    if (line.all && folder.areasGeneration(codes) != generation) return failUnreadable(reportRebuilt("all areas"));
    if (!firstPage) dropLeading(*page, privateMatches);
    total += page->count;
    INT areaCode = resume.area < 0 ? -1 : codes[static_cast<std::size_t>(resume.area)];
    bool last = !line.all || resume.area < 0;
    if (line.json) {
      if (firstPage || page->count > 0 || last) writeOut(areasPageJson(result, *page, areaCode, resume.index, line.plan == NumberPlan::today));
    } else if (line.all) {
      writeOut(recordLines(*page, line.plan == NumberPlan::today));
    } else {
      writeOut(areasPageText(*page, areaCode, resume.index, line.plan == NumberPlan::today));
    }
    std::fflush(stdout);
    firstPage = false;
  } while (line.all && resume.area >= 0);
  if (line.all && !line.json) writeOut(totalLine(total));
  return failUnreadable(total > 0 ? exitSuccess : exitNotFound);
}

// With --all, the private matches that lead every page are shown with the first page only:
// later pages lose as many leading records as the first page had private ones.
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

  auto page = std::make_unique<SearchResults>();
  INT privateMatches = 0;
  if (line.all) DirectoryStore(folder.engineFolder(), 0).searchPrivate(request, page->records, privateMatches, match);
  long long total = 0;
  bool firstPage = true;
  const INT examinedFrom = request.resumeIndex;
  INT unreadable = 0;
  const std::vector<INT> area{request.areaCode};
  const std::string generation = line.all ? folder.areasGeneration(area) : std::string();
  do {
    DirectoryStore store(folder.engineFolder(), 0);
    page->count = 0;
    INT startedAt = request.resumeIndex;
    int result = store.search(request, page->records, page->count, match, &unreadable);
    if (line.all && folder.areasGeneration(area) != generation)
      return reportRebuilt("area " + areaCodeText(request.areaCode));
    if (!firstPage) dropLeading(*page, privateMatches);
    total += page->count;
    bool last = !line.all || request.resumeIndex == -1;
    if (line.json) {
      // An --all page left empty says nothing, unless it is the last.
      if (firstPage || page->count > 0 || last) writeOut(pageJson(result, *page, request.resumeIndex, line.plan == NumberPlan::today));
    } else if (line.all) {
      writeOut(recordLines(*page, line.plan == NumberPlan::today));
    } else {
      writeOut(pageText(*page, request.resumeIndex, line.plan == NumberPlan::today));
    }
    std::fflush(stdout);
    // A page that did not move on could not open the files (they went away meanwhile).
    if (request.resumeIndex == startedAt && startedAt != -1)
      return reportError(fill(tr("search: the directory of area %1 cannot be read"), {areaCodeText(request.areaCode)}));
    firstPage = false;
  } while (line.all && request.resumeIndex != -1);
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
