#pragma once
// The keyword test of the extended search, with the keyword upper-cased once per page. The
// result is findNoCase's on the name and then on the address; or, ignoring marks, the same test
// on the texts and the keyword folded (MarkFolding).

#include <array>

#include "device/types.h"
#include "directory/SearchRequest.h"

enum class KeywordMatch : BYTE { ignoringCase, ignoringMarks };

class SearchMatcher {
 public:
  explicit SearchMatcher(const SearchRequest& request, KeywordMatch match = KeywordMatch::ignoringCase);

  // Zero-terminated name and address (at most 199 units each are looked at).
  bool matches(const WCHAR* name, const WCHAR* address) const;
  // A deciphered directory record of length bytes (at most 199), tested without converting
  // it: the same answer as matches() on its decoded name and address.
  bool matchesPlain(const BYTE* plain, int length) const;
  // A quick first test of a deciphered record held in blockedLength bytes (a multiple of 16;
  // the bytes after the record may be anything): false only when matchesPlain would be false.
  bool mayMatch(const BYTE* plain, int blockedLength) const;

  // The same quick test on a record still enciphered with the key stream given to
  // encipherQuickTest (paddedStreamLength bytes): the same answer as mayMatch on its
  // deciphered bytes, without deciphering them.
  void encipherQuickTest(const BYTE* stream);
  bool mayMatchEnciphered(const BYTE* stored, int blockedLength) const;

  // The quick test's keyword positions, and whether a deciphered record holds any byte of
  // position f. The test gives up soonest when its first positions are the rarest in the data:
  // orderFilters puts them in the order given (f values, rarest first).
  static constexpr int filterPositions = 4;
  static constexpr int filterBytes = 4;
  static constexpr int streamBytes = 224;
  int filterCount() const { return filterCount_; }

  // The quick test's first position on records still enciphered, for a pass that screens
  // many records with it before testing the few it keeps: a record whose bytes hold none of
  // rows[0..count) at any p from offset on (row[p] is the byte expected at p) is turned away
  // by mayMatchEnciphered too. False when no such screen applies (the quick test has no
  // position, or turns every record away or none).
  struct EncipheredScreen {
    int offset = 0;
    int count = 0;
    const BYTE* rows[filterBytes] = {};
  };
  bool encipheredScreen(EncipheredScreen& screen) const;
#if defined(__x86_64__)
  // Whether the processor compares 32 bytes at once (AVX2), for the screen and the quick test.
  static bool wideCompares();
#endif
  bool holdsFilterByte(int f, const BYTE* plain, int blockedLength) const;
  void orderFilters(const int* order);

 private:
  bool containsUnits(const WCHAR* text, int length) const;
  bool containsBytes(const BYTE* text, int length) const;

  WCHAR keyword_[SearchRequest::keywordCapacity];
  int keywordLength_ = 0;
  bool byName_;
  bool byAddress_;
  bool folding_;
  // False when some keyword unit is the upper case of no record byte.
  bool bytesCanMatch_ = true;
  const WCHAR* upperOfByte_;
  // The keyword position whose unit the fewest bytes give, and those bytes: candidates are
  // found by searching for them, then checked whole.
  int anchor_ = 0;
  int anchorByteCount_ = 0;
  BYTE anchorBytes_[256] = {};
  // The quick test: a few keyword positions whose units few bytes give, with those bytes each
  // repeated over a block of 16. A record can hold the keyword only at a start from which
  // every one of these positions finds one of its bytes.
  int filterCount_ = 0;
  int filterOffset_[filterPositions] = {};
  int filterByteCount_[filterPositions] = {};
  alignas(16) BYTE filterBlocks_[filterPositions][filterBytes][16] = {};
  // The same bytes combined with the key stream, position by position over a whole record.
  const BYTE* stream_ = nullptr;
  alignas(16) BYTE encipheredBlocks_[filterPositions][filterBytes][streamBytes] = {};

  // The quick test with the needles of each 16-byte block of the record given by needle.
  template <class Needle>
  bool quickTest(const BYTE* bytes, int blockedLength, Needle needle) const;
  void fillEncipheredBlocks();
  bool shortEncipheredTest(const BYTE* stored, int blockedLength) const;
};
