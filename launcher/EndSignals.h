#pragma once
// SIGTERM, SIGINT and SIGHUP as the device's close request: the program's windows are asked to
// close, as at the end of a script, so that it ends by its own close sequence (its tray icon
// goes, its line closes). A second signal while it closes ends the process at once.

#include <memory>

#include "platform/EventSource.h"

namespace platform::script {
class ScriptRunner;
}

namespace platform::launcher {

class EndSignals : public EventSource {
 public:
  EndSignals();
  ~EndSignals() override;
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  // Catches the signals and joins the pump; stop gives them back as they were.
  void start();
  void stop();

  int descriptor() const override;
  bool dispatchReady() override;

 private:
  bool started_ = false;
  std::unique_ptr<script::ScriptRunner> closer_;
};

}  // namespace platform::launcher
