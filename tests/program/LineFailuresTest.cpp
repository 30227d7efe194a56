// What a person sees when the phone's line cannot be watched: each box of the line monitor at
// start-up and at Exit, set up by the script's line commands on the running program.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramProcess.h"

namespace programtest {
namespace {

struct Box {
  const char* text;
  const char* caption;
  const char* buttons;
  const char* answer;  // null: still up at the dump
};

const Box initTapiReturn{"INITTAPI RETURN", "ERROR", "OK", "OK"};
const Box closeLine1{"CLOSELINE1", "error", "OK", "OK"};
const Box closeLine2{"CLOSELINE2", "error", "OK", "OK"};

TEST_F(ProgramProcess, EveryBoxOfTheLineMonitorAsTheProgramShowsIt) {
  struct Case {
    const char* script;  // ends in the one dump
    std::vector<Box> boxes;
    long long openLines;
  };
  const Case cases[] = {
      {"line reinit 3\ndump\n", {}, 1},
      {"line devices none\nanswer OK\nanswer OK\ndump\n", {{"INITTAPI", "ERROR", "OK", "OK"}, initTapiReturn}, 0},
      {"line fail initialize\nanswer OK\ndump\n", {initTapiReturn}, 0},
      {"line devices voice,voice\nline fail negotiate 0\nanswer OK\ndump\n", {{"SELECTLINE", "ERROR", "OK", "OK"}}, 1},
      {"line devices voice,voice\nline fail caps 1\nanswer OK\ndump\n",
       {{"lineNegotiateAPIVersion", "ERROR", "OK", "OK"}}, 1},
      {"line devices data,data\ndump\n", {}, 0},
      {"line fail open\nanswer OK\ndump\n", {{"LINEOPEN RETURN", "ERROR", "OK", "OK"}}, 0},
      {"line fail status\nanswer OK\ndump\n", {{"LINESETSTATUSMESSAGE", "ERROR", "OK", "OK"}}, 0},
      {"line fail status\nline fail close\nanswer OK\nanswer OK\ndump\n",
       {{"LINESETSTATUSMESSAGE", "ERROR", "OK", "OK"}, closeLine1}, 0},
      {"line fail status\nline fail close\nline fail shutdown\nanswer OK\nanswer OK\nanswer OK\ndump\n",
       {{"LINESETSTATUSMESSAGE", "ERROR", "OK", "OK"}, closeLine1, closeLine2}, 1},
      // Exit stops the monitor: a close that fails leaves the line open and shuts nothing down.
      {"line fail close\ntray 5000\ntap 2\ndump\n", {{"CLOSELINE1", "error", "OK", nullptr}}, 1},
      {"line fail shutdown\ntray 5000\ntap 2\ndump\n", {{"CLOSELINE2", "error", "OK", nullptr}}, 0},
      {"line devices data\ntray 5000\ntap 2\ndump\n", {{"CLOSELINE1", "error", "OK", nullptr}}, 0},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(device);
    const bool boxUp = !c.boxes.empty() && !c.boxes.back().answer;
    const ProgramRun r = run(std::string(c.script) + (boxUp ? "answer OK\n" : ""));
    EXPECT_EQ(r.exitCode, 1) << c.script;
    EXPECT_EQ(r.err.find("script:"), std::string::npos) << c.script << r.err;
    ASSERT_EQ(r.dumps.size(), 1u) << c.script << r.err;
    const Json& d = r.dumps[0];
    EXPECT_EQ(d["line"]["openLines"].integer(), c.openLines) << c.script;
    const Json& boxes = d["messageBoxes"];
    ASSERT_EQ(boxes.size(), c.boxes.size()) << c.script;
    for (std::size_t i = 0; i < c.boxes.size(); ++i) {
      const Box& box = c.boxes[i];
      EXPECT_EQ(boxes[i]["text"].string, box.text) << c.script;
      EXPECT_EQ(boxes[i]["caption"].string, box.caption) << c.script;
      EXPECT_EQ(boxes[i]["buttons"].string, box.buttons) << c.script;
      EXPECT_EQ(boxes[i]["owner"].integer(), 0) << c.script;
      if (box.answer) EXPECT_EQ(boxes[i]["answer"].string, box.answer) << c.script;
      else EXPECT_TRUE(boxes[i]["answer"].isNull()) << c.script;
    }
  }
  // The caller's number still arrives after both answers outgrew their first buffers.
  const ProgramRun grown = run("line extra caps 3000\nline extra callinfo 4000\nring 0838225678\nkey RETURN\ndump\n");
  ASSERT_EQ(grown.dumps.size(), 1u) << grown.err;
  EXPECT_EQ(grown.dumps[0]["windows"].find("template", 130)["controls"].find("id", 1001)["text"].string,
            "Thông tin thuê bao 0838225678");
}

// A close request leaves the line as it is: nothing is stopped, so a failing close says nothing.
TEST_F(ProgramProcess, ACloseRequestDoesNotStopTheLine) {
  const ProgramRun r = run("line fail close\ntray 5000\nclose\n", "--view console");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.err.find("script:"), std::string::npos) << r.err;
  std::string out;
  for (const std::string& line : r.out) out += line + "\n";
  EXPECT_EQ(out.find("CLOSELINE"), std::string::npos) << out;
}

}  // namespace
}  // namespace programtest
