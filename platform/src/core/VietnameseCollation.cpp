/*
 * Orders list lines with ICU's Vietnamese collator and tests equality and prefixes on case-folded
 * text. The collator is opened on first use and kept; a failure to open is remembered too, and
 * compareLines then compares the folded text by code unit. resetCollation closes the collator and
 * lets the next comparison try again.
 */
#include "core/VietnameseCollation.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <string>

namespace platform::core {
namespace {

UCollator* collator = nullptr;
bool collatorFailed = false;

UCollator* lineCollator() {
  if (collator || collatorFailed) return collator;
  UErrorCode status = U_ZERO_ERROR;
  collator = ucol_open("vi", &status);
  if (U_FAILURE(status)) {
    collator = nullptr;
    collatorFailed = true;
    return nullptr;
  }
  // Secondary strength: letters and their marks count, case does not.
  ucol_setStrength(collator, UCOL_SECONDARY);
  return collator;
}

std::u16string folded(std::u16string_view s) {
  // Folding can lengthen text, as when ß becomes ss, so there is room for three units per input
  // unit. The extra one keeps the buffer from being empty.
  std::u16string out(s.size() * 3 + 1, u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = u_strFoldCase(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                    reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()),
                                    U_FOLD_CASE_DEFAULT, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      // On overflow ICU returns the length it needs, which sizes the second attempt.
      out.assign(static_cast<std::size_t>(n) + 1, u'\0');
      continue;
    }
    if (U_FAILURE(status)) break;
    out.resize(static_cast<std::size_t>(n));
    return out;
  }
  // If folding fails the text is used as it is, and case then counts.
  return std::u16string(s);
}

}  // namespace

int compareLines(std::u16string_view a, std::u16string_view b) {
  if (UCollator* c = lineCollator()) {
    const UCollationResult r = ucol_strcoll(c, reinterpret_cast<const UChar*>(a.data()), static_cast<int32_t>(a.size()),
                                            reinterpret_cast<const UChar*>(b.data()), static_cast<int32_t>(b.size()));
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
  }
  return folded(a).compare(folded(b));
}

bool equalNoCase(std::u16string_view a, std::u16string_view b) { return folded(a) == folded(b); }

bool startsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return folded(text).starts_with(folded(prefix));
}

void resetCollation() {
  if (collator) ucol_close(collator);
  collator = nullptr;
  collatorFailed = false;
}

}  // namespace platform::core
