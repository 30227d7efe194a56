#include "directory/SearchMatcher.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "directory/DirectoryRecord.h"
#include "directory/Tcvn3Decoder.h"
#include "directory/UpperCase.h"

namespace {

// Texts are compared as findNoCase copies them: up to 199 units.
constexpr int textLimit = 199;
constexpr BYTE separatorByte = 0xA0;

const std::array<WCHAR, 256>& upperOfByte() {
  static const std::array<WCHAR, 256> table = [] {
    std::array<WCHAR, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = upperCaseUnit(Tcvn3Decoder::unitOf(static_cast<BYTE>(b)));
    return t;
  }();
  return table;
}

int boundedLength(const WCHAR* text) {
  int n = 0;
  while (n < textLimit && text[n] != 0) ++n;
  return n;
}

}  // namespace

SearchMatcher::SearchMatcher(const SearchRequest& request)
    : byName_(request.byName != 0), byAddress_(request.byAddress != 0) {
  while (keywordLength_ < SearchRequest::keywordCapacity && request.keyword[keywordLength_] != 0) {
    keyword_[keywordLength_] = upperCaseUnit(request.keyword[keywordLength_]);
    ++keywordLength_;
  }
  const auto& upper = upperOfByte();
  for (int k = 0; k < keywordLength_; ++k) {
    if (std::find(upper.begin(), upper.end(), keyword_[k]) == upper.end()) bytesCanMatch_ = false;
  }
  for (int b = 0; b < 256; ++b) firstByte_[b] = keywordLength_ > 0 && upper[b] == keyword_[0];
}

bool SearchMatcher::containsUnits(const WCHAR* text, int length) const {
  WCHAR work[textLimit];
  std::copy(text, text + length, work);
  upperCaseUnits(work, length);
  return std::u16string_view(work, length).find(std::u16string_view(keyword_, keywordLength_)) !=
         std::u16string_view::npos;
}

bool SearchMatcher::containsBytes(const BYTE* text, int length) const {
  if (keywordLength_ == 0) return true;
  if (!bytesCanMatch_) return false;
  const auto& upper = upperOfByte();
  for (int p = 0; p + keywordLength_ <= length; ++p) {
    if (!firstByte_[text[p]]) continue;
    int k = 1;
    while (k < keywordLength_ && upper[text[p + k]] == keyword_[k]) ++k;
    if (k == keywordLength_) return true;
  }
  return false;
}

bool SearchMatcher::matches(const WCHAR* name, const WCHAR* address) const {
  if (byName_ && containsUnits(name, boundedLength(name))) return true;
  return byAddress_ && containsUnits(address, boundedLength(address));
}

bool SearchMatcher::matchesPlain(const BYTE* plain, int length) const {
  if (!byName_ && !byAddress_) return false;
  length = std::clamp(length, 0, maxRecordLength);
  const BYTE* end = plain + length;
  const BYTE* separator = std::find(plain, end, separatorByte);
  // Each field, as a zero-terminated text, ends at its first zero byte.
  if (byName_) {
    const BYTE* nameEnd = std::find(plain, separator, BYTE{0});
    if (containsBytes(plain, static_cast<int>(nameEnd - plain))) return true;
  }
  if (!byAddress_) return false;
  const BYTE* address = separator == end ? end : separator + 1;
  const BYTE* addressEnd = std::find(address, end, BYTE{0});
  return containsBytes(address, static_cast<int>(addressEnd - address));
}
