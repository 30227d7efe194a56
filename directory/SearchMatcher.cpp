#include "directory/SearchMatcher.h"

#if defined(__x86_64__)
#include <immintrin.h>
// The C library's header declares its answers with C's _Bool, which only GCC takes in C++.
#if __has_include(<sys/platform/x86.h>) && !defined(__clang__)
#include <sys/platform/x86.h>
#endif
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "directory/DirectoryRecord.h"
#include "directory/MarkFolding.h"
#include "directory/Tcvn3Decoder.h"
#include "directory/UpperCase.h"

namespace {

// Texts are compared as findNoCase copies them: up to 199 units.
constexpr int textLimit = 199;
// A deciphered record is held in at most this many bytes, whole blocks of 16.
constexpr int paddedLimit = 224;
constexpr BYTE separatorByte = 0xA0;

using ByteTable = std::array<WCHAR, 256>;

// What each record byte compares as, under a mapping of units.
ByteTable byteTable(WCHAR (*map)(WCHAR)) {
  ByteTable t{};
  for (int b = 0; b < 256; ++b) t[b] = map(Tcvn3Decoder::unitOf(static_cast<BYTE>(b)));
  return t;
}

const ByteTable& upperOfByte() {
  static const ByteTable table = byteTable(upperCaseUnit);
  return table;
}

const ByteTable& foldOfByte() {
  static const ByteTable table = byteTable(foldedUnit);
  return table;
}

// The first byte equal to value in [from, to), or to.
const BYTE* find(const BYTE* from, const BYTE* to, int value) {
  if (from == to) return to;
  const void* at = std::memchr(from, value, static_cast<std::size_t>(to - from));
  return at == nullptr ? to : static_cast<const BYTE*>(at);
}

// A letter, digit or sign that names and addresses hold often.
bool isCommon(WCHAR unit) {
  return unit < 0x80 && std::u16string_view(u" NHGTAIOCUEMV0123456789,").find(unit) != std::u16string_view::npos;
}

int boundedLength(const WCHAR* text) {
  int n = 0;
  while (n < textLimit && text[n] != 0) ++n;
  return n;
}

}  // namespace

SearchMatcher::SearchMatcher(const SearchRequest& request, KeywordMatch match)
    : byName_(request.byName != 0),
      byAddress_(request.byAddress != 0),
      folding_(match == KeywordMatch::ignoringMarks),
      upperOfByte_(folding_ ? foldOfByte().data() : upperOfByte().data()) {
  while (keywordLength_ < SearchRequest::keywordCapacity && request.keyword[keywordLength_] != 0) {
    keyword_[keywordLength_] = upperCaseUnit(request.keyword[keywordLength_]);
    ++keywordLength_;
  }
  if (folding_) keywordLength_ = foldUnits(keyword_, keywordLength_);
  const auto& upper = folding_ ? foldOfByte() : upperOfByte();
  int bestCount = 257;
  bool bestCommon = true;
  for (int k = 0; k < keywordLength_; ++k) {
    int bytes = static_cast<int>(std::count(upper.begin(), upper.end(), keyword_[k]));
    if (bytes == 0) bytesCanMatch_ = false;
    // Among equals, a unit that is no common letter or space of names and addresses.
    bool common = isCommon(keyword_[k]);
    if (bytes < bestCount || (bytes == bestCount && bestCommon && !common)) {
      bestCount = bytes;
      bestCommon = common;
      anchor_ = k;
    }
  }
  if (keywordLength_ == 0 || !bytesCanMatch_) return;
  for (int b = 0; b < 256; ++b) {
    if (upper[b] == keyword_[anchor_]) anchorBytes_[anchorByteCount_++] = static_cast<BYTE>(b);
  }
  // The filter's positions: units that are no common letter first, then those that the fewest
  // bytes give.
  struct Candidate {
    int bytes;
    bool common;
    int position;
  };
  Candidate candidates[SearchRequest::keywordCapacity];
  int candidateCount = 0;
  for (int k = 0; k < keywordLength_; ++k) {
    int bytes = static_cast<int>(std::count(upper.begin(), upper.end(), keyword_[k]));
    if (bytes <= filterBytes) candidates[candidateCount++] = {bytes, isCommon(keyword_[k]), k};
  }
  std::sort(candidates, candidates + candidateCount, [](const Candidate& a, const Candidate& b) {
    if (a.common != b.common) return !a.common;
    if (a.bytes != b.bytes) return a.bytes < b.bytes;
    return a.position < b.position;
  });
  filterCount_ = std::min(candidateCount, filterPositions);
  for (int f = 0; f < filterCount_; ++f) {
    filterOffset_[f] = candidates[f].position;
    for (int b = 0; b < 256; ++b) {
      if (upper[b] != keyword_[filterOffset_[f]]) continue;
      BYTE(&block)[16] = filterBlocks_[f][filterByteCount_[f]++];
      std::fill(std::begin(block), std::end(block), static_cast<BYTE>(b));
    }
  }
}

bool SearchMatcher::containsUnits(const WCHAR* text, int length) const {
  WCHAR work[textLimit];
  std::copy(text, text + length, work);
  if (folding_) {
    length = foldUnits(work, length);
  } else {
    upperCaseUnits(work, length);
  }
  return std::u16string_view(work, length).find(std::u16string_view(keyword_, keywordLength_)) !=
         std::u16string_view::npos;
}

bool SearchMatcher::containsBytes(const BYTE* text, int length) const {
  if (keywordLength_ == 0) return true;
  if (!bytesCanMatch_) return false;
  if (length < keywordLength_) return false;
  const WCHAR* upper = upperOfByte_;
  // The anchor can only lie where a whole keyword still fits around it.
  const BYTE* from = text + anchor_;
  const BYTE* to = text + (length - keywordLength_ + anchor_ + 1);
  for (int c = 0; c < anchorByteCount_; ++c) {
    for (const BYTE* at = find(from, to, anchorBytes_[c]); at != to; at = find(at + 1, to, anchorBytes_[c])) {
      const BYTE* start = at - anchor_;
      int k = 0;
      while (k < keywordLength_ && upper[start[k]] == keyword_[k]) ++k;
      if (k == keywordLength_) return true;
    }
  }
  return false;
}

namespace {

#if defined(__SSE2__)
// Where a 16-byte block equals one of count needles, one bit per byte.
inline unsigned blockMask(__m128i block, const BYTE* const* needles, int count) {
  __m128i any = _mm_cmpeq_epi8(block, _mm_load_si128(reinterpret_cast<const __m128i*>(needles[0])));
  for (int c = 1; c < count; ++c)
    any = _mm_or_si128(any, _mm_cmpeq_epi8(block, _mm_load_si128(reinterpret_cast<const __m128i*>(needles[c]))));
  return static_cast<unsigned>(_mm_movemask_epi8(any));
}
#endif

}  // namespace

template <class Needle>
bool SearchMatcher::quickTest(const BYTE* bytes, int blockedLength, Needle needle) const {
  if (!byName_ && !byAddress_) return false;
  if (keywordLength_ == 0) return true;
  if (!bytesCanMatch_) return false;
  if (filterCount_ == 0) return true;
  // One bit per byte of the record: where a match could start.
  constexpr int words = 4;
  static_assert(words * 64 >= paddedLimit);
  blockedLength = std::min(blockedLength, paddedLimit);
#if defined(__SSE2__)
  // Most records fit in 64 bytes, whose starts one word holds.
  if (blockedLength <= 64) {
    std::uint64_t starts = ~0ull;
    for (int f = 0; f < filterCount_; ++f) {
      if (filterOffset_[f] >= blockedLength) return false;
      const BYTE* needles[filterBytes];
      std::uint64_t found = 0;
      for (int p = 0; p < blockedLength; p += 16) {
        for (int c = 0; c < filterByteCount_[f]; ++c) needles[c] = needle(f, c, p);
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + p));
        found |= std::uint64_t{blockMask(block, needles, filterByteCount_[f])} << p;
      }
      starts &= found >> filterOffset_[f];
      if (starts == 0) return false;
    }
    return true;
  }
#endif
  std::uint64_t starts[words] = {~0ull, ~0ull, ~0ull, ~0ull};
  for (int f = 0; f < filterCount_; ++f) {
    std::uint64_t found[words + 2] = {};
    std::uint64_t any = 0;
    for (int p = 0; p < blockedLength; p += 16) {
      const BYTE* needles[filterBytes];
      for (int c = 0; c < filterByteCount_[f]; ++c) needles[c] = needle(f, c, p);
#if defined(__SSE2__)
      unsigned bits = blockMask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + p)), needles, filterByteCount_[f]);
#else
      unsigned bits = 0;
      for (int q = 0; q < 16; ++q) {
        for (int c = 0; c < filterByteCount_[f]; ++c) {
          if (bytes[p + q] == needles[c][q]) bits |= 1u << q;
        }
      }
#endif
      found[p / 64] |= std::uint64_t{bits} << (p % 64);
      any |= bits;
    }
    // Most records hold none of the first position's bytes at all.
    if (any == 0) return false;
    // A start s is kept when the byte at s + offset is one of the position's bytes.
    int wordShift = filterOffset_[f] / 64;
    int bitShift = filterOffset_[f] % 64;
    std::uint64_t left = 0;
    for (int w = 0; w < words; ++w) {
      std::uint64_t low = w + wordShift < words + 2 ? found[w + wordShift] : 0;
      std::uint64_t high = w + wordShift + 1 < words + 2 ? found[w + wordShift + 1] : 0;
      starts[w] &= bitShift == 0 ? low : (low >> bitShift) | (high << (64 - bitShift));
      left |= starts[w];
    }
    if (left == 0) return false;
  }
  return true;
}

bool SearchMatcher::mayMatch(const BYTE* plain, int blockedLength) const {
  return quickTest(plain, blockedLength, [this](int f, int c, int) { return filterBlocks_[f][c]; });
}

#if defined(__x86_64__)
// Whether the processor compares 32 bytes at once. The C library has asked the processor at
// the start already; the compiler's own check would ask it again, at every start of every
// program that links this, before main.
bool SearchMatcher::wideCompares() {
#ifdef CPU_FEATURE_ACTIVE
  static const bool wide = CPU_FEATURE_ACTIVE(AVX2);
#else
  static const bool wide = __builtin_cpu_supports("avx2");
#endif
  return wide;
}

// The quick test of a record of at most 64 bytes, still enciphered, 32 bytes a compare: the
// starts that every position keeps, as the 16-byte path finds them.
__attribute__((target("avx2"))) bool SearchMatcher::shortEncipheredTest(const BYTE* stored, int blockedLength) const {
  std::uint64_t starts = ~0ull;
  for (int f = 0; f < filterCount_; ++f) {
    if (filterOffset_[f] >= blockedLength) return false;
    const int count = filterByteCount_[f];
    std::uint64_t found = 0;
    int p = 0;
    for (; p + 32 <= blockedLength; p += 32) {
      __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(stored + p));
      __m256i any = _mm256_cmpeq_epi8(block, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(encipheredBlocks_[f][0] + p)));
      for (int c = 1; c < count; ++c)
        any = _mm256_or_si256(any, _mm256_cmpeq_epi8(block, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(encipheredBlocks_[f][c] + p))));
      found |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(any))} << p;
    }
    if (p < blockedLength) {
      __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stored + p));
      __m128i any = _mm_cmpeq_epi8(block, _mm_loadu_si128(reinterpret_cast<const __m128i*>(encipheredBlocks_[f][0] + p)));
      for (int c = 1; c < count; ++c)
        any = _mm_or_si128(any, _mm_cmpeq_epi8(block, _mm_loadu_si128(reinterpret_cast<const __m128i*>(encipheredBlocks_[f][c] + p))));
      found |= std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(any))} << p;
    }
    starts &= found >> filterOffset_[f];
    if (starts == 0) return false;
  }
  return true;
}
#endif

bool SearchMatcher::mayMatchEnciphered(const BYTE* stored, int blockedLength) const {
  if (stream_ == nullptr) return true;
#if defined(__x86_64__)
  // Most records are this short.
  if (blockedLength <= 64 && (byName_ || byAddress_) && keywordLength_ > 0 && bytesCanMatch_ && filterCount_ > 0 &&
      wideCompares())
    return shortEncipheredTest(stored, blockedLength);
#endif
  return quickTest(stored, blockedLength, [this](int f, int c, int p) { return encipheredBlocks_[f][c] + p; });
}

bool SearchMatcher::encipheredScreen(EncipheredScreen& screen) const {
  if (stream_ == nullptr || !(byName_ || byAddress_) || keywordLength_ == 0 || !bytesCanMatch_ || filterCount_ == 0)
    return false;
  screen.offset = filterOffset_[0];
  screen.count = filterByteCount_[0];
  for (int c = 0; c < screen.count; ++c) screen.rows[c] = encipheredBlocks_[0][c];
  return screen.count > 0;
}

void SearchMatcher::encipherQuickTest(const BYTE* stream) {
  stream_ = stream;
  fillEncipheredBlocks();
}

void SearchMatcher::fillEncipheredBlocks() {
  if (stream_ == nullptr) return;
  for (int f = 0; f < filterCount_; ++f) {
    for (int c = 0; c < filterByteCount_[f]; ++c) {
      for (int p = 0; p < streamBytes; ++p) encipheredBlocks_[f][c][p] = filterBlocks_[f][c][0] ^ stream_[p];
    }
  }
}

bool SearchMatcher::holdsFilterByte(int f, const BYTE* plain, int blockedLength) const {
  blockedLength = std::min(blockedLength, paddedLimit);
#if defined(__SSE2__)
  __m128i seen = _mm_setzero_si128();
  for (int p = 0; p < blockedLength; p += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(plain + p));
    for (int c = 0; c < filterByteCount_[f]; ++c) {
      seen = _mm_or_si128(seen, _mm_cmpeq_epi8(block, _mm_load_si128(reinterpret_cast<const __m128i*>(filterBlocks_[f][c]))));
    }
  }
  return _mm_movemask_epi8(seen) != 0;
#else
  for (int p = 0; p < blockedLength; ++p) {
    for (int c = 0; c < filterByteCount_[f]; ++c) {
      if (plain[p] == filterBlocks_[f][c][0]) return true;
    }
  }
  return false;
#endif
}

void SearchMatcher::orderFilters(const int* order) {
  int offsets[filterPositions];
  int counts[filterPositions];
  alignas(16) BYTE blocks[filterPositions][filterBytes][16];
  for (int f = 0; f < filterCount_; ++f) {
    offsets[f] = filterOffset_[order[f]];
    counts[f] = filterByteCount_[order[f]];
    std::memcpy(blocks[f], filterBlocks_[order[f]], sizeof blocks[f]);
  }
  for (int f = 0; f < filterCount_; ++f) {
    filterOffset_[f] = offsets[f];
    filterByteCount_[f] = counts[f];
    std::memcpy(filterBlocks_[f], blocks[f], sizeof blocks[f]);
  }
  fillEncipheredBlocks();
}

bool SearchMatcher::matches(const WCHAR* name, const WCHAR* address) const {
  if (byName_ && containsUnits(name, boundedLength(name))) return true;
  return byAddress_ && containsUnits(address, boundedLength(address));
}

bool SearchMatcher::matchesPlain(const BYTE* plain, int length) const {
  if (!byName_ && !byAddress_) return false;
  length = std::clamp(length, 0, maxRecordLength);
  const BYTE* end = plain + length;
  const BYTE* separator = find(plain, end, separatorByte);
  // Each field, as a zero-terminated text, ends at its first zero byte.
  if (byName_) {
    const BYTE* nameEnd = find(plain, separator, 0);
    if (containsBytes(plain, static_cast<int>(nameEnd - plain))) return true;
  }
  if (!byAddress_) return false;
  const BYTE* address = separator == end ? end : separator + 1;
  const BYTE* addressEnd = find(address, end, 0);
  return containsBytes(address, static_cast<int>(addressEnd - address));
}
