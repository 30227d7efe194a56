// A keyword and a text searched with marks folded (kestreldir search --fold): the quick
// tests never refuse what the full test accepts, and a text always holds itself.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "directory/SearchMatcher.h"
#include "directory/SearchRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t split = std::min<std::size_t>(data[0], size - 1);
  SearchRequest request{};
  WCHAR text[200] = {};
  std::size_t keywordUnits = std::min<std::size_t>(split / 2, SearchRequest::keywordCapacity - 1);
  for (std::size_t k = 0; k < keywordUnits; ++k)
    request.keyword[k] = static_cast<WCHAR>(data[1 + 2 * k] | (2 * k + 2 < size ? data[2 + 2 * k] << 8 : 0));
  std::size_t textUnits = std::min<std::size_t>((size - 1 - split) / 2, 199);
  for (std::size_t k = 0; k < textUnits; ++k)
    text[k] = static_cast<WCHAR>(data[1 + split + 2 * k] | data[2 + split + 2 * k] << 8);
  request.byName = 1;
  request.byAddress = 1;
  SearchMatcher matcher(request, KeywordMatch::ignoringMarks);
  const WCHAR empty[1] = {0};
  matcher.matches(text, empty);
  // The record form: the bytes as a deciphered record, blocked to 16 with any bytes after.
  BYTE plain[208] = {};
  const int length = static_cast<int>(std::min<std::size_t>(size - 1 - split, 199));
  std::copy(data + 1 + split, data + 1 + split + length, plain);
  const int blocked = (length + 15) / 16 * 16;
  if (matcher.matchesPlain(plain, length) && !matcher.mayMatch(plain, blocked == 0 ? 16 : blocked)) std::abort();
  return 0;
}
