/*
 * Checks that a directory written for one area can be looked up by the engine, and that a refused
 * or failed write leaves the previous pair of files as it was. Most tests go through writeAll,
 * which adds the entries to one writer, commits and passes on its error. Results are read back
 * through DirectoryStore and also from the raw index, whose 12-byte entries hold number, record
 * offset and record length. The last test makes one file step after another fail until a commit
 * gets through.
 */
#include "directory/DirectoryWriter.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "TestFolder.h"
#include "directory/DirectoryStore.h"
#include "directory/SubscriberRecord.h"
#include "platform/FileFaults.h"

namespace {

struct Entry {
  INT number;
  std::u16string name;
  std::u16string address;
};

// The results of add are ignored on purpose: a refused entry stays recorded in the writer, so
// commit returns 0 and error() still tells which entry it was. The error is copied out before the
// writer is destroyed, and by the time the caller looks at the folder the writer is gone.
int writeAll(INT areaCode, const std::vector<Entry>& entries, DirectoryWriterError* error = nullptr) {
  DirectoryWriter writer(TestFolder::engine, areaCode);
  for (const Entry& e : entries) writer.add(e.number, e.name, e.address);
  int ok = writer.commit();
  if (error) *error = writer.error();
  return ok;
}

// Each byte goes through unsigned char, as a plain char of 0x80 or more could be negative and
// would spill ones into the higher bytes. The top byte is shifted as DWORD to stay clear of the
// sign bit of int. FB FF FF FF gives -5.
INT le32(const std::string& s, std::size_t at) {
  return static_cast<INT>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8 |
                          static_cast<unsigned char>(s[at + 2]) << 16 |
                          static_cast<DWORD>(static_cast<unsigned char>(s[at + 3])) << 24);
}

// Deliberately out of order. Sorted, the numbers are -5, 30000001, 31111111, 38251234, 39000000;
// an unsigned comparison would wrongly put -5 last. An empty name and an empty address are both
// included.
const std::vector<Entry> kPair = {
    {38251234, u"Nguyễn Văn An", u"25 Hàng Bài, Q. Hoàn Kiếm"},
    {-5, u"Âm", u""},
    {39000000, u"", u"Chỉ địa chỉ"},
    {30000001, u"Đặng Thị Ngọc", u"Phố Huế"},
    // 99 + 1 + 99 bytes: the longest record.
    {31111111, std::u16string(99, u'ệ'), std::u16string(99, u'a')},
};

TEST(DirectoryWriter, WritesASortedIndexThatTheEngineLooksUp) {
  TestFolder folder;
  ASSERT_EQ(writeAll(4, kPair), 1);

  std::string index = folder.read("A04.idx");
  ASSERT_EQ(index.size(), kPair.size() * 12);
  // Strictly ascending, so equal numbers side by side would fail as well.
  for (std::size_t i = 1; i < kPair.size(); ++i) EXPECT_LT(le32(index, (i - 1) * 12), le32(index, i * 12));
  EXPECT_EQ(folder.listing().find(".new"), std::string::npos);

  DirectoryStore store(TestFolder::engine, 0);
  for (const Entry& e : kPair) {
    SubscriberRecord r;
    ASSERT_EQ(store.lookup(4, e.number, r), 1) << e.number;
    EXPECT_EQ(std::u16string(r.name), e.name);
    EXPECT_EQ(std::u16string(r.address), e.address);
    EXPECT_EQ(r.areaCode, 4);
  }
  SubscriberRecord r;
  // One above a stored number: a lookup must return 0 instead of settling for the nearest entry.
  EXPECT_EQ(store.lookup(4, 38251235, r), 0);
}

// Entries added out of order: the record file follows the index, front to back.
TEST(DirectoryWriter, StoresRecordsInTheOrderOfTheIndex) {
  TestFolder folder;
  ASSERT_EQ(writeAll(4, kPair), 1);
  std::string index = folder.read("A04.idx");
  ASSERT_EQ(index.size(), kPair.size() * 12);
  // The running sum of the record lengths. Each offset must equal the sum so far, and the file
  // size the final sum, so there are no gaps, overlaps or leftover bytes.
  std::size_t at = 0;
  for (std::size_t i = 0; i < kPair.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(le32(index, i * 12 + 4)), at) << i;
    at += static_cast<std::size_t>(le32(index, i * 12 + 8));
  }
  EXPECT_EQ(folder.read("A04.vns").size(), at);
  // There are no .bak files, because this first write replaced nothing.
  EXPECT_EQ(folder.listing(), ".lock A04.idx A04.vns ");
}

// A folder too long for the data file names writes nothing and removes nothing.
TEST(DirectoryWriter, AFolderTooLongTouchesNoOtherFile) {
  TestFolder folder;
  // These are the names that result when the suffixes of the working files are put on an empty
  // path.
  folder.write(".new", "kept");
  folder.write(".ordered", "kept");
  {
    // The inner block destroys the writer before the files are read, so whatever its destructor
    // removes is covered by the check too.
    DirectoryWriter writer(u"\\" + std::u16string(60, u'd'), 4);
    EXPECT_EQ(writer.add(1, u"A", u"x"), 0);
    EXPECT_EQ(writer.error().kind, DirectoryWriterError::Kind::pathTooLong);
    EXPECT_EQ(writer.commit(), 0);
  }
  EXPECT_EQ(folder.read(".new"), "kept");
  EXPECT_EQ(folder.read(".ordered"), "kept");
}

// The line in a message is the position of the add, counted from 1. In the second case 100 + 1 +
// 99 bytes make 200, one more than fits.
TEST(DirectoryWriter, RefusesBadEntriesNamingTheLineAndWritesNothing) {
  struct Case {
    std::vector<Entry> entries;
    DirectoryWriterError::Kind kind;
    std::string message;
  } cases[] = {
      {{{5, u"A", u"x"}, {7, u"B", u"y"}, {5, u"C", u"z"}},
       DirectoryWriterError::Kind::duplicateNumber,
       "line 3: number 5 is already on line 1"},
      {{{1, u"A", u"x"}, {2, std::u16string(100, u'a'), std::u16string(99, u'b')}},
       DirectoryWriterError::Kind::recordTooLong,
       "line 2: name and address take 200 bytes, more than 199"},
      {{{1, u"A", u"x"}, {2, u"B", u"y"}, {3, u"Zoë", u""}},
       DirectoryWriterError::Kind::unencodable,
       "line 3: character 'ë' (U+00EB) has no TCVN3 byte"},
  };
  for (const Case& c : cases) {
    TestFolder folder;
    // An old pair is written first, so that the test can tell an untouched directory from one that
    // was replaced or removed.
    ASSERT_EQ(writeAll(8, {{1, u"Cũ", u"Địa chỉ cũ"}}), 1);
    std::string oldIndex = folder.read("A08.idx"), oldRecords = folder.read("A08.vns");
    std::string before = folder.listing();

    DirectoryWriterError error;
    EXPECT_EQ(writeAll(8, c.entries, &error), 0);
    EXPECT_EQ(error.kind, c.kind);
    EXPECT_EQ(error.message(), c.message);
    EXPECT_EQ(folder.read("A08.idx"), oldIndex);
    EXPECT_EQ(folder.read("A08.vns"), oldRecords);
    EXPECT_EQ(folder.listing(), before);
  }
}

TEST(DirectoryWriter, AFailingFileStepLeavesTheOldPairWhole) {
  TestFolder folder;
  ASSERT_EQ(writeAll(23, {{1, u"Cũ", u"Địa chỉ cũ"}, {2, u"Cũ hai", u""}}), 1);
  std::string oldIndex = folder.read("A023.idx"), oldRecords = folder.read("A023.vns");
  std::string before = folder.listing();

  bool succeeded = false;
  // Step n fails in round n. The loop ends at the first n beyond the last file step, where the
  // write succeeds, and the limit of 50 only keeps it finite. Every failed round leaves the old
  // pair, so the next one needs no new setup.
  for (int n = 1; n < 50 && !succeeded; ++n) {
    platform::FileFaults::failAt(n);
    DirectoryWriterError error;
    int ok = writeAll(23, kPair, &error);
    // Disarmed before anything else runs, since in the successful round the fault was never
    // reached and would hit a later file operation.
    platform::FileFaults::disarm();
    // A failed step names its file and the system's reason.
    if (!ok) {
      EXPECT_TRUE(error.message().ends_with(": Input/output error")) << error.message();
    }
    if (ok) {
      succeeded = true;
      EXPECT_EQ(folder.read("A023.idx").size(), kPair.size() * 12);
      break;
    }
    EXPECT_EQ(folder.read("A023.idx"), oldIndex) << "step " << n;
    EXPECT_EQ(folder.read("A023.vns"), oldRecords) << "step " << n;
    EXPECT_EQ(folder.listing(), before) << "step " << n;
  }
  // Without this the loop could run out at 50 with some steps never tried.
  EXPECT_TRUE(succeeded);
}

}  // namespace
