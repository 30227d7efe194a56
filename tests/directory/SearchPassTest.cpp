// The search's pages against a plain reference of the search order: entry by entry from the
// resume point, the record read where its entry points, findNoCase on the name and then the
// address, the page test and then the time test after every entry.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "DataFolder.h"
#include "directory/DirectoryPass.h"
#include "directory/DirectoryRecord.h"
#include "directory/DirectoryStore.h"
#include "directory/FindNoCase.h"
#include "directory/MarkFolding.h"
#include "directory/RecordKey.h"
#include "directory/RecordSweep.h"
#include "directory/SearchMatcher.h"
#include "directory/SearchRequest.h"
#include "directory/SearchResults.h"
#include "directory/SearchSession.h"
#include "directory/SubscriberRecord.h"
#include "directory/TickCount.h"

namespace {

DWORD word(const std::string& bytes, std::size_t at) {
  DWORD v = 0;
  for (int b = 3; b >= 0; --b) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(b)]);
  return v;
}

struct Page {
  int result = 0;
  INT resumeIndex = 0;
  std::vector<SubscriberRecord> records;
  INT unreadable = 0;  // entries examined whose records could not be read
};

bool sameRecords(const std::vector<SubscriberRecord>& a, const std::vector<SubscriberRecord>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
           return std::memcmp(&x, &y, sizeof x) == 0;
         });
}

// Whether keyword lies in text: case ignored as findNoCase ignores it, or marks too.
bool holds(const WCHAR* text, const WCHAR* keyword, KeywordMatch match) {
  if (match == KeywordMatch::ignoringCase) return findNoCase(text, keyword, 0) != -1;
  std::u16string t(text, std::u16string_view(text).substr(0, 199).size());
  std::u16string k(keyword);
  t.resize(static_cast<std::size_t>(foldUnits(t.data(), static_cast<int>(t.size()))));
  k.resize(static_cast<std::size_t>(foldUnits(k.data(), static_cast<int>(k.size()))));
  return t.find(k) != std::u16string::npos;
}

// One page the plain way over the files' bytes.
Page referencePage(const DataFolder& data, SearchRequest& request, KeywordMatch match) {
  Page page;
  SearchResults results{};
  DirectoryStore(data.folder(), 0).searchPrivate(request, results.records, results.count, match);
  page.records.assign(results.records, results.records + results.count);
  std::string code = std::to_string(request.areaCode);
  if (!data.exists("A0" + code + ".idx") || !data.exists("A0" + code + ".vns")) {
    page.resumeIndex = request.resumeIndex;
    return page;
  }
  std::string index = data.read("A0" + code + ".idx");
  std::string records = data.read("A0" + code + ".vns");
  INT n = static_cast<INT>(index.size() / 12);
  DWORD started = tickCount();
  DWORD budget = static_cast<DWORD>(std::max(request.timeBudget, 0)) * 1000u;
  for (INT i = std::max<INT>(request.resumeIndex, 0); i < n; ++i) {
    DWORD offset = word(index, static_cast<std::size_t>(i) * 12 + 4);
    DWORD length = word(index, static_cast<std::size_t>(i) * 12 + 8);
    if (length > 199 || std::uint64_t{offset} + length > records.size()) ++page.unreadable;
    if (length <= 199 && std::uint64_t{offset} + length <= records.size()) {
      BYTE bytes[200] = {};
      std::memcpy(bytes, records.data() + offset, length);
      SubscriberRecord r{};
      decodeDirectoryRecord(bytes, static_cast<int>(length), r);
      r.localNumber = static_cast<INT>(word(index, static_cast<std::size_t>(i) * 12));
      r.areaCode = request.areaCode;
      bool matching = (request.byName && holds(r.name, request.keyword, match)) ||
                      (request.byAddress && holds(r.address, request.keyword, match));
      if (matching && page.records.size() < 100) page.records.push_back(r);
    }
    if (static_cast<INT>(page.records.size()) >= std::min(request.pageSize, 100) || tickCount() - started >= budget) {
      request.resumeIndex = i == n - 1 ? -1 : i + 1;
      page.result = 1;
      page.resumeIndex = request.resumeIndex;
      return page;
    }
  }
  request.resumeIndex = -1;
  page.result = page.records.empty() ? 0 : 1;
  page.resumeIndex = -1;
  return page;
}

Page enginePage(const DataFolder& data, SearchRequest& request, KeywordMatch match) {
  Page page;
  auto results = std::make_unique<SearchResults>();
  page.result =
      DirectoryStore(data.folder(), 0).search(request, results->records, results->count, match, &page.unreadable);
  page.records.assign(results->records, results->records + results->count);
  page.resumeIndex = request.resumeIndex;
  return page;
}

// The next page of a session, the private matches first as a store's page holds them.
Page sessionPage(const DataFolder& data, SearchSession& session, const SearchRequest& request, KeywordMatch match) {
  Page page;
  auto results = std::make_unique<SearchResults>();
  DirectoryStore(data.folder(), 0).searchPrivate(request, results->records, results->count, match);
  AreaPosition next;
  bool stopped = session.nextPage(results->records, results->count, next, &page.unreadable);
  page.result = stopped || results->count > 0 ? 1 : 0;
  page.records.assign(results->records, results->records + results->count);
  page.resumeIndex = next.index;
  return page;
}

// The same from the matches of a session's page, decoded afterwards as a listing decodes them.
Page listedPage(const DataFolder& data, SearchSession& session, const SearchRequest& request, KeywordMatch match) {
  Page page;
  auto results = std::make_unique<SearchResults>();
  DirectoryStore(data.folder(), 0).searchPrivate(request, results->records, results->count, match);
  struct Matches {
    SessionMatch at[SearchResults::capacity];
  };
  auto matches = std::make_unique<Matches>();
  INT count = results->count;
  AreaPosition next;
  bool stopped = session.nextPage(matches->at, count, next, &page.unreadable);
  session.decode(matches->at + results->count, count - results->count, results->records + results->count);
  results->count = count;
  page.result = stopped || count > 0 ? 1 : 0;
  page.records.assign(results->records, results->records + count);
  page.resumeIndex = next.index;
  return page;
}

class SearchPass : public ::testing::Test {
 protected:
  // Orders of records kept between sessions go to a cache folder of the test's own.
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kcb-order-cache-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    cache_ = pattern;
    if (const char* before = std::getenv("XDG_CACHE_HOME")) cacheBefore_ = before;
    ::setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
  }

  void TearDown() override {
    setTickSource({});
    setPassTuning({});
    if (cacheBefore_) ::setenv("XDG_CACHE_HOME", cacheBefore_->c_str(), 1);
    else ::unsetenv("XDG_CACHE_HOME");
    std::error_code ec;
    std::filesystem::remove_all(cache_, ec);
  }

  // The orders kept in the cache folder.
  std::vector<std::filesystem::path> keptOrders() const {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(cache_ / "kestrelcallerbox" / "order", ec))
      found.push_back(e.path());
    return found;
  }

  std::filesystem::path cache_;
  std::optional<std::string> cacheBefore_;

  // count entries whose records lie in the order given by shuffling (or in index order), some
  // damaged; names from a small vocabulary so that keywords match often or rarely.
  void writeArea(int count, bool shuffled, unsigned seed, bool damaged = true) {
    std::mt19937 random(seed);
    const char16_t* names[] = {u"Nguyễn Văn An", u"Trần Thị Hạnh", u"Lê Quỳnh", u"Đặng Đức", u"Phạm Bích Ngọc"};
    const char16_t* streets[] = {u"Lê Lợi", u"Hàng Bài", u"Kim Mã", u"Trần Hưng Đạo"};
    std::vector<std::string> records(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
      std::u16string name = names[random() % 5];
      if (random() % 50 == 0) name += u" Xuyến";
      // A name that the first entries never hold.
      if (k >= 1000 && k % 97 == 0) name += u" Hiếm";
      records[static_cast<std::size_t>(k)] =
          directoryRecord(name, std::u16string(1, u'1' + k % 9) + u" " + streets[random() % 4]);
    }
    std::vector<int> storage(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) storage[static_cast<std::size_t>(k)] = k;
    if (shuffled) std::shuffle(storage.begin(), storage.end(), random);
    std::vector<DWORD> offsets(static_cast<std::size_t>(count));
    std::string recordFile;
    for (int k : storage) {
      offsets[static_cast<std::size_t>(k)] = static_cast<DWORD>(recordFile.size());
      recordFile += records[static_cast<std::size_t>(k)];
    }
    std::string index;
    for (int k = 0; k < count; ++k) {
      DWORD offset = offsets[static_cast<std::size_t>(k)];
      DWORD length = static_cast<DWORD>(records[static_cast<std::size_t>(k)].size());
      switch (damaged ? random() % 40 : 4) {
        case 0: length = 200 + random() % 50; break;                             // too long
        case 1: offset = static_cast<DWORD>(recordFile.size()) + 3; break;        // past the end
        case 2: offset = static_cast<DWORD>(recordFile.size()) - length / 2; break;  // over the end
        case 3: length = 0; break;                                                // empty
        default: break;
      }
      index += indexEntry(2000 + k, offset, length);
    }
    data.write("A04.idx", index + "tail");
    data.write("A04.vns", recordFile);
  }

  DataFolder data;
};

struct RequestCase {
  const char16_t* keyword;
  int fields;  // 1 name, 2 address, 3 both
  INT pageSize;
  INT timeBudget;
  INT resume;
  KeywordMatch match = KeywordMatch::ignoringCase;
};

// A tick that moves 3 ms per reading: a budget of one second ends a page after about 333 entries.
void stepTicks(DWORD& now) {
  now = 0xFFFFF000u;  // wraps during the pages
  setTickSource([&now] {
    DWORD t = now;
    now += 3;
    return t;
  });
}

TEST_F(SearchPass, PagesAreThoseOfThePlainOrder) {
  const int count = 5000;
  const RequestCase cases[] = {
      {u"xuyến", 1, 10, 100000, 0},  {u"XUYẾN", 3, 7, 1, 0},      {u"đức", 1, 100, 100000, 0},
      {u"lê lợi", 2, 100, 1, 0},     {u"hạnh", 3, 1, 100000, 4999}, {u"quỳnh zx", 3, 10, 1, 0},
      {u"", 1, 100, 100000, 123},    {u"ngọc", 3, 100, 0, 2400},   {u"an", 3, 55, 2, -7},
      {u"kim", 2, 10, 100000, 5000}, {u"trần", 0, 10, 100000, 0},   {u"bài", 2, 3, 100000, 6000},
      {u"xuyen", 1, 10, 100000, 0, KeywordMatch::ignoringMarks},
      {u"hiếm", 1, 10, 100000, 0},   {u"HIẾM", 3, 100, 1, 30},
      {u"dang duc", 3, 7, 1, 17, KeywordMatch::ignoringMarks},
      {u"LE LOI", 2, 100, 100000, 0, KeywordMatch::ignoringMarks},
      // The quick test's rarest letters past the 64th unit, beyond any short record.
      {u"an an an an an an an an an an an an an an an an an an an an an an xq", 3, 10, 100000, 0},
  };
  const PassTuning tunings[] = {{}, {4, 1, 50}, {3, 100, 7}, {1, 1, 64}, {4, 1, 64, 1}};
  for (bool shuffled : {false, true}) {
    writeArea(count, shuffled, shuffled ? 3 : 4);
    for (bool withPrivate : {false, true}) {
      std::string privateFile;
      if (withPrivate) {
        privateFile = privateEntry(8, 1, u"Xuyến riêng", u"Lê Lợi") + privateEntry(4, 2, u"Người khác", u"") +
                      privateEntry(210, 3, u"", u"đức kim");
      }
      data.write("UserData.dat", privateFile);
      for (const PassTuning& tuning : tunings) {
        setPassTuning(tuning);
        for (const RequestCase& c : cases) {
          SCOPED_TRACE(::testing::Message() << (shuffled ? "shuffled " : "in order ") << withPrivate << " threads "
                                            << tuning.threads << " keyword " << static_cast<int>(c.keyword[0])
                                            << " page " << c.pageSize << " budget " << c.timeBudget << " resume "
                                            << c.resume);
          SearchRequest engine{};
          engine.areaCode = 4;
          std::u16string_view(c.keyword).copy(engine.keyword, SearchRequest::keywordCapacity - 1);
          engine.byName = c.fields & 1;
          engine.byAddress = (c.fields & 2) ? 1 : 0;
          engine.pageSize = c.pageSize;
          engine.timeBudget = c.timeBudget;
          engine.resumeIndex = c.resume;
          SearchRequest reference = engine;
          // The same pages from one session, its files mapped and its pass started once.
          SearchSession session(data.folder(), engine, std::span<const INT>(&engine.areaCode, 1), {0, c.resume},
                                c.match);
          SearchSession listing(data.folder(), engine, std::span<const INT>(&engine.areaCode, 1), {0, c.resume},
                                c.match);
          bool sessionEnded = false;
          for (int call = 0; call < 60; ++call) {
            // A budget that no reading can spend runs on the real clock, through the pass's
            // published tick.
            DWORD now = 0;
            const bool stepping = c.timeBudget < 100000;
            if (stepping) stepTicks(now);
            else setTickSource({});
            Page expected = referencePage(data, reference, c.match);
            if (stepping) stepTicks(now);
            Page got = enginePage(data, engine, c.match);
            ASSERT_EQ(got.result, expected.result) << call;
            ASSERT_EQ(got.resumeIndex, expected.resumeIndex) << call;
            ASSERT_TRUE(sameRecords(got.records, expected.records)) << call;
            ASSERT_EQ(got.unreadable, expected.unreadable) << call;
            if (stepping) stepTicks(now);
            ASSERT_FALSE(sessionEnded) << call;
            Page paged = sessionPage(data, session, engine, c.match);
            ASSERT_EQ(paged.result, expected.result) << call;
            ASSERT_EQ(paged.resumeIndex, expected.resumeIndex) << call;
            ASSERT_TRUE(sameRecords(paged.records, expected.records)) << call;
            ASSERT_EQ(paged.unreadable, expected.unreadable) << call;
            if (stepping) stepTicks(now);
            Page listed = listedPage(data, listing, engine, c.match);
            ASSERT_EQ(listed.result, expected.result) << call;
            ASSERT_EQ(listed.resumeIndex, expected.resumeIndex) << call;
            ASSERT_TRUE(sameRecords(listed.records, expected.records)) << call;
            ASSERT_EQ(listed.unreadable, expected.unreadable) << call;
            sessionEnded = paged.resumeIndex == -1;
            if (engine.resumeIndex == -1) break;
          }
        }
      }
    }
  }
}

// Every page of a session over the area against the plain pass, for a rare keyword and a
// common one.
void expectPlainPages(const DataFolder& data) {
  for (const char16_t* keyword : {u"xuyến", u"đức", u"hiếm", u"không có"}) {
    SearchRequest request{};
    request.areaCode = 4;
    std::u16string_view(keyword).copy(request.keyword, SearchRequest::keywordCapacity - 1);
    request.byName = 1;
    request.byAddress = 1;
    request.pageSize = 100;
    request.timeBudget = 100000;
    SearchRequest reference = request;
    SearchSession session(data.folder(), request, std::span<const INT>(&request.areaCode, 1), {0, 0},
                          KeywordMatch::ignoringCase);
    for (int call = 0; call < 400; ++call) {
      Page expected = referencePage(data, reference, KeywordMatch::ignoringCase);
      Page paged = sessionPage(data, session, request, KeywordMatch::ignoringCase);
      ASSERT_EQ(paged.result, expected.result) << call;
      ASSERT_EQ(paged.resumeIndex, expected.resumeIndex) << call;
      ASSERT_TRUE(sameRecords(paged.records, expected.records)) << call;
      ASSERT_EQ(paged.unreadable, expected.unreadable) << call;
      if (expected.resumeIndex == -1) break;
    }
  }
}

ino_t inodeOf(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::string contentsOf(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Overwrites bytes of a file in place, its size kept.
void overwrite(const std::filesystem::path& path, std::streamoff at, const std::string& bytes) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(at);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A pass on one core over records laid in another order than the index reads them in the
// order of the record file, which is kept in the cache folder: read back while the files are those it was
// made for, made anew when they change or the kept order is damaged, and never needed for the
// pages to be right.
TEST_F(SearchPass, AKeptOrderOfTheRecordsServesOnlyTheFilesItWasMadeFor) {
  // One core, where the pass sweeps; several, where the threads leave the area to the order
  // for the keywords that are not likely to fill a page early.
  const PassTuning tunings[] = {{1, 1, 64}, {4, 1, 64, 1}};
  for (const PassTuning& tuning : tunings) {
    SCOPED_TRACE(tuning.threads);
    setPassTuning(tuning);
    std::filesystem::remove_all(cache_);
    writeArea(6000, true, 11);
    expectPlainPages(data);
    std::vector<std::filesystem::path> kept = keptOrders();
    ASSERT_EQ(kept.size(), 1u);
    const std::filesystem::path order = kept[0];
    const ino_t made = inodeOf(order);
    const std::string sound = contentsOf(order);
    expectPlainPages(data);
    EXPECT_EQ(inodeOf(order), made) << "read back, not made again";
    // Read back long after it was made, it is marked used.
    std::filesystem::last_write_time(order, std::filesystem::file_time_type::clock::now() - std::chrono::hours(72));
    expectPlainPages(data);
    EXPECT_GT(std::filesystem::last_write_time(order), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));

    // Damage: an item's record offset, the unreadable entries out of order, a short file. The
    // bytes of the item and of the header (a time in nanoseconds) are flipped, so that they
    // differ whatever they were.
    const std::uintmax_t size = std::filesystem::file_size(order);
    auto flipped = [&sound](std::size_t at, std::size_t n) {
      std::string bytes = sound.substr(at, n);
      for (char& c : bytes) c = static_cast<char>(~c);
      return bytes;
    };
    const struct Damage {
      const char* what;
      std::streamoff at;
      std::string bytes;
    } damages[] = {
        {"item", 136 + 8 * 700, flipped(136 + 8 * 700, 2)},
        {"unreadable entries", static_cast<std::streamoff>(size) - 8, std::string(8, '\xff')},
        {"header", 40, flipped(40, 1)},
    };
    for (const Damage& damage : damages) {
      SCOPED_TRACE(damage.what);
      overwrite(order, damage.at, damage.bytes);
      ASSERT_TRUE(contentsOf(order) != sound);
      expectPlainPages(data);
      ASSERT_EQ(keptOrders().size(), 1u);
      EXPECT_TRUE(contentsOf(order) == sound) << "made anew";
    }
    std::filesystem::resize_file(order, size - 4);
    expectPlainPages(data);
    EXPECT_TRUE(contentsOf(order) == sound);
    // Counts whose sum and sizes wrap around to those of the area and of the file.
    auto little = [](std::uint64_t v) {
      std::string bytes(8, '\0');
      for (int b = 0; b < 8; ++b) bytes[static_cast<std::size_t>(b)] = static_cast<char>(v >> (8 * b));
      return bytes;
    };
    std::filesystem::resize_file(order, 4 * 6000 + 116);
    overwrite(order, 104, little(~std::uint64_t{0} - 4) + little(6005));
    expectPlainPages(data);
    EXPECT_TRUE(contentsOf(order) == sound);

    // The same area laid again in another order, over the same files. Storing its order takes
    // out the orders unused for long and what an unfinished store left, and no other.
    const auto now = std::filesystem::file_time_type::clock::now();
    const struct Other {
      const char* name;
      std::chrono::hours age;
      bool stays;
    } others[] = {{"A08-00000000000000aa.order", std::chrono::hours(24 * 40), false},
                  {"A04-00000000000000bb.order.Xy12Ab", std::chrono::hours(2), false},
                  {"A031-00000000000000cc.order", std::chrono::hours(24 * 20), true},
                  {"A04-00000000000000dd.order.Zz34Cd", std::chrono::hours(0), true}};
    for (const Other& other : others) {
      { std::ofstream(order.parent_path() / other.name) << "order"; }
      std::filesystem::last_write_time(order.parent_path() / other.name, now - other.age);
    }
    writeArea(6000, true, 12);
    const ino_t old = inodeOf(order);
    expectPlainPages(data);
    EXPECT_NE(inodeOf(order), old);
    for (const Other& other : others)
      EXPECT_EQ(std::filesystem::exists(order.parent_path() / other.name), other.stays) << other.name;

    // A cache folder that cannot be written: the order lasts as long as the session.
    std::filesystem::remove_all(cache_);
    { std::ofstream(cache_) << "not a folder"; }
    writeArea(6000, true, 13);
    expectPlainPages(data);
    EXPECT_TRUE(std::filesystem::is_regular_file(cache_));
    std::filesystem::remove(cache_);
  }
}

// Blocks without a match or an unreadable entry, as a pass over an area in the order kept
// gives them for a rare keyword, are walked over whole: the pages are still the plain pass's.
TEST_F(SearchPass, QuietBlocksGiveThePagesOfThePlainPass) {
  writeArea(20000, true, 21, false);
  for (const PassTuning& tuning : {PassTuning{1, 1, 4096}, PassTuning{4, 1, 4096, 1}}) {
    SCOPED_TRACE(tuning.threads);
    setPassTuning(tuning);
    expectPlainPages(data);
    EXPECT_EQ(keptOrders().size(), 1u);
  }
}

// Only the caller's thread reads the tick, once per entry examined: the testing threads never
// decide where a page ends.
TEST_F(SearchPass, TheCallersThreadAloneReadsTheTick) {
  writeArea(20000, true, 9);
  setPassTuning({6, 1, 100});
  std::thread::id caller = std::this_thread::get_id();
  int readings = 0;
  bool elsewhere = false;
  setTickSource([&] {
    elsewhere = elsewhere || std::this_thread::get_id() != caller;
    return static_cast<DWORD>(readings++);
  });
  SearchRequest request{};
  request.areaCode = 4;
  std::u16string_view(u"không có").copy(request.keyword, 99);
  request.byName = 1;
  request.pageSize = 10;
  request.timeBudget = 10;  // 10,000 readings after the first
  request.resumeIndex = 3;
  SearchResults results{};
  EXPECT_EQ(DirectoryStore(data.folder(), 0).search(request, results.records, results.count), 1);
  EXPECT_FALSE(elsewhere);
  EXPECT_EQ(request.resumeIndex, 3 + 10000);
  EXPECT_EQ(readings, 1 + 10000);
}

// A session reads the files as they were when it began: pages after the directory was rebuilt
// (its files replaced, as the writer replaces them) still come from the first build, and a
// session past its last page stays there.
TEST_F(SearchPass, ASessionReadsOneBuildOfTheFiles) {
  std::vector<FixtureSubscriber> first;
  std::vector<FixtureSubscriber> second;
  for (INT k = 0; k < 300; ++k) {
    first.push_back({1000 + k, u"Khớp cũ", u""});
    second.push_back({5000 + k, u"Khớp mới", u""});
  }
  writeDirectory(data, 4, first);
  SearchRequest request = {};
  request.areaCode = 4;
  std::u16string_view(u"khớp").copy(request.keyword, SearchRequest::keywordCapacity - 1);
  request.byName = 1;
  request.pageSize = 100;
  request.timeBudget = 100000;
  const INT code = 4;
  SearchSession session(data.folder(), request, {&code, 1}, {0, 0}, KeywordMatch::ignoringCase);
  auto page = std::make_unique<SearchResults>();
  std::vector<INT> numbers;
  AreaPosition next{0, 0};
  for (int call = 0; call < 10 && next.area != -1; ++call) {
    if (call == 1) {
      // Written beside and moved over the old files.
      DataFolder other;
      writeDirectory(other, 4, second);
      for (const char* name : {"A04.idx", "A04.vns"}) {
        std::filesystem::rename(other.host(name), data.host(std::string(name) + ".new"));
        std::filesystem::rename(data.host(std::string(name) + ".new"), data.host(name));
      }
    }
    page->count = 0;
    session.nextPage(page->records, page->count, next);
    for (INT m = 0; m < page->count; ++m) numbers.push_back(page->records[m].localNumber);
  }
  ASSERT_EQ(numbers.size(), 300u);
  for (INT k = 0; k < 300; ++k) EXPECT_EQ(numbers[static_cast<std::size_t>(k)], 1000 + k);
  page->count = 0;
  EXPECT_FALSE(session.nextPage(page->records, page->count, next));
  EXPECT_EQ(page->count, 0);
  EXPECT_EQ(next.area, -1);
}

TEST(MarkFolding, FoldsMarksCaseAndDStroke) {
  struct Case {
    std::u16string text;
    std::u16string folded;
  } cases[] = {
      {u"Nguyễn Văn An", u"NGUYEN VAN AN"},
      {u"Đặng đức", u"DANG DUC"},
      {u"lê lợi, Q. 1", u"LE LOI, Q. 1"},
      {u"Ỵ ỹ ơ Ư", u"Y Y O U"},
      {u"e\u0301a\u0323", u"EA"},  // combining marks drop out
      {u"Ω", u"Ω"},
  };
  for (Case& c : cases) {
    int n = foldUnits(c.text.data(), static_cast<int>(c.text.size()));
    EXPECT_EQ(c.text.substr(0, static_cast<std::size_t>(n)), c.folded);
  }
}

SearchRequest keywordRequest(std::u16string_view keyword, bool byName, bool byAddress) {
  SearchRequest r{};
  keyword.copy(r.keyword, SearchRequest::keywordCapacity - 1);
  r.byName = byName;
  r.byAddress = byAddress;
  return r;
}

TEST(SearchMatcher, IgnoringMarks) {
  struct Case {
    const char16_t* keyword;
    const char16_t* name;
    const char16_t* address;
    bool byAddress;
    bool folded;
    bool plain;
  } cases[] = {
      {u"nguyen van an", u"Nguyễn Văn An", u"", false, true, false},
      {u"dang", u"Đặng Thị Ngọc", u"", false, true, false},
      {u"Lê Lợi", u"", u"12 lê lợi", true, true, true},
      {u"Lê Lới", u"", u"12 lê lợi", true, true, false},
      {u"ngoc", u"", u"Ngọc Hà", false, false, false},
      {u"ha noi", u"Hà Nam", u"", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.keyword[0]));
    SubscriberRecord r{};
    std::u16string_view(c.name).copy(r.name, 199);
    std::u16string_view(c.address).copy(r.address, 199);
    SearchMatcher folded(keywordRequest(c.keyword, true, c.byAddress), KeywordMatch::ignoringMarks);
    SearchMatcher plain(keywordRequest(c.keyword, true, c.byAddress));
    EXPECT_EQ(folded.matches(r.name, r.address), c.folded);
    EXPECT_EQ(plain.matches(r.name, r.address), c.plain);
    // The record's own bytes give the same answers.
    std::string enciphered = directoryRecord(c.name, c.address);
    BYTE bytes[224] = {};
    std::memcpy(bytes, enciphered.data(), enciphered.size());
    RecordKey::standard().decipher(bytes, static_cast<int>(enciphered.size()));
    EXPECT_EQ(folded.matchesPlain(bytes, static_cast<int>(enciphered.size())), c.folded);
    EXPECT_EQ(plain.matchesPlain(bytes, static_cast<int>(enciphered.size())), c.plain);
  }
}

// Several areas in one page: the private matches first, then each area's matches in its index
// order, the resume point moving from one area to the next.
TEST(SearchAreas, PagesRunAcrossAreas) {
  DataFolder data;
  writeDirectory(data, 4, {{1, u"Khớp a", u""}, {2, u"Khác", u""}, {3, u"Khớp b", u""}});
  writeDirectory(data, 8, {{7, u"Khác", u""}, {8, u"khớp c", u""}});
  writeDirectory(data, 23, {{9, u"Khớp d", u""}});
  data.write("UserData.dat", privateEntry(18, 5, u"KHỚP riêng", u""));
  const INT codes[] = {4, 61, 8, 23};  // 61 has no files
  SearchRequest request = keywordRequest(u"khop", true, false);
  request.pageSize = 3;
  request.timeBudget = 100;
  AreaPosition resume{0, 0};
  SearchResults results{};
  std::vector<std::vector<std::pair<INT, INT>>> pages;
  std::vector<std::pair<int, INT>> resumes;
  while (resume.area != -1 && pages.size() < 10) {
    EXPECT_EQ(DirectoryStore(data.folder(), 0)
                  .searchAreas(request, codes, resume, results.records, results.count, KeywordMatch::ignoringMarks),
              1);
    std::vector<std::pair<INT, INT>> page;
    for (int m = 0; m < results.count; ++m) page.push_back({results.records[m].areaCode, results.records[m].localNumber});
    pages.push_back(page);
    resumes.push_back({resume.area, resume.index});
  }
  using P = std::vector<std::pair<INT, INT>>;
  EXPECT_EQ(pages, (std::vector<P>{{{18, 5}, {4, 1}, {4, 3}}, {{18, 5}, {8, 8}, {23, 9}}}));
  EXPECT_EQ(resumes, (std::vector<std::pair<int, INT>>{{2, 0}, {-1, -1}}));

  // A page full at the last entry of an area goes on at the next area with entries.
  request.pageSize = 2;
  resume = {2, 0};
  data.write("UserData.dat", "");
  ASSERT_EQ(DirectoryStore(data.folder(), 0)
                .searchAreas(request, codes, resume, results.records, results.count, KeywordMatch::ignoringMarks),
            1);
  EXPECT_EQ(results.count, 2);
  EXPECT_EQ(resume.area, -1);
  resume = {1, 0};
  request.pageSize = 1;
  ASSERT_EQ(DirectoryStore(data.folder(), 0)
                .searchAreas(request, codes, resume, results.records, results.count, KeywordMatch::ignoringMarks),
            1);
  EXPECT_EQ(results.records[0].localNumber, 8);
  EXPECT_EQ(resume.area, 3);
  EXPECT_EQ(resume.index, 0);
}

}  // namespace

namespace {

// The quick test keeps a keyword found anywhere in a record, however long, in either mode.
TEST(SearchMatcher, QuickTestKeepsLongKeywordsAnywhere) {
  std::mt19937 random(3);
  for (int length = 1; length <= 120; length += 7) {
    std::u16string keyword;
    for (int k = 0; k < length; ++k) keyword += static_cast<char16_t>(u"anhđ ơ"[random() % 6]);
    for (int at : {0, 1, 15, 16, 63, 64, 65, 100}) {
      if (at + length > 198) continue;
      std::u16string name = std::u16string(static_cast<std::size_t>(at), u'x') + keyword;
      std::string enciphered = directoryRecord(name, u"");
      BYTE bytes[224] = {};
      std::memcpy(bytes, enciphered.data(), enciphered.size());
      RecordKey::standard().decipher(bytes, static_cast<int>(enciphered.size()));
      int blocked = (static_cast<int>(enciphered.size()) + 15) / 16 * 16;
      for (KeywordMatch match : {KeywordMatch::ignoringCase, KeywordMatch::ignoringMarks}) {
        SearchMatcher matcher(keywordRequest(keyword, true, false), match);
        EXPECT_TRUE(matcher.mayMatch(bytes, blocked)) << length << " at " << at;
        EXPECT_TRUE(matcher.matchesPlain(bytes, static_cast<int>(enciphered.size()))) << length << " at " << at;
      }
    }
  }
}

}  // namespace

// The sum kept in the header of an order file: files made by earlier builds hold what this
// formula gives, whichever way the processor lets sumOf add it up.
TEST(RecordSweep, TheSumOfItemsIsTheOneKeptInOrderFiles) {
  std::mt19937_64 random(7);
  std::vector<SweepItem> items(1000);
  for (SweepItem& item : items) {
    std::uint64_t word = random();
    item = {static_cast<DWORD>(word), static_cast<DWORD>(word >> 32)};
  }
  auto kept = [&](std::size_t from, std::size_t n) {
    std::uint64_t sum = 0;
    for (std::size_t k = from; k < from + n; ++k) {
      std::uint64_t z = (std::uint64_t{items[k].offset} | std::uint64_t{items[k].lengthAndEntry} << 32) * 0x9E3779B97F4A7C15ull;
      sum += z ^ (z >> 32);
    }
    return sum;
  };
  for (std::size_t from : {0, 1, 3})
    for (std::size_t n : {0, 1, 3, 4, 5, 8, 13, 997})
      EXPECT_EQ(RecordSweep::sumOf(items.data() + from, static_cast<INT>(n)), kept(from, n)) << from << " " << n;
}
