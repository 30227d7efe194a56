/*
 * Exercises the user's own entries in UserData.dat through appending, lookup, deletion and
 * merging, and compares the file byte for byte with entries built by hand. An entry takes 412
 * bytes: 12 bytes of numbers and length word, then 200 text units holding name, TAB and address.
 * Every entry must start at a multiple of 412, which is why remnants at the end of the file get so
 * much attention. Changes are also run with a file fault at one step after another, and a failed
 * change must leave the old content in place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "directory/DirectoryStore.h"
#include "directory/PrivateMerge.h"
#include "directory/PrivateStore.h"
#include "directory/SubscriberRecord.h"
#include "directory/UserMessage.h"
#include "platform/FileFaults.h"
#include "platform/Utf.h"

namespace {

using platform::FileFaults;

// Cuts each text to 199 units; the zeroed record supplies the terminator.
SubscriberRecord makeRecord(INT areaCode, INT localNumber, std::u16string_view name, std::u16string_view address) {
  SubscriberRecord r{};
  r.areaCode = areaCode;
  r.localNumber = localNumber;
  std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 199), r.name);
  std::copy_n(address.begin(), std::min<std::size_t>(address.size(), 199), r.address);
  return r;
}

// Googletest builds a new fixture for each test, so the data folder, the last record found and the
// collected messages are not shared between tests.
class PrivateStore : public ::testing::Test {
 protected:
  void SetUp() override {
    setUserMessageHandler([this](const char16_t* text, const char16_t* caption) {
      // Caption and text are joined, so one comparison checks both.
      messages.push_back(std::u16string(caption) + u": " + text);
    });
  }
  void TearDown() override {
    // The handler holds a pointer to this fixture and must be gone before the fixture is.
    setUserMessageHandler({});
    // A fault left armed by a test that ended early would strike in the next one.
    FileFaults::disarm();
  }

  int append(INT areaCode, INT localNumber, std::u16string_view name, std::u16string_view address) {
    return appendPrivate(data.folder(), makeRecord(areaCode, localNumber, name, address));
  }
  int find(INT areaCode, INT localNumber) {
    // Cleared first, so that the result of an earlier lookup cannot pass for this one.
    found = {};
    return DirectoryStore(data.folder(), 0).findPrivate(areaCode, localNumber, found);
  }
  std::string file() const { return data.read("UserData.dat"); }
  // Runs a rewrite of the store failing at its 1st, 2nd, ... step until it succeeds: each
  // failed run leaves the store as before and no work file, the first success gives after.
  void sweepRewrite(const std::string& before, const std::function<int()>& rewrite, const std::string& after) {
    // The loop has no end condition of its own: once step is beyond the last file operation of the
    // rewrite, no fault strikes, the rewrite answers 1 and the sweep returns.
    for (int step = 1;; ++step) {
      // The content is put back before the fault is armed, and the fault is disarmed before the
      // checks, so that only the rewrite runs under it.
      data.write("UserData.dat", before);
      FileFaults::failAt(step);
      int result = rewrite();
      FileFaults::disarm();
      EXPECT_FALSE(data.exists("UserData.dat.new")) << step;
      if (result == 1) {
        EXPECT_EQ(file(), after);
        return;
      }
      EXPECT_EQ(file(), before) << step;
      // Stops a rewrite that fails for some other reason from looping forever.
      ASSERT_LT(step, 1000);
    }
  }

  DataFolder data;
  SubscriberRecord found{};
  std::vector<std::u16string> messages;
};

// In the form in which the fixture's handler joins caption and text.
const std::u16string cannotCreate = u"KestrelCallerBox: Không thể tạo dữ liệu, kiểm tra lại bộ nhớ";

TEST_F(PrivateStore, AppendWritesOneWholeEntry) {
  EXPECT_NE(append(4, 38251234, u"Bạn", u"Phố Huế"), 0);
  EXPECT_EQ(file(), privateEntry(4, 38251234, u"Bạn", u"Phố Huế"));
  // An empty address still leaves the TAB after the name, with a length word of 0. The second
  // entry starts at byte 412, and the two make 824 bytes.
  EXPECT_NE(append(8, 1, u"Không địa chỉ", u""), 0);
  EXPECT_EQ(file().size(), 824u);
  EXPECT_EQ(file().substr(412), privateEntry(8, 1, u"Không địa chỉ\t", 0));
  ASSERT_EQ(find(8, 1), 1);
  EXPECT_EQ(textOf(found.name), u"Không địa chỉ");
  EXPECT_EQ(textOf(found.address), u"");
  EXPECT_EQ(privateEntryCount(data.folder()), 2);
  EXPECT_TRUE(messages.empty());
}

// Name and address share 198 units, since the TAB and the terminator take the other two of the
// 200. The name is served first: with 150 units of name, an address of 100 is cut to 198 - 150 =
// 48, and a name of 199 is cut to 198 and leaves no room for an address. The length word holds the
// address length after the cut.
TEST_F(PrivateStore, TextLimits) {
  struct Case {
    std::size_t nameLength;
    std::size_t addressLength;
    std::size_t storedName;
    std::size_t storedAddress;
  } cases[] = {{150, 48, 150, 48}, {150, 100, 150, 48}, {199, 10, 198, 0}, {0, 199, 0, 198}};
  for (const Case& c : cases) {
    // Each case uses the number 4, 5 again and appending adds at the end, so without the removal
    // the lookup would meet the entry of the first case.
    std::filesystem::remove(data.host("UserData.dat"));
    ASSERT_NE(append(4, 5, std::u16string(c.nameLength, u'n'), std::u16string(c.addressLength, u'a')), 0);
    std::u16string stored = std::u16string(c.storedName, u'n') + u'\t' + std::u16string(c.storedAddress, u'a');
    EXPECT_EQ(file(), privateEntry(4, 5, stored, static_cast<DWORD>(c.storedAddress)));
    ASSERT_EQ(find(4, 5), 1);
    EXPECT_EQ(textOf(found.name).size(), c.storedName);
    EXPECT_EQ(textOf(found.address).size(), c.storedAddress);
  }
  // A TAB in the name would move part of it into the address.
  std::filesystem::remove(data.host("UserData.dat"));
  // The TAB is stored as a space, which keeps the first TAB of the entry the one between name and
  // address.
  ASSERT_NE(append(4, 6, u"a\tb", u"c"), 0);
  ASSERT_EQ(find(4, 6), 1);
  EXPECT_EQ(textOf(found.name), u"a b");
  EXPECT_EQ(textOf(found.address), u"c");
}

TEST_F(PrivateStore, BothNumbersIdentifyAnEntry) {
  data.write("UserData.dat", privateEntry(4, 100, u"Bốn", u"") + privateEntry(8, 100, u"Tám", u"Sài Gòn") +
                                 privateEntry(8, 100, u"Tám lần hai", u""));
  // Mind the order of arguments: privateExists takes the local number before the area code, while
  // the lookup and deletePrivate take the area code first.
  EXPECT_EQ(privateExists(data.folder(), 100, 8), 1);
  EXPECT_EQ(privateExists(data.folder(), 100, 18), 0);
  EXPECT_EQ(privateExists(data.folder(), 101, 4), 0);
  // Two entries carry this number; the earlier one in the file answers.
  ASSERT_EQ(find(8, 100), 1);
  EXPECT_EQ(textOf(found.name), u"Tám");
  EXPECT_EQ(textOf(found.address), u"Sài Gòn");
  EXPECT_EQ(found.areaCode, 8);
  EXPECT_EQ(found.localNumber, 100);
  // A mark to show that a failed lookup leaves the caller's record alone. The store is asked
  // directly because the fixture's find would clear the record.
  found.name[0] = u'z';
  EXPECT_EQ(DirectoryStore(data.folder(), 0).findPrivate(4, 101, found), 0);
  EXPECT_EQ(found.name[0], u'z');
}

// Reading, counting and deleting treat a missing file as holding no entries, and none of them
// creates it.
TEST_F(PrivateStore, MissingFileIsAnEmptyStore) {
  EXPECT_EQ(privateExists(data.folder(), 1, 4), 0);
  EXPECT_EQ(find(4, 1), 0);
  EXPECT_EQ(deletePrivate(data.folder(), 4, 1), 0);
  EXPECT_EQ(privateEntryCount(data.folder()), 0);
  EXPECT_FALSE(data.exists("UserData.dat"));
}

TEST_F(PrivateStore, TextReadUpToItsTerminators) {
  // Units after the terminator mean nothing; a text without TAB is all name.
  std::u16string junk = u"Tên\tĐịa chỉ";
  // The zero is added as a single unit, because a string built from a literal pointer would stop
  // at it and lose what follows.
  junk += u'\0';
  junk += u"rác";
  // Fills all 200 units and leaves no terminator. The name then reads as 199 units, the most its
  // field gives back.
  std::u16string noTab(200, u'x');
  data.write("UserData.dat", privateEntry(4, 1, junk, 77) + privateEntry(4, 2, noTab));
  ASSERT_EQ(find(4, 1), 1);
  EXPECT_EQ(textOf(found.name), u"Tên");
  EXPECT_EQ(textOf(found.address), u"Địa chỉ");
  // The address has seven units and its terminator is unit 7, so the first unit of the junk would
  // land here if reading went on.
  EXPECT_EQ(found.address[8], 0);
  ASSERT_EQ(find(4, 2), 1);
  EXPECT_EQ(textOf(found.name), std::u16string(199, u'x'));
  EXPECT_EQ(textOf(found.address), u"");
}

// The text starts at byte 12, so a remnant counts as an entry from 14 bytes on, when it holds one
// whole unit. Half units are ignored: 17 bytes hold two units and a spare byte, which read as
// "Ha".
TEST_F(PrivateStore, PartialLastEntry) {
  std::string whole = privateEntry(4, 1, u"Một", u"");
  std::string last = privateEntry(4, 2, u"Hai", u"");
  struct Case {
    std::size_t remnant;
    int found;
    std::u16string name;
  } cases[] = {{12, 0, u""}, {13, 0, u""}, {14, 1, u"H"}, {15, 1, u"H"}, {17, 1, u"Ha"}, {411, 1, u"Hai"}};
  for (const Case& c : cases) {
    data.write("UserData.dat", whole + last.substr(0, c.remnant));
    EXPECT_EQ(privateExists(data.folder(), 2, 4), c.found) << c.remnant;
    EXPECT_EQ(find(4, 2), c.found);
    if (c.found) {
      EXPECT_EQ(textOf(found.name), c.name);
    }
    // The count takes in whole entries only, so it stays 1 even where a lookup finds the remnant.
    EXPECT_EQ(privateEntryCount(data.folder()), 1);
  }
  // Entries of nothing but zeros are counted as well: 4120 / 412 = 10.
  data.write("UserData.dat", std::string(4120, '\0'));
  EXPECT_EQ(privateEntryCount(data.folder()), 10);
}

// A remnant that readers accept must survive an append. The 20 bytes hold four text units, so they
// are filled up to 412 and the new entry becomes the third. The 13 bytes hold no whole unit, so
// the new entry takes their place right after the first.
TEST_F(PrivateStore, AppendAfterAPartialEntryKeepsEntriesInPlace) {
  std::string whole = privateEntry(4, 1, u"Một", u"");
  std::string partial = privateEntry(4, 2, u"Hai", u"").substr(0, 20);
  data.write("UserData.dat", whole + partial);
  ASSERT_NE(append(4, 3, u"Ba", u""), 0);
  EXPECT_EQ(file().size(), 3 * 412u);
  EXPECT_EQ(find(4, 2), 1);
  EXPECT_EQ(textOf(found.name), u"Hai");
  EXPECT_EQ(find(4, 3), 1);

  data.write("UserData.dat", whole + partial.substr(0, 13));
  ASSERT_NE(append(4, 3, u"Ba", u""), 0);
  EXPECT_EQ(file(), whole + privateEntry(4, 3, u"Ba", u""));
}

TEST_F(PrivateStore, AppendThatCannotOpenTellsTheUser) {
  EXPECT_EQ(appendPrivate(u"\\NoSuchFolder", makeRecord(4, 1, u"A", u"")), 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], cannotCreate);

  // With no handler set the message goes to standard error as UTF-8 with a line end. The capture
  // has to start before the call that writes it.
  setUserMessageHandler({});
  testing::internal::CaptureStderr();
  EXPECT_EQ(appendPrivate(u"\\NoSuchFolder", makeRecord(4, 1, u"A", u"")), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), platform::toUtf8(cannotCreate) + "\n");
}

// The file starts with a remnant of 30 bytes, so the append has to complete that entry as well as
// add its own. A failure on the way must bring back the exact 442 bytes, remnant included, and
// tell the user once.
TEST_F(PrivateStore, AppendFailingAtEachStepLeavesTheFileAsItWas) {
  std::string before = privateEntry(4, 1, u"Một", u"") + privateEntry(4, 2, u"Hai", u"").substr(0, 30);
  for (int step = 1;; ++step) {
    data.write("UserData.dat", before);
    // Each step must give exactly one message, so those of the step before are dropped.
    messages.clear();
    FileFaults::failAt(step);
    int result = append(4, 3, u"Ba", u"Bốn");
    FileFaults::disarm();
    if (result != 0) {
      EXPECT_EQ(file().size(), 3 * 412u);
      EXPECT_TRUE(messages.empty());
      break;
    }
    EXPECT_EQ(file(), before) << step;
    EXPECT_EQ(messages, std::vector<std::u16string>{cannotCreate});
    ASSERT_LT(step, 20);
  }
}

// Both entries of 4, 2 go, while 8, 2 stays, since only area code and local number together name
// an entry. The work file must not outlive the deletion.
TEST_F(PrivateStore, DeleteRemovesEveryEntryOfTheNumber) {
  data.write("UserData.dat", privateEntry(4, 1, u"P", u"p") + privateEntry(4, 2, u"Q", u"q") +
                                 privateEntry(8, 2, u"R", u"r") + privateEntry(4, 2, u"Q2", u"q2"));
  EXPECT_EQ(deletePrivate(data.folder(), 4, 2), 1);
  EXPECT_EQ(file(), privateEntry(4, 1, u"P", u"p") + privateEntry(8, 2, u"R", u"r"));
  EXPECT_FALSE(data.exists("UserData.dat.new"));

  // Every kept entry stays as stored, byte for byte: units after its terminator, its length
  // word, and a text filling all 200 units without a terminator, whose last unit a rewrite
  // in normal form would lose.
  std::u16string junk = u"S\ts";
  junk += u'\0';
  junk += u"junk";
  // N, TAB and 198 more units make exactly 200.
  const std::u16string full = u"N\t" + std::u16string(198, u'đ');
  const std::string kept = privateEntry(4, 1, u"P", u"p") + privateEntry(4, 3, junk, 99) + privateEntry(4, 5, full, 7);
  data.write("UserData.dat", kept + privateEntry(4, 9, u"X", u"x"));
  EXPECT_EQ(deletePrivate(data.folder(), 4, 9), 1);
  EXPECT_EQ(file(), kept);
  // Without a terminator the reading ends with the entry, and all 198 units of the address come
  // back.
  ASSERT_EQ(find(4, 5), 1);
  EXPECT_EQ(textOf(found.address), std::u16string(198, u'đ'));
}

// Large enough to go through many entries: 450 of them take 185,400 bytes. The numbers 3, 10, 17
// and so on up to 444 are deleted in 64 separate rewrites, and the other 386 must keep their
// content and order.
TEST_F(PrivateStore, DeleteKeepsAnyNumberOfEntries) {
  std::string all;
  std::string kept;
  for (int k = 0; k < 450; ++k) {
    std::string entry = privateEntry(4, k, u"Tên " + std::u16string(1, static_cast<char16_t>(u'A' + k % 26)), u"");
    all += entry;
    if (k % 7 != 3) kept += entry;
  }
  data.write("UserData.dat", all);
  for (int k = 3; k < 450; k += 7) ASSERT_EQ(deletePrivate(data.folder(), 4, k), 1);
  EXPECT_EQ(file(), kept);
}

TEST_F(PrivateStore, DeleteFailingAtEachStepLeavesTheFileWhole) {
  std::string before;
  for (int k = 0; k < 250; ++k) before += privateEntry(4, k, u"Người " + std::u16string(1, u'a' + k % 26), u"Nhà");
  // Entry 10 takes bytes 4120 to 4531; the expected file is everything before and after it.
  std::string after = before.substr(0, 412 * 10) + before.substr(412 * 11);
  sweepRewrite(before, [&] { return deletePrivate(data.folder(), 4, 10); }, after);
}

// Many entries in one step: kept entries byte for byte (a junk tail and length word stay),
// replaced ones dropped, the additions after them; at every failing step the store is as it was.
TEST_F(PrivateStore, MergeKeepsEntriesByteForByteAndFailsWhole) {
  std::u16string junk = u"S\ts";
  junk += u'\0';
  junk += u"junk";
  const std::string kept = privateEntry(4, 1, junk, 99);
  const std::string before = kept + privateEntry(4, 2, u"Cũ", u"") + privateEntry(8, 2, u"Khác", u"");
  const std::vector<SubscriberRecord> additions = {makeRecord(4, 2, u"Mới", u"Phố"), makeRecord(4, 3, u"Ba", u"")};
  data.write("UserData.dat", before);
  // With false nothing is dropped: the old 4, 2 stays in front of the new one, and as the first
  // entry of a number answers, a lookup still gives the old text.
  ASSERT_EQ(mergePrivate(data.folder(), additions, false), 1);
  EXPECT_EQ(file(), before + privateEntry(4, 2, u"Mới", u"Phố") + privateEntry(4, 3, u"Ba", u""));
  // With true the old 4, 2 goes, but 8, 2 stays because its area code differs. The additions
  // follow the kept entries in the order they were given.
  const std::string replaced = kept + privateEntry(8, 2, u"Khác", u"") + privateEntry(4, 2, u"Mới", u"Phố") +
                               privateEntry(4, 3, u"Ba", u"");
  sweepRewrite(before, [&] { return mergePrivate(data.folder(), additions, true); }, replaced);
  // Into a missing store; a remnant too short for an entry is left out as readers ignore it.
  std::filesystem::remove(data.host("UserData.dat"));
  // A merge creates the store where there is none, unlike a deletion.
  ASSERT_EQ(mergePrivate(data.folder(), {additions[1]}, false), 1);
  EXPECT_EQ(file(), privateEntry(4, 3, u"Ba", u""));
  data.write("UserData.dat", kept + std::string(10, 'x'));
  ASSERT_EQ(mergePrivate(data.folder(), {additions[1]}, false), 1);
  EXPECT_EQ(file(), kept + privateEntry(4, 3, u"Ba", u""));
}

// Asks beforehand whether an append would have to cut: 150 + 48 = 198 units fit, and one more is
// refused.
TEST_F(PrivateStore, TextFitsWithinTheEntryOrIsRefused) {
  EXPECT_EQ(privateTextFits(makeRecord(4, 1, std::u16string(150, u'a'), std::u16string(48, u'b'))), 1);
  EXPECT_EQ(privateTextFits(makeRecord(4, 1, std::u16string(150, u'a'), std::u16string(49, u'b'))), 0);
  EXPECT_EQ(privateTextFits(makeRecord(4, 1, std::u16string(199, u'a'), std::u16string(199, u'b'))), 0);
}

}  // namespace
