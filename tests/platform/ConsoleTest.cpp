#include <cstdio>
#include <string>

#include "DeviceFixture.h"
#include "SampleProgram.h"
#include "platform/Script.h"
#include "views/console/ConsoleRender.h"
#include "views/console/ConsoleView.h"

namespace {

class ConsoleTest : public devicetest::DeviceFixture {
 protected:
  // Runs the sample with a `render` command that keeps what the console would show.
  std::vector<std::string> renders(std::string_view script) {
    std::vector<std::string> out;
    platform::registerScriptCommand("render", [&out](std::string_view) {
      out.push_back(views::console::renderFront());
      return std::string();
    });
    HINSTANCE module = registerResources(sample::resources());
    runScript([module] { return sample::run(module); }, script);
    platform::unregisterScriptCommand("render");
    return out;
  }
};

void expectLines(const std::string& text, const std::vector<std::string>& lines) {
  for (const auto& line : lines) EXPECT_NE(text.find(line + "\n"), std::string::npos) << line << " in\n" << text;
}

TEST_F(ConsoleTest, RendersTheDialogInFront) {
  const auto shown = renders("type 10 Ann\nselect 12 1\ntap 13\nrender\n");
  ASSERT_EQ(shown.size(), 1u);
  expectLines(shown[0], {
                            "== Sample == [ok]",
                            "  [10] edit \"Ann\"",
                            "  [11] button \"Greet\"",
                            "        0 \"red\"",
                            "      > 1 \"green\"",
                            "  [13] [x] \"Remember\" (focused)",
                            "  menu bar:",
                            "    201 \"Menu\"",
                            "      302 \"Ask\"",
                            "    202 \"Quit\"",
                            "tray: 7",
                        });
  // Template order.
  EXPECT_LT(shown[0].find("[10]"), shown[0].find("[11]"));
  EXPECT_LT(shown[0].find("[13]"), shown[0].find("[15]"));
}

TEST_F(ConsoleTest, RendersAMessageBoxThatIsUp) {
  const auto shown = renders("menu 302\nrender\nanswer OK\nrender\n");
  ASSERT_EQ(shown.size(), 2u);
  expectLines(shown[0], {"message box \"Sample\": \"Sure?\"", "  [OK] [CANCEL]"});
  EXPECT_EQ(shown[1].find("message box"), std::string::npos);
  expectLines(shown[1], {"  [14] static \"yes\""});
}

TEST_F(ConsoleTest, PromptsAfterEveryCommandWithTheFrontWindow) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  views::console::ConsoleView view(file);
  view.start();
  std::vector<std::unique_ptr<platform::script::LineInput>> inputs;
  inputs.push_back(std::make_unique<platform::script::TextLines>("menu 303\nok\n# the end\n"));
  platform::script::ScriptRunner runner(std::move(inputs), {[&view] { view.beforeRead(); }, [&view](std::string_view line, bool typed) { view.beforeCommand(line, typed); }});
  runner.start();
  HINSTANCE module = registerResources(sample::resources());
  sample::run(module);
  runner.stop();
  // A line typed at a terminal is on the screen already.
  view.beforeRead();
  view.beforeCommand("typed here", true);
  view.stop();
  std::rewind(file);
  std::string text;
  char chunk[512];
  while (std::size_t n = std::fread(chunk, 1, sizeof chunk, file)) text.append(chunk, n);
  std::fclose(file);
  // At the start, after the child opened, and after it closed.
  const auto first = text.find("== Sample ==");
  const auto child = text.find("== Child ==");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(child, std::string::npos);
  EXPECT_LT(first, child);
  EXPECT_NE(text.find("== Sample ==", child), std::string::npos);
  // The script's lines are shown after their prompts.
  for (const char* line : {"> menu 303\n", "> ok\n", "> # the end\n"}) EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_EQ(text.find("typed here"), std::string::npos);
  EXPECT_EQ(text.find("== Child ==", child + 1), std::string::npos);
}

}  // namespace
