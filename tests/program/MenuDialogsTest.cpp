#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramProcess.h"

namespace programtest {
namespace {

const Json& controlOf(const Json& dump, long long templateId, long long id) {
  return dump["windows"].find("template", templateId)["controls"].find("id", id);
}

std::vector<std::string> itemsOf(const Json& control) {
  std::vector<std::string> out;
  for (const Json& item : control["items"].array) out.push_back(item.string);
  return out;
}

// The menu's dialogs as a person uses them on the sample directory, read back from the dumps.
TEST_F(ProgramProcess, MenuDialogsOverTheSampleDirectory) {
  const ProgramRun r = run(
      "tray 5000\n"
      // Options: the SKY colours and the data folder chosen in the picker.
      "menu 32775\nselect 1019 4\ntap 1039\nselect 1043 4\ndump\ntap 1\ntap 1\n"
      // Extended search for nguyễn, three a page, and the next page.
      "menu 32778\ntype 1059 nguyễn\ntype 1060 3\ntap 1\ndump\ntap 1063\ndump\ntap 2\ntap 2\n"
      // The area codes, then a private subscriber added and looked up.
      "menu 32780\nselect 1056 1\ndump\ntap 2\n"
      "menu 32782\ntype 1012 38250000\ntype 1061 Chị Mai\ntype 1072 Số 3 ngõ 5\ntap 1\ndump\nanswer OK\ntap 2\n"
      "type 1012 0438250000\ntap 1013\ndump\n"
      // Exit writes the changed options.
      "tap 2\n");
  ASSERT_EQ(r.dumps.size(), 6u) << r.err;
  const std::string chosen = "\\Storage Card\\KestrelCallerBox\\DB\\";
  EXPECT_EQ(controlOf(r.dumps[0], 142, 1045)["text"].string, chosen);

  const Json& firstPage = controlOf(r.dumps[1], 140, 1065);
  const Json& secondPage = controlOf(r.dumps[2], 140, 1065);
  ASSERT_EQ(firstPage["items"].size(), 3u);
  EXPECT_EQ(firstPage["selected"].integer(), 0);
  EXPECT_EQ(controlOf(r.dumps[1], 140, 1071)["text"].string, "3");
  EXPECT_TRUE(controlOf(r.dumps[1], 140, 1063)["enabled"].boolean);
  EXPECT_NE(controlOf(r.dumps[1], 140, 1053)["text"].string.find("Thành phố Hà Nội"), std::string::npos);
  ASSERT_GT(secondPage["items"].size(), 0u);
  for (const std::string& line : itemsOf(secondPage)) {
    EXPECT_EQ(line.rfind("04", 0), 0u) << line;
    for (const std::string& before : itemsOf(firstPage)) EXPECT_NE(line, before);  // the page goes on
  }

  EXPECT_EQ(controlOf(r.dumps[3], 148, 1016)["text"].string, "08");
  EXPECT_EQ(controlOf(r.dumps[3], 148, 1071)["text"].string, "Dữ liệu sẵn sàng");

  const Json& boxes = r.dumps[4]["messageBoxes"];
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["text"].string, "Cập nhật thành công");
  EXPECT_EQ(boxes[0]["caption"].string, "KestrelCallerBox");
  EXPECT_EQ(controlOf(r.dumps[5], 129, 1014)["text"].string,
            "Tên thuê bao: Chị Mai \r\nĐịa chỉ thuê bao: Số 3 ngõ 5 - Thành phố Hà Nội");

  const ProgramRun after = run("dump\n");
  ASSERT_EQ(after.dumps.size(), 1u);
  EXPECT_EQ(registryValue(after.dumps[0], "SkinID")["number"].integer(), 4);
  EXPECT_EQ(registryValue(after.dumps[0], "Path")["text"].string, chosen);
}

}  // namespace
}  // namespace programtest
