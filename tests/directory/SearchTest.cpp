/*
 * Checks the directory search from its smallest part up to whole pages of results: case-blind text
 * finding, upper-case mapping, the matcher that tests one record, and then DirectoryStore::search
 * over files that each test writes for itself. The page tests share one fixture, whose request is
 * both input and state: search moves its resumeIndex forward, so calling page() again continues
 * where the last call stopped, and -1 marks the end. Expected results are computed from the same
 * rule that generated the records. Random data comes from fixed seeds, so a failing run can be
 * repeated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unicode/uchar.h>

#include "DataFolder.h"
#include "directory/DirectoryRecord.h"
#include "directory/DirectoryStore.h"
#include "directory/RecordKey.h"
#include "directory/FindNoCase.h"
#include "directory/SearchMatcher.h"
#include "directory/SearchRequest.h"
#include "directory/SearchResults.h"
#include "directory/SubscriberRecord.h"
#include "directory/Tcvn3Decoder.h"
#include "directory/TickCount.h"
#include "directory/UpperCase.h"

namespace {

// Positions and starts count UTF-16 units from 0. In "Thành phố Hà Nội" the pattern "hà" is first
// found at 1, inside "Thành", and from start 2 at 10. An empty pattern is found at the start
// itself up to and including the text's length, so 3 works for "abc" and 4 gives -1. The
// characters % and * stand for themselves.
TEST(FindNoCase, Cases) {
  struct Case {
    const char16_t* text;
    const char16_t* pattern;
    int start;
    int position;
  } cases[] = {
      {u"Thành phố Hà Nội", u"nội", 0, 13},
      {u"Thành phố Hà Nội", u"hà", 0, 1},
      {u"Thành phố Hà Nội", u"hà", 2, 10},
      {u"TP. Đà Nẵng", u"ĐÀ", 0, 4},
      {u"TP. Đà Nẵng", u"ẵ", 0, 8},
      {u"abc", u"", 2, 2},
      {u"abc", u"", 3, 3},
      {u"abc", u"", 4, -1},
      {u"abc", u"a", 4, -1},
      {u"abc", u"a", -1, -1},
      {u"abc", u"abcd", 0, -1},
      {u"a%b*c", u"%B*", 0, 1},
      {u"", u"", 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(findNoCase(c.text, c.pattern, c.start), c.position) << c.start;
  // Texts count up to 199 units.
  std::u16string longText(250, u'a');
  // Unit 220 lies beyond the 199 that count, so the b there is not found. The one at 198 sits on
  // the last unit that counts.
  longText[220] = u'b';
  EXPECT_EQ(findNoCase(longText.c_str(), u"b", 0), -1);
  longText[198] = u'b';
  EXPECT_EQ(findNoCase(longText.c_str(), u"B", 0), 198);
}

// The mapping is filled as units are asked for, possibly from several threads at once: each
// thread asks for every unit, in an order of its own, and gets the simple mapping of each.
TEST(UpperCase, EveryUnitMapsAsItsSimpleUpperCase) {
  // Surrogates map to themselves, and so does a unit whose upper case would not fit in 16 bits.
  auto expected = [](int c) {
    UChar32 upper = (c >= 0xD800 && c <= 0xDFFF) ? c : u_toupper(c);
    return static_cast<WCHAR>(upper <= 0xFFFF ? upper : c);
  };
  // Each thread adds only to its own element, and the sum is read after the joins, so the counters
  // need no lock.
  int wrong[3] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] {
      for (int k = 0; k <= 0xFFFF; ++k) {
        // Thread 0 goes upward, thread 1 downward, and thread 2 in a scattered order. The factor
        // 40503 is odd, so modulo 65536 it still reaches every unit exactly once. The product is
        // taken unsigned because 65535 * 40503 exceeds the range of a 32-bit int.
        int c = t == 0 ? k : t == 1 ? 0xFFFF - k : static_cast<int>((static_cast<unsigned>(k) * 40503u) & 0xFFFFu);
        wrong[t] += upperCaseUnit(static_cast<WCHAR>(c)) != expected(c) ? 1 : 0;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong[0] + wrong[1] + wrong[2], 0);
  // ǆ has a single-unit upper case and changes; ß has none under the simple mapping and stays, so
  // the text keeps its length.
  WCHAR text[] = u"nguyễn ǆ ß";
  upperCaseUnits(text);
  EXPECT_EQ(std::u16string(text), u"NGUYỄN Ǆ ß");
}

// Builds a request that starts at the first index entry. At most 99 units of the keyword are
// copied, and the units after them keep the zeros from r{}.
SearchRequest requestFor(INT areaCode, std::u16string_view keyword, bool byName, bool byAddress, INT pageSize = 10,
                         INT timeBudget = 30) {
  SearchRequest r{};
  r.areaCode = areaCode;
  std::copy_n(keyword.begin(), std::min<std::size_t>(keyword.size(), 99), r.keyword);
  r.byName = byName;
  r.byAddress = byAddress;
  r.pageSize = pageSize;
  r.timeBudget = timeBudget;
  r.resumeIndex = 0;
  return r;
}

TEST(SearchMatcher, NameFirstThenAddress) {
  SubscriberRecord r{};
  std::u16string name = u"Nguyễn Văn An";
  std::u16string address = u"Phố Huế";
  std::copy(name.begin(), name.end(), r.name);
  std::copy(address.begin(), address.end(), r.address);
  EXPECT_TRUE(SearchMatcher(requestFor(4, u"VĂN", true, false)).matches(r.name, r.address));
  EXPECT_FALSE(SearchMatcher(requestFor(4, u"huế", true, false)).matches(r.name, r.address));
  EXPECT_TRUE(SearchMatcher(requestFor(4, u"huế", false, true)).matches(r.name, r.address));
  // With neither field asked for nothing matches, even though "an" occurs in the name. An empty
  // keyword, by contrast, matches any field that is asked for.
  EXPECT_FALSE(SearchMatcher(requestFor(4, u"an", false, false)).matches(r.name, r.address));
  EXPECT_TRUE(SearchMatcher(requestFor(4, u"", false, true)).matches(r.name, r.address));
}

// The byte-level test agrees with findNoCase on the decoded fields, whatever the bytes.
TEST(SearchMatcher, PlainBytesAgreeWithDecodedTexts) {
  std::mt19937 random(7);
  const char16_t* keywords[] = {u"a", u"Ă", u"ắ", u"Đ", u"đỨc", u"\uFFA0", u"\uFF80", u"ĂN", u"Ấ", u"x\u0001", u"Ω"};
  for (int round = 0; round < 3000; ++round) {
    int length = static_cast<int>(random() % 40);
    BYTE plain[224] = {};
    for (int k = 0; k < length; ++k) {
      int pick = static_cast<int>(random() % 10);
      // Of ten picks, one gives 0xA0, one a zero byte, three a letter from a to c, and five a byte
      // from 0xA0 to 0xFF. The narrow choice makes chance matches with the short keywords frequent
      // enough to test both answers.
      plain[k] = pick == 0 ? 0xA0 : pick == 1 ? 0 : pick < 5 ? static_cast<BYTE>('a' + random() % 3)
                                                             : static_cast<BYTE>(0xA0 + random() % 0x60);
    }
    SubscriberRecord decoded{};
    ASSERT_EQ(decodePlainRecord(plain, length, decoded), 1);
    for (const char16_t* keyword : keywords) {
      // Bit 0 asks for the name and bit 1 for the address. Starting at 1 leaves out the case where
      // no field is searched.
      for (int flags = 1; flags < 4; ++flags) {
        SearchMatcher matcher(requestFor(4, keyword, flags & 1, flags & 2));
        bool matching = matcher.matchesPlain(plain, length);
        ASSERT_EQ(matching, matcher.matches(decoded.name, decoded.address)) << round << " " << flags;
        // The quick test never turns a match away, whatever follows the record.
        BYTE padded[224];
        std::memcpy(padded, plain, sizeof padded);
        // Random bytes after the record stand for whatever follows it in a larger buffer. The
        // quick test is given the length rounded up to a multiple of 16, for example 17 becomes
        // 32, so it does see some of them.
        for (int k = length; k < 224; ++k) padded[k] = static_cast<BYTE>(random());
        if (matching) {
          // The check goes one way only: mayMatch may accept a record that does not match, but
          // rejecting one that does would lose a result.
          ASSERT_TRUE(matcher.mayMatch(padded, (length + 15) / 16 * 16)) << round;
        }
        // Still enciphered, the quick test answers as on the deciphered bytes.
        BYTE enciphered[224];
        std::memcpy(enciphered, padded, sizeof enciphered);
        // Deciphering plain bytes enciphers them, since the cipher is an XOR with a fixed stream.
        // The call covers the first 199 bytes, and the loop below applies the stream to the
        // remaining 25 by hand.
        RecordKey::standard().decipher(enciphered, 199);
        for (int k = 199; k < 224; ++k) enciphered[k] = padded[k] ^ RecordKey::standard().stream()[k];
        // This has to come before mayMatchEnciphered. The plain mayMatch is asked again
        // afterwards, so preparing the enciphered test must leave the plain one working.
        matcher.encipherQuickTest(RecordKey::standard().stream());
        ASSERT_EQ(matcher.mayMatchEnciphered(enciphered, (length + 15) / 16 * 16),
                  matcher.mayMatch(padded, (length + 15) / 16 * 16)) << round;
      }
    }
  }
}

class Search : public ::testing::Test {
 protected:
  // A test may install a tick source that refers to its own local variable. Resetting it here
  // keeps later tests from calling it after that variable is gone.
  void TearDown() override { setTickSource({}); }

  // count subscribers; those whose position satisfies matching are named "Khớp".
  void writeArea(INT areaCode, int count, bool (*matching)(int)) {
    std::vector<FixtureSubscriber> subscribers;
    for (int k = 0; k < count; ++k) {
      // The local number is 1000 plus the index position, so a result tells which entry it came
      // from.
      subscribers.push_back({1000 + k, matching(k) ? u"Khớp " + std::u16string(1, u'a' + k % 26) : u"Khác",
                             u"Số " + std::u16string(1, u'0' + k % 10)});
    }
    writeDirectory(data, areaCode, subscribers);
  }

  // Every call opens a new DirectoryStore, so only the request carries anything from one page to
  // the next.
  int page() { return DirectoryStore(data.folder(), 0).search(request, results.records, results.count); }

  // The local numbers of every page from the request on, each page expected to hold some.
  std::vector<INT> numbersOfAllPages() {
    std::vector<INT> found;
    while (request.resumeIndex != -1) {
      EXPECT_EQ(page(), 1);
      // An empty page ends the loop, so a search that stops making progress fails the test and
      // does not hang it.
      if (results.count == 0) break;
      for (int m = 0; m < results.count; ++m) found.push_back(results.records[m].localNumber);
    }
    return found;
  }

  DataFolder data;
  SearchRequest request{};
  SearchResults results{};
};

// Keeps two of every three positions below 37: 0, 2, 3, 5, 6 and so on up to 36.
bool everyOther(int k) { return k % 3 != 1 && k < 37; }  // 25 matches among 40

TEST_F(Search, PagesOfTen) {
  writeArea(4, 40, everyOther);
  std::vector<int> matchPositions;
  for (int k = 0; k < 40; ++k) {
    if (everyOther(k)) matchPositions.push_back(k);
  }
  ASSERT_EQ(matchPositions.size(), 25u);
  request = requestFor(4, u"khớp", true, false);
  ASSERT_EQ(page(), 1);
  EXPECT_EQ(results.count, 10);
  // The search resumes just after the entry that filled the page. The tenth match is at position
  // 14, so the next page starts at 15.
  EXPECT_EQ(request.resumeIndex, matchPositions[9] + 1);
  EXPECT_EQ(results.records[0].localNumber, 1000);
  EXPECT_EQ(results.records[0].areaCode, 4);
  ASSERT_EQ(page(), 1);
  EXPECT_EQ(results.count, 10);
  EXPECT_EQ(results.records[0].localNumber, 1000 + matchPositions[10]);
  EXPECT_EQ(request.resumeIndex, matchPositions[19] + 1);
  ASSERT_EQ(page(), 1);
  EXPECT_EQ(results.count, 5);
  EXPECT_EQ(results.records[4].localNumber, 1000 + matchPositions[24]);
  EXPECT_EQ(request.resumeIndex, -1);
}

TEST_F(Search, ResultsEqualLookups) {
  writeArea(4, 12, [](int k) { return k % 2 == 0; });
  request = requestFor(4, u"KHỚP", true, true, 100);
  ASSERT_EQ(page(), 1);
  ASSERT_EQ(results.count, 6);
  for (int m = 0; m < results.count; ++m) {
    SubscriberRecord looked;
    // The record is filled with a pattern first, so any byte that lookup leaves unwritten shows up
    // in the memcmp, which compares the whole structure.
    std::memset(&looked, 0x5A, sizeof looked);
    ASSERT_EQ(DirectoryStore(data.folder(), 0).lookup(4, results.records[m].localNumber, looked), 1);
    EXPECT_EQ(std::memcmp(&looked, &results.records[m], sizeof looked), 0) << m;
  }
}

TEST_F(Search, PageFullAtTheLastEntryEndsTheSearch) {
  // The matches are at 5 and 11, and 11 is the last entry. The second match fills the page exactly
  // there, and the search reports -1 at once, sparing the caller an extra empty page.
  writeArea(4, 12, [](int k) { return k % 6 == 5; });
  request = requestFor(4, u"khớp", true, false, 2);
  ASSERT_EQ(page(), 1);
  EXPECT_EQ(results.count, 2);
  EXPECT_EQ(request.resumeIndex, -1);
}

TEST_F(Search, NoTimeExaminesOneEntryPerCall) {
  writeArea(4, 4, [](int k) { return k == 2; });
  request = requestFor(4, u"khớp", true, false, 10, 0);
  std::vector<int> counts;
  std::vector<INT> resumes;
  // Each call gets through one entry before the spent time budget stops it, so the match at
  // position 2 arrives with the third call. The fourth reaches the end and still returns 1 with no
  // records.
  while (request.resumeIndex != -1) {
    ASSERT_EQ(page(), 1);
    counts.push_back(results.count);
    resumes.push_back(request.resumeIndex);
    ASSERT_LT(counts.size(), 10u);
  }
  EXPECT_EQ(counts, (std::vector<int>{0, 0, 1, 0}));
  EXPECT_EQ(resumes, (std::vector<INT>{1, 2, 3, -1}));
}

TEST_F(Search, EndOfIndexAndResumePoints) {
  writeArea(4, 5, [](int) { return false; });
  request = requestFor(4, u"khớp", true, true);
  EXPECT_EQ(page(), 0);
  EXPECT_EQ(results.count, 0);
  EXPECT_EQ(request.resumeIndex, -1);

  // Out of time with nothing found is still a page.
  request = requestFor(4, u"khớp", true, true, 10, 0);
  EXPECT_EQ(page(), 1);
  EXPECT_EQ(results.count, 0);
  EXPECT_EQ(request.resumeIndex, 1);

  data.write("UserData.dat", privateEntry(18, 1, u"Khớp riêng", u""));
  // Resuming at the end of the five entries, or past it, still delivers the private match and
  // returns 1. Once the private file is removed, the same request returns 0.
  for (INT resume : {5, 9}) {
    request.resumeIndex = resume;
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(results.count, 1);
    EXPECT_EQ(request.resumeIndex, -1);
  }
  std::filesystem::remove(data.host("UserData.dat"));
  request.resumeIndex = 5;
  EXPECT_EQ(page(), 0);
  request = requestFor(4, u"khác", true, false, 2);
  // A negative resume point other than -1 starts from the first entry.
  request.resumeIndex = -4;
  ASSERT_EQ(page(), 1);
  EXPECT_EQ(results.records[0].localNumber, 1000);
  EXPECT_EQ(request.resumeIndex, 2);
}

TEST_F(Search, PrivateMatchesOpenEveryPage) {
  writeArea(4, 30, [](int k) { return k % 2 == 0; });
  data.write("UserData.dat", privateEntry(8, 1, u"Khớp tám", u"") + privateEntry(4, 2, u"Người khác", u"") +
                                 privateEntry(18, 3, u"", u"khớp địa chỉ") + privateEntry(210, 4, u"KHỚP", u""));
  request = requestFor(61, u"khớp", true, true, 10);
  // No files for area code 61: only the private matches, and resumeIndex stays.
  request.resumeIndex = 3;
  // A return of 0 does not mean an empty result here: the three private matches are delivered all
  // the same.
  EXPECT_EQ(page(), 0);
  EXPECT_EQ(results.count, 3);
  EXPECT_EQ(request.resumeIndex, 3);

  request = requestFor(4, u"khớp", true, true, 10);
  // Private matches take places on the page: three of them leave seven for the area's fifteen
  // matches, so both calls can fill ten.
  for (int call = 0; call < 2; ++call) {
    ASSERT_EQ(page(), 1);
    ASSERT_EQ(results.count, 10);
    EXPECT_EQ(results.records[0].areaCode, 8);
    EXPECT_EQ(results.records[1].areaCode, 18);
    EXPECT_EQ(textOf(results.records[1].address), u"khớp địa chỉ");
    EXPECT_EQ(results.records[2].areaCode, 210);
    EXPECT_EQ(results.records[3].areaCode, 4);
  }
  // Only the name: the address-only private entry drops out.
  request = requestFor(4, u"khớp", true, false, 10);
  ASSERT_EQ(page(), 1);
  EXPECT_EQ(results.records[1].areaCode, 210);
}

TEST_F(Search, MorePrivateMatchesThanFit) {
  writeArea(4, 5, [](int) { return true; });
  std::string entries;
  for (int k = 0; k < 130; ++k) entries += privateEntry(8, k, u"Khớp", u"");
  data.write("UserData.dat", entries);
  request = requestFor(4, u"khớp", true, false, 10);
  ASSERT_EQ(page(), 1);
  // The page size of 10 does not limit private matches; only the capacity of the result set cuts
  // the 130 off, keeping the first ones in file order.
  EXPECT_EQ(results.count, SearchResults::capacity);
  EXPECT_EQ(results.records[99].localNumber, 99);
  EXPECT_EQ(request.resumeIndex, 1);

  // Under a full result set the first directory entry still counts for the stop tests.
  entries.resize(412 * 20);
  // An entry takes 412 bytes, so the first twenty remain. They already exceed the page size, yet
  // one directory entry is examined and added before the search stops, which makes 21.
  data.write("UserData.dat", entries);
  request = requestFor(4, u"khớp", true, false, 10);
  ASSERT_EQ(page(), 1);
  EXPECT_EQ(results.count, 21);
  EXPECT_EQ(results.records[20].areaCode, 4);
  EXPECT_EQ(request.resumeIndex, 1);
}

TEST_F(Search, DamagedEntriesAreSkippedButCounted) {
  std::string good = directoryRecord(u"Khớp", u"");
  DWORD size = static_cast<DWORD>(good.size());
  data.write("A04.vns", good);
  // Entries 2 and 4 claim lengths of 255 and 200, and entry 3 starts one byte in, so it runs past
  // the end of the record file. Entry 6 is valid but empty, and the trailing "partial" is too
  // short to be an entry.
  data.write("A04.idx", indexEntry(1, 0, size) + indexEntry(2, 0, 255) + indexEntry(3, 1, size) +
                            indexEntry(4, 0, 200) + indexEntry(5, 0, size) + indexEntry(6, 0, 0) + "partial");
  request = requestFor(4, u"khớp", true, false, 10);
  ASSERT_EQ(page(), 1);
  ASSERT_EQ(results.count, 2);
  EXPECT_EQ(results.records[0].localNumber, 1);
  EXPECT_EQ(results.records[1].localNumber, 5);
  EXPECT_EQ(request.resumeIndex, -1);

  // With no time, the one entry examined is the damaged one at position 1. It yields nothing but
  // still moves the resume point to 2, so damaged entries cannot hold a search in place.
  request = requestFor(4, u"khớp", true, false, 10, 0);
  request.resumeIndex = 1;
  ASSERT_EQ(page(), 1);
  EXPECT_EQ(results.count, 0);
  EXPECT_EQ(request.resumeIndex, 2);

  // An empty record has an empty name, which an empty keyword finds.
  request = requestFor(4, u"", true, false, 10);
  request.resumeIndex = 5;
  ASSERT_EQ(page(), 1);
  ASSERT_EQ(results.count, 1);
  EXPECT_EQ(results.records[0].localNumber, 6);
}

TEST_F(Search, TickCountWrapsDuringThePage) {
  writeArea(4, 40, [](int) { return false; });
  // The third reading already wraps, from 0xFFFFFFC8 to 0x2C, so elapsed time comes out right only
  // as an unsigned difference.
  DWORD now = 0xFFFFFF00u;
  setTickSource([&now] {
    DWORD t = now;
    now += 100;
    return t;
  });
  request = requestFor(4, u"khớp", true, true, 10, 1);
  ASSERT_EQ(page(), 1);
  // 1000 ms at 100 ms a tick: ten entries, across the wrap.
  EXPECT_EQ(request.resumeIndex, 10);
}

// Many records, stored in an order unlike the index, over several reads.
TEST_F(Search, LargeShuffledDirectory) {
  const int count = 12000;
  std::mt19937 random(11);
  std::vector<int> storage(count);
  for (int k = 0; k < count; ++k) storage[k] = k;
  std::shuffle(storage.begin(), storage.end(), random);
  std::vector<std::string> records(count);
  std::vector<bool> matching(count);
  for (int k = 0; k < count; ++k) {
    matching[k] = random() % 5 == 0;
    records[k] = directoryRecord(matching[k] ? u"Đức " + std::u16string(k % 7, u'x') : u"An", u"ấp " + std::u16string(k % 5, u'y'));
  }
  std::vector<DWORD> offsets(count);
  std::string recordFile;
  // storage lists the records in file order, while offsets is filled by index position, which lets
  // the index below stay in number order.
  for (int k : storage) {
    offsets[k] = static_cast<DWORD>(recordFile.size());
    recordFile += records[k];
    if (k % 97 == 0) recordFile += std::string(10000, 'g');  // wide gaps between some records
  }
  // Some entries are damaged: too long, past the end, or running over it.
  auto damaged = [](int k) { return k % 101 == 7; };
  std::string index;
  for (int k = 0; k < count; ++k) {
    DWORD offset = offsets[k];
    DWORD length = static_cast<DWORD>(records[k].size());
    if (damaged(k)) {
      // The kinds take turns: entry 7 gets length 207, entry 108 starts five bytes past the end of
      // the file, and entry 209 starts inside the file but has its second half beyond it.
      int kind = (k / 101) % 3;
      if (kind == 0) length = 200 + k % 56;
      if (kind == 1) offset = static_cast<DWORD>(recordFile.size()) + 5;
      if (kind == 2) offset = static_cast<DWORD>(recordFile.size()) - length / 2;
    }
    index += indexEntry(k, offset, length);
  }
  data.write("A04.idx", index);
  data.write("A04.vns", recordFile);

  std::vector<INT> expected;
  for (int k = 0; k < count; ++k) {
    // A damaged entry is left out even if its record was written with a matching name. Local
    // numbers equal index positions here, without the 1000 that writeArea adds.
    if (matching[k] && !damaged(k)) expected.push_back(k);
  }
  request = requestFor(4, u"đỨC", true, false, 100);
  EXPECT_EQ(numbersOfAllPages(), expected);
}

// Whatever order the record file keeps, pages give the same results: across the boundaries of
// the growing batches and of the largest batch, and when a page ends inside a batch.
TEST_F(Search, RecordFileOrderChangesNoResult) {
  const int count = 70000;
  std::vector<bool> matching(count);
  // The pairs lie on either side of 32, 288, 2336, 35104 and 67872, the running totals of batches
  // of 32, 256, 2048, 32768 and 32768 entries. The match at the last entry ensures that the final
  // page holds something, as numbersOfAllPages expects.
  for (int k : {0, 31, 32, 287, 288, 2335, 2336, 35103, 35104, 67871, 67872, count - 1}) matching[k] = true;
  std::mt19937 random(5);
  for (int k = 0; k < count; ++k) matching[k] = matching[k] || random() % 1000 == 0;
  std::vector<std::string> records(count);
  for (int k = 0; k < count; ++k) records[k] = directoryRecord(matching[k] ? u"Hạnh" : u"An", u"Số " + std::u16string(k % 9, u'y'));
  std::vector<INT> expected;
  for (int k = 0; k < count; ++k) {
    if (matching[k]) expected.push_back(1000 + k);
  }

  std::vector<int> inIndexOrder(count);
  for (int k = 0; k < count; ++k) inIndexOrder[k] = k;
  std::vector<int> reversed(inIndexOrder.rbegin(), inIndexOrder.rend());
  std::vector<int> shuffled = inIndexOrder;
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  // The index and the expected numbers are the same in each round; only the offsets and the order
  // of the record file differ.
  for (const std::vector<int>* storage : {&inIndexOrder, &reversed, &shuffled}) {
    SCOPED_TRACE(storage == &inIndexOrder ? "index order" : storage == &reversed ? "reversed" : "shuffled");
    std::vector<DWORD> offsets(count);
    std::string recordFile;
    for (int k : *storage) {
      offsets[k] = static_cast<DWORD>(recordFile.size());
      recordFile += records[k];
    }
    std::string index;
    for (int k = 0; k < count; ++k) index += indexEntry(1000 + k, offsets[k], static_cast<DWORD>(records[k].size()));
    data.write("A04.idx", index);
    data.write("A04.vns", recordFile);

    // A new request is needed for each order, because the previous round left resumeIndex at -1.
    // Pages of seven end at many points inside the batches.
    request = requestFor(4, u"hẠnh", true, false, 7);
    EXPECT_EQ(numbersOfAllPages(), expected);
  }
}

}  // namespace
