/*
 * Puts calls into the phone's log, either directly with phone::appendCall or by ringing,
 * answering, dialling and hanging up, and reads them back through the handle functions a device
 * program uses. readLog() makes one whole pass (open, get until S_FALSE, close) and returns owned
 * copies that tests compare with expected lists. Two tests first lock or damage phone.sqlite3
 * under root to see how the log copes. Start times are FILETIMEs, so units() and unitsOf() bring
 * both sides to one 64-bit count, and the last test checks the calendar conversions of such times.
 */
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "TelephonyTestDevice.h"
#include "device/phone.h"
#include "platform/PhoneSettings.h"
#include "platform/Telephony.h"

namespace phone = platform::phone;
namespace telephony = platform::telephony;

namespace {

// The optionals keep a null text apart from an empty one. The defaulted comparison covers all four
// fields, so comparing two lists checks order and contents together.
struct ReadEntry {
  std::uint64_t start;
  DWORD kind;
  std::optional<std::u16string> number;
  std::optional<std::u16string> name;
  bool operator==(const ReadEntry&) const = default;
};

// The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
std::uint64_t units(const FILETIME& t) { return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; }

// A FILETIME counts 100 ns steps from 1601, which is 11644473600 seconds before the Unix epoch. So
// 1700000000 becomes 13344473600 seconds, or 133444736000000000 steps.
std::uint64_t unitsOf(std::int64_t unixSeconds) {
  return static_cast<std::uint64_t>(unixSeconds + 11644473600LL) * 10000000ull;
}

// The checks are EXPECT and not ASSERT because Google Test's fatal checks need a function that
// returns void.
std::vector<ReadEntry> readLog() {
  std::vector<ReadEntry> entries;
  HANDLE log = nullptr;
  EXPECT_EQ(PhoneOpenCallLog(&log), S_OK);
  CallLogEntry entry{};
  entry.cbSize = sizeof entry;
  HRESULT result;
  while ((result = PhoneGetCallLogEntry(log, &entry)) == S_OK) {
    // One entry struct serves the whole loop, so its texts are copied before the next call fills
    // it again.
    entries.push_back({units(entry.ftStartTime), entry.kind,
                       entry.pszNumber ? std::optional<std::u16string>(entry.pszNumber) : std::nullopt,
                       entry.pszName ? std::optional<std::u16string>(entry.pszName) : std::nullopt});
  }
  // An error would end the loop as well; S_FALSE tells a log read to its end from one that broke
  // off.
  EXPECT_EQ(result, S_FALSE);
  EXPECT_EQ(PhoneCloseCallLog(log), S_OK);
  return entries;
}

class PhoneCallLog : public TelephonyTestDevice {};

}  // namespace

TEST_F(PhoneCallLog, AnEmptyPhoneHasAnEmptyLog) { EXPECT_TRUE(readLog().empty()); }

TEST_F(PhoneCallLog, EntriesComeInLogOrderWithTheirKindsTimesAndNullFields) {
  // The records cover a null name, then a null number and name. The last one carries SQL and
  // quotes, which must come back as plain text; it would fail if the texts were pasted into a
  // statement.
  const std::vector<phone::CallRecord> records = {
      {1700000000, 0, u"0437654321", u"Nguyễn Văn An"},
      {1700000100, 1, u"0912345678", std::nullopt},
      {1700000200, 2, std::nullopt, std::nullopt},
      {1700000300, 7, u"0'); DROP TABLE calls;--", u"\"quoted\""},
  };
  for (const phone::CallRecord& r : records) ASSERT_TRUE(phone::appendCall(r));
  const std::vector<ReadEntry> expected = {
      {unitsOf(1700000000), 0, u"0437654321", u"Nguyễn Văn An"},
      {unitsOf(1700000100), 1, u"0912345678", std::nullopt},
      {unitsOf(1700000200), 2, std::nullopt, std::nullopt},
      {unitsOf(1700000300), 7, u"0'); DROP TABLE calls;--", u"\"quoted\""},
  };
  EXPECT_EQ(readLog(), expected);
}

TEST_F(PhoneCallLog, EveryCallThatEndsJoinsTheLog) {
  // Taken before the first ring and again after the last hangup, so the two times enclose the
  // start of each call.
  const std::int64_t before = std::time(nullptr);
  ASSERT_EQ(telephony::ring(u"0437000001"), "");
  ASSERT_EQ(telephony::hangup(), "");
  ASSERT_EQ(telephony::ring(u"0437000002"), "");
  ASSERT_EQ(telephony::answer(), "");
  ASSERT_EQ(telephony::hangup(), "");
  ASSERT_EQ(telephony::dial(u"0912000003"), "");
  ASSERT_EQ(telephony::hangup(), "");
  // An empty caller number is logged as a null number, not as an empty text, and an unanswered
  // ring counts as missed.
  ASSERT_EQ(telephony::ring(u""), "");
  ASSERT_EQ(telephony::hangup(), "");
  const std::int64_t after = std::time(nullptr);

  const std::vector<ReadEntry> entries = readLog();
  // Must be fatal: the loop below indexes arrays of four elements by the entry's position.
  ASSERT_EQ(entries.size(), 4u);
  const DWORD kinds[] = {CALLLOG_MISSED, CALLLOG_INCOMING, CALLLOG_OUTGOING, CALLLOG_MISSED};
  const std::optional<std::u16string> numbers[] = {u"0437000001", u"0437000002", u"0912000003", std::nullopt};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].kind, kinds[i]) << i;
    EXPECT_EQ(entries[i].number, numbers[i]) << i;
    EXPECT_EQ(entries[i].name, std::nullopt) << i;
    EXPECT_GE(entries[i].start, unitsOf(before)) << i;
    // The bound is a whole second, so this relies on start times without a fraction: a start of
    // 10.4 s would exceed an end read as 10.
    EXPECT_LE(entries[i].start, unitsOf(after)) << i;
  }
}

TEST_F(PhoneCallLog, AnOpenLogKeepsWhatItHadAndRefusesBadArguments) {
  ASSERT_TRUE(phone::appendCall({1700000000, 1, u"0437654321", std::nullopt}));
  HANDLE log = nullptr;
  ASSERT_EQ(PhoneOpenCallLog(&log), S_OK);
  // Added after the log was opened, so the open handle must not show it: the second good read
  // below gives S_FALSE, while a fresh readLog() finds both calls.
  ASSERT_TRUE(phone::appendCall({1700000100, 1, u"0437654322", std::nullopt}));

  CallLogEntry entry{};
  // The three refused reads must not move the handle on, since the good read after them still
  // expects the first call.
  entry.cbSize = sizeof entry - 4;
  EXPECT_EQ(PhoneGetCallLogEntry(log, &entry), E_INVALIDARG);
  entry.cbSize = sizeof entry;
  EXPECT_EQ(PhoneGetCallLogEntry(nullptr, &entry), E_INVALIDARG);
  EXPECT_EQ(PhoneGetCallLogEntry(log, nullptr), E_INVALIDARG);
  ASSERT_EQ(PhoneGetCallLogEntry(log, &entry), S_OK);
  EXPECT_EQ(std::u16string(entry.pszNumber), u"0437654321");
  EXPECT_EQ(PhoneGetCallLogEntry(log, &entry), S_FALSE);
  EXPECT_EQ(PhoneCloseCallLog(log), S_OK);
  // The first close ended the handle, so a second one is refused.
  EXPECT_EQ(PhoneCloseCallLog(log), E_INVALIDARG);
  EXPECT_EQ(PhoneOpenCallLog(nullptr), E_INVALIDARG);
  EXPECT_EQ(readLog().size(), 2u);
}

// A log that is no database would lose every later call: it is kept aside once, with one
// line on stderr, and a new log takes the calls.
// A log that another process holds locked is not written, and the reason is given.
TEST_F(PhoneCallLog, ALockedLogSaysWhyItCannotBeWritten) {
  ASSERT_TRUE(phone::appendCall({1700000000, 1, u"0437654321", std::nullopt}));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((root / "phone.sqlite3").c_str(), &other), SQLITE_OK);
  // BEGIN EXCLUSIVE takes the lock at once, without waiting for a first write, so the append below
  // meets it from another connection.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::string why;
  EXPECT_FALSE(phone::appendCall({1700000100, 1, u"0437654322", std::nullopt}, &why));
  EXPECT_EQ(why, "database is locked");
  // The lock has to go before readLog() can use the file; the one entry it finds shows that the
  // refused call was not stored later.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(readLog().size(), 1u);
}

TEST_F(PhoneCallLog, ADamagedLogIsKeptAsideAndANewOneBegins) {
  const std::string bytes = "this is not a database, only some text that is long enough to be read as a header";
  {
    std::FILE* f = std::fopen((root / "phone.sqlite3").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(bytes.c_str(), f);
    std::fclose(f);
  }
  // The capture spans one read and two appends, so the single newline counted below proves that
  // the damage is reported once and not on each access.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(readLog().empty());
  EXPECT_TRUE(phone::appendCall({1700000000, 1, u"0437654321", std::nullopt}));
  EXPECT_TRUE(phone::appendCall({1700000100, 1, u"0437654322", std::nullopt}));
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  EXPECT_NE(report.find("phone.sqlite3.damaged"), std::string::npos) << report;
  EXPECT_EQ(readLog().size(), 2u);
  std::FILE* kept = std::fopen((root / "phone.sqlite3.damaged").c_str(), "rb");
  ASSERT_NE(kept, nullptr);
  // The buffer is larger than the text written, so bytes added to the kept file would show in the
  // comparison too.
  char read[200] = {};
  std::size_t got = std::fread(read, 1, sizeof read, kept);
  std::fclose(kept);
  EXPECT_EQ(std::string(read, got), bytes);
}

TEST_F(PhoneCallLog, StartTimesConvertToUtcAndLocalCalendarTime) {
  // Splits the 64-bit count into its low and high halves, the reverse of units().
  const FILETIME start{static_cast<DWORD>(unitsOf(1700000000) & 0xFFFFFFFF), static_cast<DWORD>(unitsOf(1700000000) >> 32)};
  SYSTEMTIME utc{};
  ASSERT_TRUE(FileTimeToSystemTime(&start, &utc));
  EXPECT_EQ((std::vector<int>{utc.wYear, utc.wMonth, utc.wDay, utc.wDayOfWeek, utc.wHour, utc.wMinute, utc.wSecond}),
            (std::vector<int>{2023, 11, 14, 2, 22, 13, 20}));
  FILETIME back{};
  ASSERT_TRUE(SystemTimeToFileTime(&utc, &back));
  EXPECT_EQ(units(back), units(start));

  const char* saved = std::getenv("TZ");
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
  // POSIX zone strings count westward, so "ICT-7" is seven hours ahead of UTC: 22:13 on the 14th
  // becomes 05:13 on the 15th.
  setenv("TZ", "ICT-7", 1);
  tzset();
  FILETIME local{};
  const BOOL converted = FileTimeToLocalFileTime(&start, &local);
  SYSTEMTIME shown{};
  FileTimeToSystemTime(&local, &shown);
  // The zone is put back before the checks below, because a failing ASSERT returns at once and
  // would leave later tests in the wrong zone.
  if (previous) {
    setenv("TZ", previous->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  ASSERT_TRUE(converted);
  EXPECT_EQ(units(local) - units(start), 7ull * 3600 * 10000000);
  EXPECT_EQ((std::vector<int>{shown.wDay, shown.wHour}), (std::vector<int>{15, 5}));

  // 30 February has each field within its own range, so it is refused only if the day is checked
  // against the month.
  SYSTEMTIME invalid = utc;
  invalid.wMonth = 2;
  invalid.wDay = 30;
  EXPECT_FALSE(SystemTimeToFileTime(&invalid, &back));
}
