// Numbers as lines report them today, on the running program: the plan set from the command
// line and remembered, the popup, the typed lookup, Gọi, the call history and the private
// editor under it, and the directory's own reading while it is off.

#include <gtest/gtest.h>

#include <string>

#include "ProgramProcess.h"

namespace programtest {
namespace {

constexpr const char* anInPopup =
    "Tên thuê bao: Nguyễn Văn An \r\nĐịa chỉ thuê bao: 25 Hàng Bài, P. Hàng Bài, Q. Hoàn Kiếm-Thành phố Hà Nội";
constexpr const char* anInMainWindow =
    "Tên thuê bao: Nguyễn Văn An \r\nĐịa chỉ thuê bao: 25 Hàng Bài, P. Hàng Bài, Q. Hoàn Kiếm - Thành phố Hà Nội";

// The private editor adds NUMBER under the province of ROW, and closes.
std::string addPrivate(int row, const std::string& number, const std::string& name) {
  return "tray 5000\nmenu 32782\nselect 1056 " + std::to_string(row) + "\ntype 1012 " + number + "\ntype 1061 " + name +
         "\ntype 1072 Phố Ngắn\ntap 1\nanswer OK\ntap 2\ntap 1\n";
}

TEST_F(ProgramProcess, ARingFromTodaysFormShowsItsSubscriberOnlyWithTheTodaysPlan) {
  const std::string ring = "ring +842438251234\nkey RETURN\ndump\n";
  const ProgramRun off = run(ring);
  ASSERT_EQ(off.dumps.size(), 1u) << off.err;
  EXPECT_TRUE(registryValue(off.dumps[0], "NumberPlan").isNull());
  EXPECT_EQ(controlText(popupOf(off.dumps[0]), 1011), "Không có dữ liệu cho thuê bao này ");
  EXPECT_EQ(controlText(popupOf(off.dumps[0]), 1001), "Thông tin thuê bao +842438251234");

  const ProgramRun on = run(ring, "--plan today");
  ASSERT_EQ(on.dumps.size(), 1u) << on.err;
  EXPECT_EQ(registryValue(on.dumps[0], "NumberPlan")["number"].integer(), 1);
  EXPECT_EQ(controlText(popupOf(on.dumps[0]), 1011), anInPopup);
  EXPECT_EQ(controlText(popupOf(on.dumps[0]), 1001), "Thông tin thuê bao (024) 3825 1234");
  EXPECT_EQ(controlText(mainWindowOf(on.dumps[0]), 1014), anInMainWindow);

  // Remembered until switched off again.
  const ProgramRun again = run(ring);
  ASSERT_EQ(again.dumps.size(), 1u) << again.err;
  EXPECT_EQ(controlText(popupOf(again.dumps[0]), 1011), anInPopup);
  const ProgramRun parts = run(ring, "--plan parts");
  ASSERT_EQ(parts.dumps.size(), 1u) << parts.err;
  EXPECT_EQ(registryValue(parts.dumps[0], "NumberPlan")["number"].integer(), 0);
  EXPECT_EQ(controlText(popupOf(parts.dumps[0]), 1011), "Không có dữ liệu cho thuê bao này ");

  const ProgramRun bad = run("", "--plan tomorrow");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("--plan is today or parts, not tomorrow"), std::string::npos) << bad.err;
}

TEST_F(ProgramProcess, TodaysHaiPhongCodeNeverShowsASonLaSubscriber) {
  // 0225 3123456 is Hải Phòng today; read by the old plan it is Sơn La (022) 53123456.
  ASSERT_EQ(run(addPrivate(5, "53123456", "Sơn La Một") + addPrivate(13, "3123456", "Hải Phòng Một")).exitCode, 1);
  const std::string ring = "ring 02253123456\nkey RETURN\ndump\n";
  const ProgramRun off = run(ring);
  ASSERT_EQ(off.dumps.size(), 1u) << off.err;
  EXPECT_EQ(controlText(popupOf(off.dumps[0]), 1011), "Tên thuê bao: Sơn La Một \r\nĐịa chỉ thuê bao: Phố Ngắn-Sơn La");
  const ProgramRun on = run(ring, "--plan today");
  ASSERT_EQ(on.dumps.size(), 1u) << on.err;
  EXPECT_EQ(controlText(popupOf(on.dumps[0]), 1011),
            "Tên thuê bao: Hải Phòng Một \r\nĐịa chỉ thuê bao: Phố Ngắn-Hải Phòng");
  // A short number behind today's code is nobody, not Sơn La's.
  const ProgramRun shortNumber = run("ring 0225312\nkey RETURN\ndump\n");
  ASSERT_EQ(shortNumber.dumps.size(), 1u) << shortNumber.err;
  EXPECT_EQ(controlText(popupOf(shortNumber.dumps[0]), 1011), "Không có dữ liệu cho thuê bao này ");
}

TEST_F(ProgramProcess, TodaysPlanTypedLookupMobilesAndCalls) {
  ASSERT_EQ(run("", "--plan today").exitCode, 1);
  struct Case {
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {
      {"+84 24 3825 1234", anInMainWindow},
      {"tel:+84-24-3825-1234", anInMainWindow},
      {"0912345678",
       "Thuê bao không xác định\r\nSố di động 091 234 56 78, cấp cho mạng Vinaphone (có thể đã chuyển mạng)"},
      {"02438259998", "Không có thông tin từ thuê bao (024) 3825 9998 - Thành phố Hà Nội"},
      {"+1 202 555 0100", "Thuê bao không xác định"},
      {"sip:@host.vn", "Thuê bao không xác định"},
  };
  for (const Case& c : cases) {
    const ProgramRun r = run(std::string("tray 5000\ntype 1012 ") + c.typed + "\ntap 1013\ndump\n");
    ASSERT_EQ(r.dumps.size(), 1u) << c.typed << r.err;
    EXPECT_EQ(controlText(mainWindowOf(r.dumps[0]), 1014), c.shown) << c.typed;
  }

  // A mobile entered in the private editor identifies its caller.
  ASSERT_EQ(run(addPrivate(0, "0912345678", "Chị Mai")).exitCode, 1);
  const ProgramRun mobile = run("ring +84912345678\nkey RETURN\ndump\n");
  ASSERT_EQ(mobile.dumps.size(), 1u) << mobile.err;
  EXPECT_EQ(controlText(popupOf(mobile.dumps[0]), 1011), "Tên thuê bao: Chị Mai \r\nĐịa chỉ thuê bao: Phố Ngắn-di động");

  // Gọi dials a number of today as it was typed; one typed without its 0 gets it as always.
  for (auto [typed, dialled] : {std::pair{"0230381234", "0230381234"}, {"438251234", "0438251234"},
                                {"sip:+842438251234@pbx", "sip:+842438251234@pbx"}}) {
    const ProgramRun r = run(std::string("tray 5000\ntype 1012 ") + typed + "\ntap 1016\nanswer OK\ndump\n");
    ASSERT_EQ(r.dumps.size(), 1u) << typed << r.err;
    ASSERT_EQ(r.dumps[0]["phone"]["dialled"].size(), 1u) << typed;
    EXPECT_EQ(r.dumps[0]["phone"]["dialled"][0].string, dialled);
  }
  // The call history lists a call in today's form with its entry.
  const ProgramRun call = run("tray 5000\ntype 1012 +84 24 3825 1234\ntap 1016\nanswer OK\nhangup\ntap 1055\ndump\n");
  ASSERT_EQ(call.dumps.size(), 1u) << call.err;
  const Json& dialled = call.dumps[0]["phone"]["dialled"];
  ASSERT_EQ(dialled.size(), 1u);
  EXPECT_EQ(dialled[0].string, "+84 24 3825 1234");
  const Json& history = call.dumps[0]["windows"].find("template", 146);
  ASSERT_FALSE(history.isNull());
  EXPECT_EQ(controlText(history, 1053), anInMainWindow);
  EXPECT_EQ(history["controls"].find("id", 1052)["items"][0].string.rfind("(024) 3825 1234. gọi đi lúc ", 0), 0u)
      << history["controls"].find("id", 1052)["items"][0].string;
}

}  // namespace
}  // namespace programtest
