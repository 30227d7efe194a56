#pragma once
// A fresh device per test, dialog procedures given as lambdas, and a source of steps that
// acts like a person while a modal loop runs.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "device/winuser.h"
#include "platform/Device.h"
#include "platform/DialogTemplate.h"
#include "platform/EventSource.h"
#include "platform/Resources.h"

namespace coretest {

using Handler = std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)>;

// Procedures by window, bound at WM_INITDIALOG from the creation parameter (a Handler*).
inline std::map<HWND, Handler*>& boundHandlers() {
  static std::map<HWND, Handler*> handlers;
  return handlers;
}

inline INT_PTR CALLBACK handlerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) boundHandlers()[hwnd] = reinterpret_cast<Handler*>(lParam);
  auto it = boundHandlers().find(hwnd);
  if (it == boundHandlers().end() || !it->second || !*it->second) return FALSE;
  Handler* h = it->second;
  const INT_PTR r = (*h)(hwnd, msg, wParam, lParam);
  if (msg == WM_DESTROY) boundHandlers().erase(hwnd);
  return r;
}

inline LPARAM param(Handler& h) { return reinterpret_cast<LPARAM>(&h); }

// Runs one step each time the pump asks, like a person acting between loop rounds.
class StepSource : public platform::EventSource {
 public:
  StepSource() { platform::addEventSource(this); }
  ~StepSource() override { platform::removeEventSource(this); }
  void then(std::function<void()> step) { steps_.push_back(std::move(step)); }
  bool done() const { return steps_.empty(); }
  platform::SourcePriority priority() const override { return platform::SourcePriority::idle; }
  int timeoutMs() const override { return steps_.empty() ? -1 : 0; }
  bool dispatchReady() override {
    if (steps_.empty()) return false;
    auto step = std::move(steps_.front());
    steps_.pop_front();
    step();
    return true;
  }

 private:
  std::deque<std::function<void()>> steps_;
};

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root_ = std::filesystem::temp_directory_path() / ("kcb-core-" + std::to_string(rd()));
    std::filesystem::create_directories(root_);
    platform::DeviceOptions options;
    options.root = root_;
    ASSERT_TRUE(platform::bootDevice(options));
  }
  void TearDown() override {
    platform::shutdownDevice();
    boundHandlers().clear();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // A module whose dialog `id` is the given template.
  HINSTANCE moduleWith(std::map<WORD, std::vector<BYTE>> dialogs, bool highResolutionAware = false) {
    auto table = std::make_shared<platform::ResourceTable>();
    table->dialogs = std::move(dialogs);
    table->highResolutionAware = highResolutionAware;
    return platform::registerModule(table);
  }

  std::filesystem::path root_;
};

inline platform::TemplateName text(const std::u16string& s) { return platform::TemplateName::named(s); }

// A small dialog: a default push button 1, a push button 2, and what the caller adds.
inline platform::DialogTemplateBuilder smallDialog(const std::u16string& title = u"Test") {
  using platform::ControlClass;
  platform::DialogTemplateBuilder b;
  b.style(WS_POPUP | WS_CAPTION).rect(0, 0, 160, 200).title(title).font(8, u"Tahoma");
  b.control(ControlClass::button, IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 170, 50, 14, text(u"OK"));
  b.control(ControlClass::button, IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 70, 170, 50, 14,
            text(u"Cancel"));
  return b;
}

}  // namespace coretest
