/*
 * Searches upper-cased working copies of both texts, leaving the caller's strings as they are.
 */
#include "directory/FindNoCase.h"

#include <string_view>

#include "directory/UpperCase.h"

namespace {

constexpr int workCapacity = 200;

int copyText(LPCWSTR text, WCHAR (&work)[workCapacity]) {
  int n = 0;
  // Stops one unit early to leave room for the terminator.
  while (n < workCapacity - 1 && text[n] != 0) {
    work[n] = text[n];
    ++n;
  }
  work[n] = 0;
  return n;
}

}  // namespace

int findNoCase(LPCWSTR text, LPCWSTR pattern, int start) {
  if (text == nullptr || pattern == nullptr) return -1;
  WCHAR textWork[workCapacity];
  WCHAR patternWork[workCapacity];
  int textLength = copyText(text, textWork);
  int patternLength = copyText(pattern, patternWork);
  upperCaseUnits(textWork, textLength);
  upperCaseUnits(patternWork, patternLength);
  // A start equal to the length is allowed: an empty pattern is found there, any other gives -1.
  if (start < 0 || start > textLength) return -1;
  std::size_t at = std::u16string_view(textWork, textLength)
                       .find(std::u16string_view(patternWork, patternLength), static_cast<std::size_t>(start));
  return at == std::u16string_view::npos ? -1 : static_cast<int>(at);
}
