#include "SearchCommand.h"

#include <memory>

#include "CommandLine.h"
#include "DataFolder.h"
#include "Output.h"
#include "directory/AreaCodeTable.h"
#include "directory/DirectoryStore.h"
#include "directory/SearchRequest.h"
#include "directory/SearchResults.h"
#include "directory/Tcvn3Encoder.h"
#include "platform/Utf.h"

namespace {

// Seconds; keeps the engine's millisecond deadline within its 32-bit tick count.
constexpr INT kLongestBudget = 1000000;

std::string pageJson(int result, const SearchResults& page, INT resumeIndex) {
  std::string out = "{\"result\": " + std::to_string(result) + ", \"count\": " + std::to_string(page.count) +
                    ", \"resumeIndex\": " + std::to_string(resumeIndex) + ", \"records\": [";
  for (INT i = 0; i < page.count; ++i) {
    if (i > 0) out += ", ";
    out += recordJson(page.records[i]);
  }
  return out + "]}\n";
}

std::string pageText(const SearchResults& page, INT resumeIndex) {
  std::string out;
  for (INT i = 0; i < page.count; ++i) out += recordLine(page.records[i]) + "\n";
  out += "-- " + std::to_string(page.count) + (page.count == 1 ? " result" : " results");
  if (resumeIndex < 0) return out + "; end of the directory\n";
  return out + "; the next page starts at entry " + std::to_string(resumeIndex) + " (--resume " +
         std::to_string(resumeIndex) + ")\n";
}

int fillRequest(const CommandLine& line, SearchRequest& request) {
  request = SearchRequest{};
  int row = line.row ? *line.row : AreaCodeTable::rowOf(*line.area);
  // Directory text is composed (the records hold no combining marks); a keyword typed with
  // combining marks is brought to the same form, or it could never match.
  std::u16string keyword = Tcvn3Encoder::composed(platform::toUtf16(line.arguments[0]));
  if (keyword.size() >= static_cast<std::size_t>(SearchRequest::keywordCapacity))
    return reportError("search: the keyword is longer than " + std::to_string(SearchRequest::keywordCapacity - 1) +
                       " characters");
  if (keyword.find(u'\0') != std::u16string::npos) return reportError("search: the keyword holds a zero character");
  if (line.timeBudget > kLongestBudget)
    return reportError("search: --time-budget is at most " + std::to_string(kLongestBudget) + " seconds");
  request.areaCode = AreaCodeTable::code(row);
  request.provinceIndex = row;
  keyword.copy(request.keyword, SearchRequest::keywordCapacity - 1);
  request.byName = line.byName ? 1 : 0;
  request.byAddress = line.byAddress ? 1 : 0;
  request.pageSize = line.pageSize;
  request.resumeIndex = line.resume;
  request.timeBudget = line.timeBudget;
  return exitSuccess;
}

}  // namespace

int runSearch(const CommandLine& line, const DataFolder& folder) {
  SearchRequest request;
  if (int status = fillRequest(line, request); status != exitSuccess) return status;
  std::string missing = folder.missingAreaFile(request.areaCode);
  if (!missing.empty()) return reportMissingDirectory(request.areaCode, missing);

  auto page = std::make_unique<SearchResults>();
  bool anyFound = false;
  do {
    DirectoryStore store(folder.engineFolder(), 0);
    page->count = 0;
    INT startedAt = request.resumeIndex;
    int result = store.search(request, page->records, page->count);
    anyFound = anyFound || page->count > 0;
    writeOut(line.json ? pageJson(result, *page, request.resumeIndex) : pageText(*page, request.resumeIndex));
    std::fflush(stdout);
    // A page that did not move on could not open the files (they went away meanwhile).
    if (request.resumeIndex == startedAt && startedAt != -1)
      return reportError("search: the directory of area " + areaCodeText(request.areaCode) + " cannot be read");
  } while (line.all && request.resumeIndex != -1);
  return anyFound ? exitSuccess : exitNotFound;
}
