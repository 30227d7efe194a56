/*
 * Runs the sample program on short scripts inside the test process and checks the text the console
 * view makes of it, with no real terminal involved. Text is gathered in two ways: a temporary
 * script command stores what the renderer returns, or a view writes to a temporary file that is
 * read back after it stops. Completion is also asked from inside a running script, because it
 * depends on the window in front. The colour tests need no device and pass tables straight to the
 * functions.
 */
#include <cstdio>
#include <string>

#include "DeviceFixture.h"
#include "SampleProgram.h"
#include "platform/Script.h"
#include "views/console/ConsoleRender.h"
#include "views/console/ConsoleCompletion.h"
#include "views/console/ConsoleView.h"
#include "views/console/TerminalColours.h"
#include "device/wingdi.h"
#include "device/winuser.h"
#include "platform/Input.h"

namespace {

class ConsoleTest : public devicetest::DeviceFixture {
 protected:
  // Runs the sample with a `render` command that keeps what the console would show.
  std::vector<std::string> renders(std::string_view script) {
    std::vector<std::string> out;
    // The command writes into the local vector by reference, so it has to be unregistered before
    // this function returns.
    platform::registerScriptCommand("render", [&out](std::string_view) {
      out.push_back(views::console::renderFront());
      return std::string();
    });
    HINSTANCE module = registerResources(sample::resources());
    runScript([module] { return sample::run(module); }, script);
    platform::unregisterScriptCommand("render");
    return out;
  }

  // What a console view printed while the sample ran the script.
  std::string viewed(bool interactive, views::console::ColourDepth colours, std::string_view script) {
    std::FILE* file = std::tmpfile();
    // A function that returns a value cannot use ASSERT_NE, hence the check followed by an early
    // return.
    EXPECT_NE(file, nullptr);
    if (!file) return {};
    views::console::ConsoleView view(file, interactive, colours);
    view.start();
    std::vector<std::unique_ptr<platform::script::LineInput>> inputs;
    inputs.push_back(std::make_unique<platform::script::TextLines>(script));
    // Both callbacks hold the view by reference. The view is declared first so that it outlives
    // the runner, and the runner is stopped before the view is.
    platform::script::ScriptRunner runner(std::move(inputs),
                                          {[&view] { view.beforeRead(); },
                                           [&view](std::string_view line, bool typed) { view.beforeCommand(line, typed); }});
    runner.start();
    HINSTANCE module = registerResources(sample::resources());
    sample::run(module);
    runner.stop();
    view.stop();
    // The stream stands at its end after the writing, and C requires a repositioning between
    // writing and reading the same stream.
    std::rewind(file);
    std::string text;
    char chunk[512];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, file)) text.append(chunk, n);
    std::fclose(file);
    return text;
  }
};

// Each line is searched for together with its newline, so nothing may follow it on its row. The
// start is not anchored, and the order of the lines is not checked.
void expectLines(const std::string& text, const std::vector<std::string>& lines) {
  for (const auto& line : lines) EXPECT_NE(text.find(line + "\n"), std::string::npos) << line << " in\n" << text;
}

TEST_F(ConsoleTest, RendersTheDialogInFront) {
  const auto shown = renders("type 10 A\x1B[2J\xC2\x9B\xE2\x80\xAE" "B\nrender\n");
  ASSERT_EQ(shown.size(), 1u);
  expectLines(shown[0], {"  [10] edit \"A\\u001b[2J\\u009b\\u202eB\" (focused)"});
  EXPECT_EQ(shown[0].find('\x1B'), std::string::npos);
}

TEST_F(ConsoleTest, RendersAMessageBoxThatIsUp) {
  const auto shown = renders("menu 302\nrender\nanswer OK\nrender\n");
  // The first rendering happens while the box is up and the second after the answer, both within
  // one run of the sample.
  ASSERT_EQ(shown.size(), 2u);
  expectLines(shown[0], {"message box \"Sample\": \"Sure?\"", "  [OK] [CANCEL]"});
  EXPECT_EQ(shown[1].find("message box"), std::string::npos);
  // The static text shows that the answer reached the program, not only that the box went away.
  expectLines(shown[1], {"  [14] static \"yes\""});
}

// Moves on by one character after each match, so overlapping matches count too: "aa" occurs twice
// in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(ConsoleTest, FedFromAFileItPrintsTheWindowAfterEveryCommandAndNoPrompt) {
  // Blank and comment lines run nothing and draw nothing.
  const std::string text =
      viewed(false, views::console::ColourDepth::none, "menu 303\n\n# the child\nok\n# the end\n");
  // At the start, after the child opened, and after it closed.
  const auto first = text.find("== Sample ==");
  const auto child = text.find("== Child ==");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(child, std::string::npos);
  EXPECT_LT(first, child);
  // The search starts at the child's heading, so it can only find a drawing of the sample made
  // after the child opened.
  EXPECT_NE(text.find("== Sample ==", child), std::string::npos);
  EXPECT_EQ(occurrences(text, "== Child =="), 1u) << text;
  EXPECT_EQ(occurrences(text, "== Sample =="), 2u) << text;
  // The script's lines after their prompts, as a transcript; no prompt is left waiting.
  for (const char* line : {"> menu 303\n", "> ok\n", "> # the child\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  // A prompt directly followed by a newline would be one that was left without a command.
  for (auto at = text.find("> "); at != std::string::npos; at = text.find("> ", at + 1)) {
    EXPECT_NE(text[at + 2], '\n') << text.substr(at);
  }
  // Covers a prompt at the very end of the text, where the loop above reads the terminating null
  // character and passes.
  EXPECT_NE(text.back(), ' ');
  EXPECT_EQ(text.find('\033'), std::string::npos) << text;
}

// Calls the view by hand in the order a runner would. The flag marks a typed line, which the
// terminal has already echoed; a line that was played is written after its prompt.
TEST_F(ConsoleTest, ALineTypedAtATerminalIsNotShownAgain) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  views::console::ConsoleView view(file, false, views::console::ColourDepth::none);
  view.start();
  view.beforeRead();
  view.beforeCommand("typed here", true);
  view.beforeRead();
  view.beforeCommand("played here", false);
  view.stop();
  std::rewind(file);
  std::string text(4096, '\0');
  // Shrinks the buffer to the bytes read, so the searches see no padding.
  text.resize(std::fread(text.data(), 1, text.size(), file));
  std::fclose(file);
  EXPECT_EQ(text.find("typed here"), std::string::npos) << text;
  EXPECT_NE(text.find("> played here\n"), std::string::npos) << text;
}

TEST_F(ConsoleTest, AtATerminalItDrawsInPlaceWithTheLastCommandsOutputBelow) {
  const std::string text = viewed(true, views::console::ColourDepth::trueColour, "help\ntap 99\ntype 10 Ann\ntap 11\n");
  // The screen is cleared once; every later drawing starts at the top and clears what is left.
  EXPECT_EQ(occurrences(text, "\033[2J"), 1u);
  // Every move to the top is paired with a clear to the end of the screen. The full clear
  // "\033[2J" does not match "\033[J", so it does not disturb the count.
  EXPECT_EQ(occurrences(text, "\033[H"), occurrences(text, "\033[J"));
  EXPECT_GE(occurrences(text, "\033[H"), 4u) << text;
  // help's lines under the window after help, the error under it after the failed tap, and
  // neither after the type that followed.
  const auto afterHelp = text.find("tap ID");
  const auto error = text.find("the window in front has no control 99");
  const auto typed = text.find("[10] edit \"Ann\"");
  ASSERT_NE(afterHelp, std::string::npos) << text;
  ASSERT_NE(error, std::string::npos) << text;
  ASSERT_NE(typed, std::string::npos) << text;
  EXPECT_LT(afterHelp, error);
  EXPECT_LT(error, typed);
  // Searching from the error onwards proves that help's output was replaced, not kept above the
  // newer message.
  EXPECT_EQ(text.find("tap ID", error), std::string::npos);
  EXPECT_EQ(text.find("no control 99", typed), std::string::npos);
}

TEST_F(ConsoleTest, CompletesCommandNamesAndWhatTheFrontWindowHolds) {
  struct Case {
    std::string before;
    std::string word;
    std::vector<std::string> offered;
  } cases[] = {
      {"", "ty", {"type"}},
      {"", "ta", {"tap", "tab"}},  // in the order of the help
      {"", "ans", {"answer"}},  // a built-in and a registered command: once
      {"", "hang", {"hangup"}},
      {"tap ", "1", {"10", "11", "12", "13", "14", "15"}},
      {"type ", "10", {"10"}},
      {"menu ", "3", {"301", "302", "303"}},
      {"menu ", "20", {"201", "202"}},
      {"tray ", "", {"7"}},
      {"key ", "R", {"RETURN", "RIGHT"}},
      {"answer ", "", {"OK", "CANCEL"}},
      {"tap 10 ", "", {}},
      {"rotate ", "", {}},
  };
  std::vector<std::vector<std::string>> got;
  // The completions are asked for from a script command so that the sample's dialog exists and is
  // in front at that moment. The results are only stored here and are compared after the run.
  platform::registerScriptCommand("complete-all", [&](std::string_view) {
    for (const Case& c : cases) got.push_back(views::console::completionsFor(c.before, c.word));
    return std::string();
  });
  HINSTANCE module = registerResources(sample::resources());
  runScript([module] { return sample::run(module); }, "complete-all\n");
  platform::unregisterScriptCommand("complete-all");
  // Without this a command that never ran would pass, since the loop below goes over the results
  // and not the cases.
  ASSERT_EQ(got.size(), std::size(cases));
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i], cases[i].offered) << "'" << cases[i].before << "' + '" << cases[i].word << "'";
  }
}

}  // namespace

namespace {

using views::console::ColourDepth;

// COLORTERM raises the depth only when TERM already allows colour: "dumb" or a missing TERM gives
// none even with "truecolor". Output that is not a terminal gets none as well, and so does a
// noColor of "1".
TEST(ConsoleColours, TheTerminalsOwnWordDecidesHowManyColours) {
  struct Case {
    bool terminal;
    const char* term;
    const char* colorTerm;
    const char* noColor;
    ColourDepth depth;
  } cases[] = {
      {true, "xterm-256color", "truecolor", nullptr, ColourDepth::trueColour},
      {true, "tmux-256color", "24bit", nullptr, ColourDepth::trueColour},
      {true, "xterm-256color", nullptr, nullptr, ColourDepth::palette256},
      {true, "xterm", nullptr, nullptr, ColourDepth::none},
      {true, "dumb", "truecolor", nullptr, ColourDepth::none},
      {true, nullptr, "truecolor", nullptr, ColourDepth::none},
      {true, "xterm-256color", "truecolor", "1", ColourDepth::none},
      {true, "xterm-256color", nullptr, "", ColourDepth::palette256},
      {false, "xterm-256color", "truecolor", nullptr, ColourDepth::none},
  };
  for (const Case& c : cases) {
    // Streaming a null char pointer is undefined, so the failure message replaces missing values.
    EXPECT_EQ(views::console::colourDepth(c.terminal, c.term, c.colorTerm, c.noColor), c.depth)
        << (c.term ? c.term : "(no TERM)") << " " << (c.colorTerm ? c.colorTerm : "");
  }
}

TEST(ConsoleColours, ThemeLinesArePaintedAsTheDialogAnswered) {
  // Text 128, 0, 0 on 140, 180, 225; buttons black on 255, 255, 225.
  std::vector<platform::ColourAnswer> answers = {
      {WM_CTLCOLORDLG, true, 0x00000080, TRANSPARENT, 0, 0x00E1B48C},
      {WM_CTLCOLORSTATIC, true, 0x00000080, TRANSPARENT, 0, 0x00E1B48C},
      {WM_CTLCOLORBTN, true, 0x00000000, TRANSPARENT, 0, 0x00E1FFFF},
  };
  // A COLORREF keeps red in its lowest byte, so 0x00E1B48C is red 140, green 180, blue 225.
  const auto paints = views::console::paintsFrom(answers);
  const std::vector<views::console::RenderedLine> lines = {
      {"== Tìm ==", views::console::LineRole::dialog},
      {"  [1] button \"OK\"", views::console::LineRole::button},
      {"  [2] edit \"\"", views::console::LineRole::plain},
  };
  EXPECT_EQ(views::console::paintLines(lines, paints, ColourDepth::trueColour),
            "\033[38;2;128;0;0;48;2;140;180;225m== Tìm ==        \033[0m\n"
            "\033[38;2;0;0;0;48;2;255;255;225m  [1] button \"OK\"\033[0m\n"
            "  [2] edit \"\"\n");
  // The 22 bytes are the 19 of the colour sequence and "== ". In the 6 by 6 by 6 cube, 128, 0, 0
  // becomes 16 + 36*2 = 88, and 140, 180, 225 becomes 16 + 36*2 + 6*3 + 4 = 110.
  EXPECT_EQ(views::console::paintLines(lines, paints, ColourDepth::palette256).substr(0, 22),
            "\033[38;5;88;48;5;110m== ");
  EXPECT_EQ(views::console::paintLines(lines, paints, ColourDepth::none),
            "== Tìm ==\n  [1] button \"OK\"\n  [2] edit \"\"\n");
  // A dialog that does not answer keeps the terminal's colours.
  EXPECT_EQ(views::console::paintLines(lines, views::console::paintsFrom({}), ColourDepth::trueColour),
            "== Tìm ==\n  [1] button \"OK\"\n  [2] edit \"\"\n");
  // White is the last cube entry, 16 + 36*5 + 6*5 + 5 = 231, and black is the first, 16.
  EXPECT_EQ(views::console::paletteIndex(0x00FFFFFF), 231);
  EXPECT_EQ(views::console::paletteIndex(0x00000000), 16);
}

}  // namespace
