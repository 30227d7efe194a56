/*
 * Folds text for comparison one unit at a time; foldUnits closes the gaps that dropped marks
 * leave, in the same buffer.
 */
#include "directory/MarkFolding.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "directory/UpperCase.h"

WCHAR foldedUnit(WCHAR unit) {
  // Unicode gives đ no decomposition, so the step below would keep its stroke.
  if (unit == u'đ' || unit == u'Đ') return u'D';
  if (unit >= 0xD800 && unit <= 0xDFFF) return unit;
  if (u_charType(unit) == U_NON_SPACING_MARK) return 0;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  WCHAR base = unit;
  icu::UnicodeString decomposition;
  if (U_SUCCESS(status) && nfd->getDecomposition(unit, decomposition) && decomposition.length() > 0) {
    // ế decomposes to e, circumflex, acute; the first, e, becomes E.
    UChar32 first = decomposition.char32At(0);
    if (first <= 0xFFFF && u_charType(first) != U_NON_SPACING_MARK) base = static_cast<WCHAR>(first);
  }
  return upperCaseUnit(base);
}

int foldUnits(WCHAR* units, int count) {
  int kept = 0;
  for (int k = 0; k < count; ++k) {
    WCHAR folded = foldedUnit(units[k]);
    if (folded != 0) units[kept++] = folded;
  }
  return kept;
}
