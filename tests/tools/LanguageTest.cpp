// One language per run: the tool's messages in the language the locale asks for, also where
// that locale is not installed; English where it asks for none the catalogues have.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestFolder.h"
#include "dist/Commands.h"

namespace {

using disttest::quoted;

// What the tool prints (standard output and error) run with environment settings (NAME=VALUE
// ...) and arguments.
std::string said(const std::string& environment, const std::string& arguments) {
  return disttest::output("env -u LC_ALL -u LC_MESSAGES -u LANG -u LANGUAGE " + environment + " " +
                          quoted(KESTRELDIR_PATH) + " " + arguments + " 2>&1");
}

TEST(Language, TheLocaleChoosesTheCatalogue) {
  TestFolder data;
  const std::string refused = "--data " + quoted(data.path().string()) + " private add --area 4 12345 A B";
  const std::string english = "kestreldir: invalid number (shorter than 6 digits)\n";
  // The editor's own words where the locale is Vietnamese, and nothing English beside them.
  const std::string vietnamese = "kestreldir: Số máy không hợp lệ (ngắn hơn 6 chữ số)\n";
  const struct {
    const char* environment;
    const std::string& message;
  } cases[] = {
      {"", english},
      {"LANG=C", english},
      {"LANG=en_US.UTF-8", english},
      {"LANG=vi_VN.UTF-8", vietnamese},
      {"LANG=vi_VN", vietnamese},
      {"LANG=en_US.UTF-8 LC_MESSAGES=vi_VN.UTF-8", vietnamese},
      {"LANG=vi_VN.UTF-8 LC_ALL=C", english},
      {"LANG=C.UTF-8 LANGUAGE=vi", vietnamese},
      {"LANG=fr_FR.UTF-8", english},
  };
  for (const auto& c : cases) EXPECT_EQ(said(c.environment, refused), c.message) << c.environment;
}

// An import's refusal from its reader, and its summary, in the locale's language.
TEST(Language, AnImportReportsInTheLocalesLanguage) {
  TestFolder data, input;
  input.write("open.vcf", "BEGIN:VCARD\nVERSION:3.0\nFN:An\nTEL:0438251234\n");
  input.write("book.csv", "Name,Phone\nAn,0438251234\nBinh,12\n");
  const std::string open = (input.path() / "open.vcf").string();
  const std::string book = (input.path() / "book.csv").string();
  const std::string import = "--data " + quoted(data.path().string()) + " private import --dry-run ";
  const struct {
    const char* environment;
    std::string file;
    std::string said;
  } cases[] = {
      {"LANG=C.UTF-8", open,
       "kestreldir: " + open + ": line 1: the vCard that begins here has no END:VCARD; nothing imported\n"},
      {"LANG=vi_VN.UTF-8", open,
       "kestreldir: " + open + ": dòng 1: vCard bắt đầu ở đây không có END:VCARD; không nhập gì\n"},
      {"LANG=C.UTF-8", book,
       "line 3: Binh: 12: no known area code, not stored\n"
       "would add 1 private subscriber, would replace 0; skipped 0; not stored: 1 number, 0 contacts (of 2 contacts in " +
           book + ")\n"},
      {"LANG=vi_VN.UTF-8", book,
       "dòng 3: Binh: 12: không có mã vùng đã biết, không lưu\n"
       "sẽ thêm 1 thuê bao riêng, sẽ thay 0; bỏ qua 0; không lưu: 1 số, 0 liên hệ (trong số 2 liên hệ ở " + book + ")\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(said(c.environment, import + quoted(c.file)), c.said) << c.environment;
}

// The system's own words in a failure (strerror) come in the locale's language too, also for
// the commands that leave the character set alone.
TEST(Language, TheSystemsMessagesFollowTheLocale) {
  if (!std::filesystem::exists("/usr/share/locale/vi/LC_MESSAGES/libc.mo")) GTEST_SKIP() << "no Vietnamese system messages";
  TestFolder data;
  const std::string folder = "--data " + quoted(data.path().string());
  ASSERT_EQ(disttest::output(quoted(KESTRELDIR_PATH) + " " + folder + " private add --area 4 38251234 An B"), "updated\n");
  for (const char* command : {" areas", " private list"}) {
    const std::string said = disttest::output("env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=vi_VN.UTF-8 " +
                                              quoted(KESTRELDIR_PATH) + " " + folder + command + " 2>&1 >/dev/full");
    EXPECT_EQ(said.rfind("kestreldir: đầu ra chuẩn: lỗi ghi: ", 0), 0u) << command << ": " << said;
    EXPECT_EQ(said.find("No space"), std::string::npos) << command << ": " << said;
  }
}

TEST(Language, EveryTextOfTheToolHasItsVietnamese) {
  const std::string help = said("LANG=vi_VN.UTF-8", "--help");
  EXPECT_NE(help.find("Cách dùng: kestreldir"), std::string::npos) << help;
  EXPECT_EQ(help.find("Usage"), std::string::npos) << help;
  EXPECT_NE(said("LANG=vi_VN.UTF-8", "frobnicate").find("lệnh không rõ 'frobnicate'"), std::string::npos);
}

}  // namespace
