/*
 * Compares and matches names by their folded form and checks whether names convert between UTF-8
 * and UTF-16 without loss.
 */
#include "files/NameFolding.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "platform/Utf.h"

namespace platform::files {

// Folding maps one code point to one code point, so "ß" does not become "ss". An unpaired
// surrogate passes through unchanged.
std::u16string foldName(std::u16string_view name) {
  std::u16string out;
  out.reserve(name.size());
  std::size_t i = 0;
  while (i < name.size()) {
    UChar32 c = 0;
    U16_NEXT(name.data(), i, name.size(), c);
    c = u_foldCase(c, U_FOLD_CASE_DEFAULT);
    if (U_IS_BMP(c)) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      out.push_back(U16_LEAD(c));
      out.push_back(U16_TRAIL(c));
    }
  }
  return out;
}

bool sameNameNoCase(std::u16string_view a, std::u16string_view b) {
  if (a == b) return true;
  return foldName(a) == foldName(b);
}

namespace {

// On a mismatch the last '*' takes one unit more and matching resumes behind it. For "a*b" and
// "axbb" the star first takes "x", the pattern ends too early at the first 'b', and the star then
// takes "xb".
bool globMatch(std::u16string_view p, std::u16string_view n) {
  // Iterative match with one backtrack point: linear enough for file names.
  std::size_t pi = 0, ni = 0, starP = std::u16string_view::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == u'?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == u'*') {
      starP = pi++;
      starN = ni;
    } else if (starP != std::u16string_view::npos) {
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == u'*') ++pi;
  return pi == p.size();
}

}  // namespace

bool matchesPattern(std::u16string_view pattern, std::u16string_view name) {
  // Taken literally, "*.*" would leave out names without a dot, such as "README".
  if (pattern == u"*.*") pattern = u"*";
  return globMatch(foldName(pattern), foldName(name));
}

bool wellFormed(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

// A name that changes on the way to UTF-16 and back is rejected. deviceName is overwritten even
// then.
bool deviceNameOf(std::string_view hostName, std::u16string& deviceName) {
  deviceName = toUtf16(hostName);
  return toUtf8(deviceName) == hostName;
}

}  // namespace platform::files
