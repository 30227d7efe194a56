#pragma once
// Runs scripts as an idle event source: the next command runs whenever the GUI thread has
// nothing else to dispatch, inside whichever loop is running, so that a command opening a
// modal dialog lets the following commands act on it. When every input has ended, the
// runner asks the window in front to close, again and again, until the program ends.

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "device/types.h"
#include "platform/EventSource.h"
#include "script/LineInput.h"

namespace platform::script {

class ScriptRunner : public EventSource {
 public:
  struct Hooks {
    // Each time the runner is about to wait for the next line after a command ran (and once
    // at the start): the console view draws the window in front and its prompt here.
    std::function<void()> beforeRead;
    // Right before a line runs, with the line and whether a person typed it at a terminal.
    std::function<void(std::string_view line, bool typedAtTerminal)> beforeCommand;
  };

  explicit ScriptRunner(std::vector<std::unique_ptr<LineInput>> inputs, Hooks hooks = {});
  ~ScriptRunner() override;
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // Runs the script's first lines while they set the device up (ScriptCommandInfo), before
  // anything else, then joins the GUI thread's pump; stop leaves it.
  void start();
  void stop();
  // From now on the first line that cannot be carried out ends the run: no later line runs,
  // and the program is asked to close.
  void setStrict(bool strict) { strict_ = strict; }

  SourcePriority priority() const override { return SourcePriority::idle; }
  int descriptor() const override;
  int timeoutMs() const override;
  bool dispatchReady() override;

  bool inputEnded() const;
  // A line could not be carried out (with strict, the one that ended the run).
  bool lineFailed() const { return lineFailed_; }
  // A command ran once the program was up (the lines setting the device up apart).
  bool commandRan() const { return commandRan_; }

  // The same window asked this many times without closing is destroyed.
  static constexpr int closeAttemptsPerWindow = 8;

 private:
  using Clock = std::chrono::steady_clock;

  LineInput* currentInput() const;
  void runSetUpLines();
  void runLine(std::string_view line, int number);
  bool runNextLine();
  bool closeFront();

  std::vector<std::unique_ptr<LineInput>> inputs_;
  Hooks hooks_;
  bool started_ = false;
  bool readPending_ = true;  // a command ran since the last BeforeRead
  std::optional<std::string> heldLine_;  // read by runSetUpLines and not setting the device up
  int heldNumber_ = 0;
  bool lineFailed_ = false;
  bool commandRan_ = false;
  bool strict_ = false;
  std::optional<Clock::time_point> sleepUntil_;
  std::function<bool()> until_;  // with sleepUntil_ its deadline
  std::function<std::string()> untilError_;  // the failed line's report, at the deadline
  HWND closeTarget_ = nullptr;
  int closeAttempts_ = 0;
  int closeRounds_ = 0;
  bool quitPosted_ = false;
};

}  // namespace platform::script
