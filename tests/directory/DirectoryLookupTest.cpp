/*
 * Checks how a subscriber is found from area code and local number, from the search in the index
 * up to the whole lookup. The FindEntry tests write an index alone and look at positions; the
 * Lookup fixture writes a full directory for area 4, which single tests then overwrite, damage or
 * delete before asking again. The DataFiles tests cover the path lengths that decide whether a
 * folder has files at all. The tests share the fixture files of DataFolder, and what they write
 * must be in place before the lookup that reads it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "device/files.h"
#include "directory/DataFiles.h"
#include "directory/DirectoryStore.h"
#include "directory/IndexFile.h"
#include "directory/SubscriberRecord.h"

namespace {

// Linux only. The iterator's own descriptor is counted too, but equally in each call, so only the
// difference between two calls means something.
int openDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Offset and length stay 0 because findEntry is judged by the numbers alone.
std::string indexOf(const std::vector<INT>& numbers) {
  std::string index;
  for (INT n : numbers) index += indexEntry(n, 0, 0);
  return index;
}

// Rewrites the index on each call and returns the position found, or -1. The tail is put after the
// whole entries, to imitate a file cut off in the middle of one.
INT findIn(const DataFolder& data, const std::vector<INT>& numbers, INT number, const std::string& tail = {}) {
  data.write("A04.idx", indexOf(numbers) + tail);
  WCHAR path[pathCapacity];
  EXPECT_EQ(formatIndexPath(data.folder(), 4, path), 1);
  device::FileStream file = device::openFile(path, u"rb");
  EXPECT_TRUE(file);
  return DirectoryStore(data.folder(), 0).findEntry(number, file.get());
}

TEST(FindEntry, FindsEveryNumberAndNothingElse) {
  DataFolder data;
  for (int size = 0; size <= 17; ++size) {
    std::vector<INT> numbers;
    // Size 3 gives -50, -40, -30, so negative numbers are searched as well and must compare as
    // signed.
    for (int k = 0; k < size; ++k) numbers.push_back(10 * k - 50);
    for (int k = 0; k < size; ++k) EXPECT_EQ(findIn(data, numbers, numbers[k]), k) << size;
    // These lie below the first number, between the first two, one step past the last, and at both
    // ends of the INT range, where a difference of two numbers could overflow. For size 3 the
    // third one is -20.
    for (INT absent : {-51, -45, 10 * size - 50, INT32_MIN, INT32_MAX}) EXPECT_EQ(findIn(data, numbers, absent), -1);
  }
}

// The expected positions fit a search that tries the first entry, then the last, then the
// midpoint. Three sevens give 0, {1, 7, 7} gives the last, 2, and the eight numbers give (0 + 7) /
// 2 = 3. A different probe order would pick another subscriber wherever a number occurs twice.
TEST(FindEntry, ProbeOrderDecidesBetweenEqualNumbers) {
  DataFolder data;
  EXPECT_EQ(findIn(data, {7, 7, 7}, 7), 0);
  EXPECT_EQ(findIn(data, {1, 7, 7}, 7), 2);
  EXPECT_EQ(findIn(data, {1, 7, 7, 7, 9}, 7), 2);
  EXPECT_EQ(findIn(data, {1, 2, 7, 7, 7, 7, 9, 10}, 7), 3);
}

TEST(FindEntry, IgnoresAPartialLastEntry) {
  DataFolder data;
  EXPECT_EQ(findIn(data, {1, 2}, 2), 1);
  // Eleven of twelve bytes hold the whole number 3, yet the entry must not be found because it is
  // incomplete.
  EXPECT_EQ(findIn(data, {1, 2}, 3, indexEntry(3, 0, 0).substr(0, 11)), -1);

  // Two entries and four more bytes make 28 bytes, and 28 / 12 leaves 2 whole entries.
  data.write("A04.idx", indexEntry(-5, 7, 9) + indexEntry(6, 0xFFFFFFFF, 199) + "tail");
  device::FileStream file = device::openFile(u"\\DB\\A04.idx", u"rb");
  ASSERT_TRUE(file);
  EXPECT_EQ(IndexFile::entryCount(file.get()), 2);
  IndexEntry entry{};
  ASSERT_EQ(IndexFile::readEntry(file.get(), 1, entry), 1);
  EXPECT_EQ(entry.localNumber, 6);
  EXPECT_EQ(entry.offset, 0xFFFFFFFFu);
  EXPECT_EQ(entry.length, 199u);
  // Going back from entry 1 to entry 0 shows that a read depends on the position asked for, not on
  // where the last read ended.
  ASSERT_EQ(IndexFile::readEntry(file.get(), 0, entry), 1);
  EXPECT_EQ(entry.localNumber, -5);
  EXPECT_EQ(IndexFile::readEntry(file.get(), 2, entry), 0);
  EXPECT_EQ(IndexFile::readEntry(file.get(), -1, entry), 0);
}

class Lookup : public ::testing::Test {
 protected:
  void SetUp() override {
    writeDirectory(data, 4,
                   {{38251234, u"Nguyễn Văn An", u"12 Hàng Bài"},
                    {38251240, u"Trần Thị Bích", u"5 Lê Lợi"},
                    {38251300, u"Lê Văn Cường", u"Đường Láng"}});
  }

  // The record is cleared and the store made anew for each call, so a test may rewrite files
  // between two lookups.
  int lookup(INT areaCode, INT localNumber) {
    record = {};
    return DirectoryStore(data.folder(), 0).lookup(areaCode, localNumber, record);
  }

  DataFolder data;
  SubscriberRecord record{};
};

TEST_F(Lookup, FindsFirstMiddleAndLastEntries) {
  struct Case {
    INT number;
    std::u16string name;
    std::u16string address;
  } cases[] = {{38251234, u"Nguyễn Văn An", u"12 Hàng Bài"},
               {38251240, u"Trần Thị Bích", u"5 Lê Lợi"},
               {38251300, u"Lê Văn Cường", u"Đường Láng"}};
  for (const Case& c : cases) {
    ASSERT_EQ(lookup(4, c.number), 1);
    EXPECT_EQ(textOf(record.name), c.name);
    EXPECT_EQ(textOf(record.address), c.address);
    EXPECT_EQ(record.localNumber, c.number);
    EXPECT_EQ(record.areaCode, 4);
  }
  // One below the first number, one in a gap and one above the last. Area 8 below has no files,
  // which also counts as not found.
  for (INT absent : {38251233, 38251235, 38251301}) EXPECT_EQ(lookup(4, absent), 0);
  EXPECT_EQ(lookup(8, 38251234), 0);
}

TEST_F(Lookup, PrivateEntryAnswersFirst) {
  // The matching entry stands second, so the search has to go on past an entry of another area.
  data.write("UserData.dat",
             privateEntry(8, 38251240, u"Khác tỉnh", u"") + privateEntry(4, 38251234, u"Bạn thân", u"Nhà riêng"));
  ASSERT_EQ(lookup(4, 38251234), 1);
  EXPECT_EQ(textOf(record.name), u"Bạn thân");
  EXPECT_EQ(textOf(record.address), u"Nhà riêng");
  // Another area code's private entry with the same local number does not answer.
  ASSERT_EQ(lookup(4, 38251240), 1);
  EXPECT_EQ(textOf(record.name), u"Trần Thị Bích");
}

TEST_F(Lookup, MissingFilesLeaveNothingOpen) {
  // Counted before the first failure. With only the record file gone, the index can already be
  // open when the lookup gives up, and it must be closed again.
  int before = openDescriptors();
  std::filesystem::remove(data.host("A04.vns"));
  EXPECT_EQ(lookup(4, 38251234), 0);
  EXPECT_EQ(openDescriptors(), before);
  std::filesystem::remove(data.host("A04.idx"));
  EXPECT_EQ(lookup(4, 38251234), 0);
  // Both files now exist with zero bytes, a different case from the missing files above.
  writeDirectory(data, 4, {});
  EXPECT_EQ(lookup(4, 38251234), 0);
  writeDirectory(data, 4, {{5, u"Một", u"Mình"}});
  EXPECT_EQ(lookup(4, 5), 1);
  EXPECT_EQ(lookup(4, 6), 0);
  EXPECT_EQ(openDescriptors(), before);
}

TEST_F(Lookup, UsesTheKeyOfTheDataFolder) {
  // The line end in the file is not part of the key: the record below is enciphered without it and
  // must still read correctly.
  data.write("recordkey", "zk7\n");
  std::string stored = directoryRecord(u"Khoá riêng", u"Nơi khác", "zk7");
  data.write("A04.vns", stored);
  data.write("A04.idx", indexEntry(77, 0, static_cast<DWORD>(stored.size())));
  ASSERT_EQ(lookup(4, 77), 1);
  EXPECT_EQ(textOf(record.name), u"Khoá riêng");
  EXPECT_EQ(textOf(record.address), u"Nơi khác");
}

TEST_F(Lookup, DamagedEntriesAreNoSubscriber) {
  std::string record0 = directoryRecord(u"Tên", u"Địa chỉ");
  DWORD size = static_cast<DWORD>(record0.size());
  // The record takes 11 bytes, so the file has 311. Lengths 200 and 255 would fit in it and are
  // refused for their size alone, while 261 + 60 = 321 starts inside the file and ends 10 bytes
  // past it.
  data.write("A04.vns", record0 + std::string(300, 'x'));
  struct Case {
    DWORD offset;
    DWORD length;
    int found;
  } cases[] = {
      {0, size, 1},
      {0, 0, 1},          // an empty record: empty name and address
      {0, 200, 0},        // longer than a record may be
      {0, 255, 0},
      {0xFFFFFFF0, size, 0},  // past the end of the record file
      {size + 250, 60, 0},    // runs past the end
  };
  for (const Case& c : cases) {
    data.write("A04.idx", indexEntry(1, 0, size) + indexEntry(2, c.offset, c.length));
    // Entry 1 is sound in each round, so a 0 for number 2 comes from its own offset or length and
    // not from the files.
    ASSERT_EQ(lookup(4, 1), 1);
    EXPECT_EQ(lookup(4, 2), c.found) << c.offset << " " << c.length;
    if (c.found == 0) {
      // The previous subscriber's texts do not survive into a failed lookup.
      EXPECT_EQ(textOf(record.name), u"");
      EXPECT_EQ(textOf(record.address), u"");
    }
  }
  ASSERT_EQ(lookup(4, 2), 0);
}

TEST(DataFiles, PathsFitFiftyUnits) {
  WCHAR path[pathCapacity];
  EXPECT_EQ(formatIndexPath(u"\\DB", 4, path), 1);
  EXPECT_EQ(textOf(path), u"\\DB\\A04.idx");
  EXPECT_EQ(formatRecordPath(u"\\DB", 210, path), 1);
  EXPECT_EQ(textOf(path), u"\\DB\\A0210.vns");
  EXPECT_EQ(formatPrivatePath(u"\\DB", path), 1);
  EXPECT_EQ(textOf(path), u"\\DB\\UserData.dat");
  std::u16string fits = u"\\" + std::u16string(40, u'f');  // 41 + "\A04.idx" = 49 units
  EXPECT_EQ(formatIndexPath(fits.c_str(), 4, path), 1);
  EXPECT_EQ(textOf(path).size(), 49u);
  // The closing zero takes the fiftieth unit, so one more letter is too many. A path that does not
  // fit is left empty, not cut short, since a cut path could name another file.
  std::u16string tooLong = fits + u"g";
  EXPECT_EQ(formatIndexPath(tooLong.c_str(), 4, path), 0);
  EXPECT_EQ(textOf(path), u"");
  EXPECT_EQ(indexFilePath(tooLong, 4), u"");
  EXPECT_EQ(recordFilePath(u"\\DB", 4), u"\\DB\\A04.vns");
  EXPECT_EQ(privateFilePath(std::u16string(60, u'x')), u"");
}

TEST(DataFiles, AFolderTooLongHasNoFiles) {
  DataFolder data;
  std::u16string fits = u"\\" + std::u16string(40, u'f');
  std::u16string tooLong = fits + u"g";
  // The files are created for both folders, so the longer one fails by its path length alone. In
  // the shorter one \UserData.dat would need 41 + 13 = 54 units, and the lookup must still answer
  // from the directory.
  for (const std::u16string& folder : {fits, tooLong}) {
    std::string name(folder.begin() + 1, folder.end());
    // host("") ends in a separator, so the first parent_path gives the DB folder and the second
    // the device root.
    std::filesystem::path host = data.host("").parent_path().parent_path() / name;
    std::filesystem::create_directories(host);
    std::string record = directoryRecord(u"A", u"B");
    std::ofstream(host / "A04.idx", std::ios::binary) << indexEntry(9, 0, static_cast<DWORD>(record.size()));
    std::ofstream(host / "A04.vns", std::ios::binary) << record;
    SubscriberRecord out{};
    EXPECT_EQ(DirectoryStore(folder.c_str(), 0).lookup(4, 9, out), folder == fits ? 1 : 0);
  }
}

}  // namespace
