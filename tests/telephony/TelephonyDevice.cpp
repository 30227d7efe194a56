/*
 * Sets up the program's shared state for a test and takes it down again. SetUp registers the
 * resources with one added template, resets settings, theme and call state, then creates the
 * window whose procedure records commands and hands call events and hotkeys to the call flow.
 * File-level pointers link that plain callback to the running fixture, so they are set before the
 * window exists and cleared first in TearDown. The remaining helpers pump line events, compare
 * logged message boxes, store subscribers and read controls.
 */
#include "TelephonyDevice.h"

#include <memory>

#include "dialogbase/MainWindowHandle.h"
#include "device/winbase.h"
#include "device/winuser.h"
#include "directory/PrivateStore.h"
#include "directory/SubscriberRecord.h"
#include "platform/DialogTemplate.h"
#include "platform/Input.h"
#include "platform/Pump.h"
#include "platform/Resources.h"
#include "platform/Telephony.h"
#include "resources/ProgramResources.h"
#include "resources/ResourceIds.h"
#include "settings/Settings.h"
#include "settings/Theme.h"
#include "telephony/CallFlow.h"
#include "telephony/CallUiState.h"
#include "telephony/LineMonitor.h"

namespace {

constexpr WORD standInTemplate = 900;

// Both pointers are null outside a running test, so the window procedure checks them before it
// writes.
std::vector<WORD>* recordedCommands = nullptr;
std::optional<bool>* phoneShownAtCallEnd = nullptr;

INT_PTR CALLBACK standInMainWindow(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      // Recorded before the dispatch, so a command sent from inside a handler is listed after the
      // one that caused it.
      if (recordedCommands) recordedCommands->push_back(LOWORD(wParam));
      switch (LOWORD(wParam)) {
        case CallStarted:
          onCallStarted();
          break;
        case CallEnded:
          onCallEnded();
          // Sampled as soon as onCallEnded returns, before later messages can show or hide the
          // phone. With no call window the optional keeps its previous value.
          if (HWND phone = platform::telephony::callWindow(); phone && phoneShownAtCallEnd)
            *phoneShownAtCallEnd = IsWindowVisible(phone) != 0;
          break;
        case OutgoingCall:
          onOutgoingCall();
          break;
        default:
          break;
      }
      return FALSE;
    case WM_HOTKEY:
      onHotkey(lParam);
      return FALSE;
    default:
      return FALSE;
  }
}

std::vector<BYTE> standInTemplateBytes() {
  using platform::ControlClass;
  platform::DialogTemplateBuilder b;
  b.style(WS_POPUP | WS_CAPTION).rect(0, 0, 163, 167).title(u"KestrelCallerBox 2.0.").font(8, u"MS Shell Dlg");
  b.control(ControlClass::edit, MainWindowControl::numberEdit, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 38, 8, 63,
            14);
  b.control(ControlClass::edit, MainWindowControl::infoEdit, WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, 7,
            43, 146, 89);
  return b.build();
}

}  // namespace

bool BoxAnswerer::dispatchReady() {
  if (platform::model::messageBoxes().empty()) return false;
  // One queued answer is used up per box, oldest first. With only IDNO queued, the first box gets
  // IDNO and a second one gets IDOK.
  int answer = IDOK;
  if (!answers.empty()) {
    answer = answers.front();
    answers.pop_front();
  }
  platform::input::answer(answer);
  return true;
}

void TelephonyDevice::SetUp() {
  CoreTest::SetUp();
  platform::addEventSource(&boxes);
  // Works on a copy, so adding the extra dialog leaves the built table as it was.
  auto table = std::make_shared<platform::ResourceTable>(*buildProgramResources());
  table->dialogs[standInTemplate] = standInTemplateBytes();
  instance = platform::registerModule(table);
  programInstance = instance;
  // These globals outlive a test, so they are reset before applyTheme, which must run after the
  // settings are in place.
  settings = Settings{};
  copySettingsText(settings.Path, testDataFolder);
  copySettingsText(settings.Caption, u"Phone - Incoming...");
  settings.HideDlg = 1;
  applyTheme();
  callUiState = CallUiState{};
  // Set ahead of CreateDialogParam because the procedure already receives messages while the
  // window is being created.
  recordedCommands = &commands;
  phoneShownAtCallEnd = &phoneWindowShownAtCallEnd;
  mainWindow = CreateDialogParam(instance, MAKEINTRESOURCE(standInTemplate), nullptr, standInMainWindow, 0);
  ASSERT_NE(mainWindow, nullptr);
  mainWindowHandle = mainWindow;
  // Drops whatever was logged during setup, so the first expectBoxes sees only the test's own
  // boxes.
  platform::model::takeMessageBoxLog();
}

void TelephonyDevice::TearDown() {
  recordedCommands = nullptr;
  phoneShownAtCallEnd = nullptr;
  mainWindowHandle = nullptr;
  programInstance = nullptr;
  lineMonitor = nullptr;
  releaseTheme();
  // The pump was given the address of a fixture member, so it has to let go of it before the
  // fixture is destroyed.
  platform::removeEventSource(&boxes);
  CoreTest::TearDown();
}

void TelephonyDevice::deliverLineEvents() {
  platform::runUntil([] { return !platform::telephony::lineEventsPending(); });
}

void TelephonyDevice::expectBoxes(const std::vector<ExpectedBox>& expected) {
  const std::vector<platform::MessageBoxView> shown = platform::model::takeMessageBoxLog();
  // The loop indexes expected by the position in shown, so the sizes must match first. A failed
  // ASSERT leaves this helper only; the calling test goes on.
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "box " << i);
    EXPECT_EQ(shown[i].text, expected[i].text);
    EXPECT_EQ(shown[i].caption, expected[i].caption);
    EXPECT_EQ(shown[i].type, expected[i].type);
    EXPECT_EQ(shown[i].owner, expected[i].ownedByMainWindow ? mainWindow : nullptr);
  }
}

void TelephonyDevice::addPrivateSubscriber(INT areaCode, INT localNumber, const std::u16string& name,
                                           const std::u16string& address) {
  // The result is ignored because the folder already exists when a test adds a second subscriber.
  CreateDirectory(testDataFolder, nullptr);
  SubscriberRecord record;
  record.clearTexts();
  record.areaCode = areaCode;
  record.localNumber = localNumber;
  // std::u16string::copy writes no terminator, so clearTexts has to run first, and the last unit
  // is left out of the copy.
  name.copy(record.name, SubscriberRecord::textCapacity - 1);
  address.copy(record.address, SubscriberRecord::textCapacity - 1);
  ASSERT_NE(appendPrivate(testDataFolder, record), 0);
}

std::u16string TelephonyDevice::controlText(HWND window, int id) const {
  // Zeroed so that a failed read yields an empty text.
  WCHAR text[1024] = {};
  GetDlgItemText(window, id, text, 1024);
  return text;
}

platform::ControlView TelephonyDevice::control(HWND window, int id) const {
  const auto view = platform::model::window(window);
  if (view)
    for (const auto& c : view->controls)
      if (c.id == id) return c;
  return {};
}
