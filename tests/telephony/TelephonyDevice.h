#pragma once
// A fresh device per test with the program's resources, the settings at their defaults on a
// data folder of the test's own, and a stand-in main window: edits 1012 and 1014, the line
// monitor's commands and the hotkeys dispatched to the call flow as the main window does,
// every command it gets recorded. Message boxes are answered as they come up and logged.

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "device/types.h"
#include "platform/CoreFixture.h"
#include "platform/EventSource.h"
#include "platform/Model.h"

// Answers each message box that comes up, with the answers queued (then IDOK). Added to the
// booted device's pump by the fixture.
class BoxAnswerer : public platform::EventSource {
 public:
  std::deque<int> answers;

  platform::SourcePriority priority() const override { return platform::SourcePriority::idle; }
  int timeoutMs() const override { return platform::model::messageBoxes().empty() ? -1 : 0; }
  bool dispatchReady() override;
};

// What a test expects of a box.
struct ExpectedBox {
  std::u16string text;
  std::u16string caption;
  UINT type;
  bool ownedByMainWindow = false;
};

class TelephonyDevice : public coretest::CoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Pumps until no line event waits.
  void deliverLineEvents();
  // The boxes shown since the last call, checked against expected.
  void expectBoxes(const std::vector<ExpectedBox>& expected);
  // A private subscriber in the test's data folder.
  void addPrivateSubscriber(INT areaCode, INT localNumber, const std::u16string& name, const std::u16string& address);
  std::u16string controlText(HWND window, int id) const;
  // The control of a window as the model shows it; empty when there is none.
  platform::ControlView control(HWND window, int id) const;

  HINSTANCE instance = nullptr;
  HWND mainWindow = nullptr;
  std::vector<WORD> commands;  // WM_COMMAND ids the main window got, in order
  std::optional<bool> phoneWindowShownAtCallEnd;  // right after the last CallEnded was handled
  BoxAnswerer boxes;
};

inline constexpr LPCWSTR testDataFolder = u"\\DB";
