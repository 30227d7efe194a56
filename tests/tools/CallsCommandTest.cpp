// kestreldir calls: the device's call log with what the call history shows of each call, and
// clearing it while the device's program may write it.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "TestFolder.h"
#include "ToolProcesses.h"
#include "platform/CallLogStore.h"
#include "platform/PhoneSettings.h"

namespace {

using platform::phone::CallRecord;

// 2026-12-24 11:30:05 UTC, 18:30:05 in Vietnam.
constexpr std::int64_t kNoon = 1798111805;

// Gives each test a device with a one-entry directory and four calls, each a different case: a
// listed subscriber, an unlisted fixed number that has a contact name, a missed call from a
// mobile, and a call of the unknown kind 7 from a number too short to resolve.
class CallsCommand : public ::testing::Test {
 protected:
  // The zone is set before any process starts, so that the tool inherits it. POSIX counts offsets
  // westward, so ICT-7 means seven hours ahead of UTC, and 11:30:05 UTC prints as 18:30:05.
  void SetUp() override {
    ::setenv("TZ", "ICT-7", 1);
    // Only 38251234 is listed in area 4, so the second call's 38259999 finds the area but no
    // subscriber.
    ASSERT_EQ(p_.run({"build", "--area", "4"}, "38251234\tNguyễn Văn An\t25 Hàng Bài\n").status, 0);
    // The calls are a minute apart, so that a limit on a full minute falls clearly between two of
    // them. They are written through the device's own store code, not through the tool.
    for (const CallRecord& r :
         {CallRecord{kNoon, 1, u"0438251234", std::nullopt}, CallRecord{kNoon + 60, 2, u"0438259999", u"Chị Hà"},
          CallRecord{kNoon + 120, 0, u"0912345678", std::nullopt}, CallRecord{kNoon + 180, 7, u"12345", std::nullopt}})
      ASSERT_TRUE(platform::phone::appendCall(r));
  }
  // calls (or with clear, calls clear) on the test's device, with args.
  Finished calls(std::vector<std::string> args, bool clear = false) {
    // The word clear has to come directly after calls, ahead of the options.
    std::vector<std::string> line = {"calls"};
    if (clear) line.push_back("clear");
    line.insert(line.end(), {"--device", data_.path().string()});
    line.insert(line.end(), args.begin(), args.end());
    return p_.run(line);
  }

  // Declared before p_, which takes it in its initialiser and must not outlive it.
  TestFolder data_;
  Processes p_{data_};
};

TEST_F(CallsCommand, EachCallWithWhatTheCallHistoryShows) {
  Finished text = calls({});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out,
            "2026-12-24T18:30:05+07:00  2026-12-24T11:30:05Z   gọi đến   0438251234\n"
            "    Tên thuê bao: Nguyễn Văn An  / Địa chỉ thuê bao: 25 Hàng Bài - Thành phố Hà Nội\n"
            "2026-12-24T18:31:05+07:00  2026-12-24T11:31:05Z   gọi đi   0438259999  (Chị Hà)\n"
            "    Không có thông tin từ thuê bao 38259999 - Thành phố Hà Nội\n"
            "2026-12-24T18:32:05+07:00  2026-12-24T11:32:05Z   gọi nhỡ   0912345678\n"
            "    Thuê bao không xác định\n"
            "2026-12-24T18:33:05+07:00  2026-12-24T11:33:05Z   ????   12345\n");
  // A time without a zone is read as local: 18:31:00 is 11:31:00 UTC, which drops the first call
  // and keeps the one five seconds later. JSON keeps the raw kind 7 and gives null where the text
  // output has nothing to show.
  Finished json = calls({"--json", "--since", "2026-12-24T18:31:00"});
  EXPECT_EQ(json.out,
            "[\n  {\"startLocal\": \"2026-12-24T18:31:05+07:00\", \"startUtc\": \"2026-12-24T11:31:05Z\", \"kind\": 2, "
            "\"number\": \"0438259999\", \"name\": \"Chị Hà\", \"historyLine\": \"0438259999.(Chị Hà) gọi đi lúc "
            "18:31:05 24/12\", \"subscriber\": \"Không có thông tin từ thuê bao 38259999 - Thành phố Hà Nội\"},\n"
            "  {\"startLocal\": \"2026-12-24T18:32:05+07:00\", \"startUtc\": \"2026-12-24T11:32:05Z\", \"kind\": 0, "
            "\"number\": \"0912345678\", \"name\": null, \"historyLine\": \"0912345678. gọi nhỡ lúc 18:32:05 24/12\", "
            "\"subscriber\": \"Thuê bao không xác định\"},\n"
            "  {\"startLocal\": \"2026-12-24T18:33:05+07:00\", \"startUtc\": \"2026-12-24T11:33:05Z\", \"kind\": 7, "
            "\"number\": \"12345\", \"name\": null, \"historyLine\": null, \"subscriber\": null}\n]\n");
  // The trailing Z makes this limit UTC, so only the call of 11:33:05 passes. Read as local time
  // it would have kept all four. What is null in JSON is an empty cell here.
  Finished csv = calls({"--csv", "--since", "2026-12-24T11:33:00Z"});
  EXPECT_EQ(csv.out,
            "start_local,start_utc,kind,number,name,history_line,subscriber\r\n"
            "2026-12-24T18:33:05+07:00,2026-12-24T11:33:05Z,7,12345,,,\r\n");
  // A day-first date is refused with status 2 rather than guessed at.
  EXPECT_EQ(calls({"--since", "24/12/2026"}).status, 2);
}

TEST_F(CallsCommand, ClearRemovesTheCallsBeforeADateAndTheLogGoesOn) {
  // The limit lies between the second call at 11:31:05 and the third at 11:32:05, so exactly two
  // go.
  Finished some = calls({"--before", "2026-12-24T11:32:00Z"}, true);
  ASSERT_EQ(some.status, 0) << some.err;
  EXPECT_NE(some.out.find("removed 2 calls from"), std::string::npos) << some.out;
  std::optional<std::vector<CallRecord>> left = platform::phone::readCallLogFile(data_.path() / "phone.sqlite3");
  // Stops the test here if the log cannot be read, since the lines below dereference the result.
  ASSERT_TRUE(left);
  ASSERT_EQ(left->size(), 2u);
  EXPECT_EQ((*left)[0].startUtc, kNoon + 120);
  // A program appending meanwhile keeps its log: the next call joins after the others.
  ASSERT_TRUE(platform::phone::appendCall({kNoon + 240, 1, u"0438251234", std::nullopt}));
  // Without --before the whole log goes: the two calls left above and the one just appended make
  // three.
  EXPECT_NE(calls({}, true).out.find("removed 3 calls"), std::string::npos);
  // The log must still be a readable file with no calls in it, as a missing or unreadable one
  // would not give an empty list.
  EXPECT_TRUE(platform::phone::readCallLogFile(data_.path() / "phone.sqlite3")->empty());
  EXPECT_EQ(calls({}).out, "");
}

// A program reading the log holds it for a moment; the clear waits for it rather than failing.
TEST_F(CallsCommand, ClearWaitsForAReaderOfTheLog) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((data_.path() / "phone.sqlite3").c_str(), &db), SQLITE_OK);
  // BEGIN alone takes no lock in SQLite. The SELECT starts the read, and the open transaction
  // holds it until COMMIT.
  ASSERT_EQ(sqlite3_exec(db, "BEGIN; SELECT count(*) FROM calls;", nullptr, nullptr, nullptr), SQLITE_OK);
  // The commit comes from a second thread because calls() blocks this one until the tool has
  // ended. A clear that gave up at once would fail within the 300 ms.
  std::thread reader([db] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  });
  Finished cleared = calls({}, true);
  // The thread uses db until it ends, so it has to be joined before the connection is closed.
  reader.join();
  sqlite3_close(db);
  EXPECT_EQ(cleared.status, 0) << cleared.err;
  EXPECT_NE(cleared.out.find("removed 4 calls"), std::string::npos) << cleared.out;
}

// Plain TEST, without the fixture, since no log is needed: the path given lies inside the test
// folder but was never created.
TEST(CallsWithoutADevice, NamesTheFolder) {
  TestFolder data;
  Processes p(data);
  Finished r = p.run({"calls", "--device", (data.path() / "none").string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("none: no such folder"), std::string::npos) << r.err;
}

}  // namespace
