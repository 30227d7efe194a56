// Controls, menus and the tray given by the texts a person reads on the screen.

#include <gtest/gtest.h>

#include <string>

#include "ProgramProcess.h"

namespace programtest {
namespace {

// Each script by names does what the same script by numbers does.
TEST_F(ProgramProcess, NamesReachWhatTheirNumbersReach) {
  // The names cover quoted and unquoted texts, and also a beginning such as "Tìm", which is enough
  // when one control fits.
  const struct {
    const char* byName;
    const char* byNumber;
  } cases[] = {
      {"tray KestrelCallerBox\ntype \"Số máy\" 0438251234\ntap Tìm kiếm\n",
       "tray 5000\ntype 1012 0438251234\ntap 1013\n"},
      {"tray 5000\ntype 1012 0438251234\ntap \"Tìm\"\n", "tray 5000\ntype 1012 0438251234\ntap 1013\n"},
      {"tray 5000\nmenu Main\nmenu Danh mục mã vùng\n", "tray 5000\nmenu 104\nmenu 32780\n"},
      {"tray 5000\nmenu \"Tùy\"\n", "tray 5000\nmenu 32775\n"},
      {"tray 5000\nmenu About\n", "tray 5000\nmenu 103\n"},
  };
  for (const auto& c : cases) {
    const ProgramRun named = run(std::string(c.byName) + "dump\n");
    // The device folder outlives a run, so it is removed to let the numbered script, and then the
    // next case, start from the same empty device.
    std::filesystem::remove_all(device);
    const ProgramRun numbered = run(std::string(c.byNumber) + "dump\n");
    std::filesystem::remove_all(device);
    EXPECT_EQ(named.err.find("script:"), std::string::npos) << named.err;
    ASSERT_EQ(named.dumps.size(), 1u) << c.byName;
    ASSERT_EQ(numbered.dumps.size(), 1u) << c.byNumber;
    const Json& a = named.dumps[0]["windows"];
    const Json& b = numbered.dumps[0]["windows"];
    // The loop indexes both lists, so their lengths must agree first.
    ASSERT_EQ(a.size(), b.size()) << c.byName;
    for (std::size_t k = 0; k < a.size(); ++k) {
      EXPECT_EQ(a[k]["template"].integer(), b[k]["template"].integer()) << c.byName;
      // The text of control 1014 shows that the search gave the same result, beyond the same
      // windows being open.
      EXPECT_EQ(a[k]["controls"].find("id", 1014)["text"].string, b[k]["controls"].find("id", 1014)["text"].string)
          << c.byName;
    }
  }
}

TEST_F(ProgramProcess, ANameThatFitsNoneOrSeveralIsRefusedWithTheCandidates) {
  const ProgramRun r = run("tray 5000\ntap Gọi điện\ntap T\nmenu Xyz\ntray Nothing\n");
  EXPECT_NE(r.err.find("line 2 (\"tap Gọi điện\"): no control named \"Gọi điện\""), std::string::npos) << r.err;
  // Three controls begin with "T", and the message lists them in the order of the dialog's
  // template.
  EXPECT_NE(r.err.find("line 3 (\"tap T\"): \"T\" names more than one control: 1013 (Tìm kiếm) 1025 (Thông tin thuê bao) 2 (Thoát)"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("line 4 (\"menu Xyz\"): no menu-bar button or menu item named \"Xyz\""), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("line 5 (\"tray Nothing\"): no tray icon named \"Nothing\""), std::string::npos) << r.err;
}

}  // namespace
}  // namespace programtest
