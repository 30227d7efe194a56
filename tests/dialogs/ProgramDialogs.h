#pragma once
// A fresh device with the program's resources as its main module, a stand-in main window on
// which the dialogs arm the Return hotkey, the settings' data folder at \DB, and the program's
// dialogs run modally with a person's steps between the rounds of their loops.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dialogbase/MainWindowHandle.h"
#include "device/winuser.h"
#include "platform/CoreFixture.h"
#include "platform/Input.h"
#include "platform/Model.h"
#include "platform/Resources.h"
#include "platform/Utf.h"
#include "resources/ProgramResources.h"
#include "settings/Settings.h"
#include "settings/Theme.h"

namespace dialogtest {

using Step = std::function<void()>;
using Procedure = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

inline INT_PTR CALLBACK standInProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// A person's input that must apply.
inline Step tap(int id) {
  return [id] { EXPECT_EQ(platform::input::tap(id), "") << "tap " << id; };
}
inline Step type(int id, std::u16string text) {
  return [id, text] { EXPECT_EQ(platform::input::type(id, text), "") << "type " << id; };
}
inline Step select(int id, int index) {
  return [id, index] { EXPECT_EQ(platform::input::select(id, index), "") << "select " << id; };
}
inline Step answer() {
  return [] { EXPECT_EQ(platform::input::answer(IDOK), "") << "answer"; };
}
inline Step closeFront() {
  return [] { EXPECT_EQ(platform::input::close(), "") << "close"; };
}
// The title bar's OK of the dialog in front: its command 1.
inline Step titleOk() {
  return [] { EXPECT_NE(PostMessage(platform::model::foreground(), WM_COMMAND, IDOK, 0), FALSE); };
}

class ProgramDialogs : public coretest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    module_ = platform::registerModule(buildProgramResources());
    ASSERT_EQ(module_, platform::mainModule());
    templateBytes_ = coretest::smallDialog(u"Main").build();
    mainWindowHandle = CreateDialogIndirectParam(module_, reinterpret_cast<LPCDLGTEMPLATE>(templateBytes_.data()),
                                                 nullptr, standInProc, 0);
    ASSERT_NE(mainWindowHandle, nullptr);
    settings = Settings{};
    copySettingsText(settings.Path, u"\\DB");
    std::filesystem::create_directories(dataFolder());
    applyTheme();
  }
  void TearDown() override {
    DestroyWindow(mainWindowHandle);
    mainWindowHandle = nullptr;
    releaseTheme();
    CoreTest::TearDown();
  }

  std::filesystem::path dataFolder() const { return root_ / "DB"; }
  void writeFile(const std::string& name, std::size_t size) const {
    std::ofstream(dataFolder() / name, std::ios::binary) << std::string(size, '\0');
  }

  // Runs dialog portraitId over the stand-in main window with steps, then ends whatever is
  // still up (a fault of the test's steps) so that the run always returns.
  INT_PTR run(WORD portraitId, Procedure procedure, std::vector<Step> steps) {
    coretest::StepSource source;
    for (Step& step : steps) source.then(std::move(step));
    source.then([] {
      for (const auto& box : platform::model::messageBoxes()) {
        ADD_FAILURE() << "a message box is still up: " << platform::toUtf8(box.text);
        platform::input::answer(IDOK);
      }
      for (const auto& w : platform::model::windows())
        if (w.modal && w.handle != mainWindowHandle) {
          ADD_FAILURE() << "a dialog is still up: " << w.templateId;
          EndDialog(w.handle, 0);
        }
    });
    return DialogBoxParam(module_, MAKEINTRESOURCE(portraitId), mainWindowHandle, procedure, 0);
  }

  // The program's dialog in front.
  static platform::WindowView front() {
    for (const auto& w : platform::model::windows())
      if (w.className == "dialog" && w.visible && w.handle != mainWindowHandle) return w;
    ADD_FAILURE() << "no dialog in front";
    return {};
  }
  static platform::ControlView control(const platform::WindowView& w, int id) {
    for (const auto& c : w.controls)
      if (c.id == id) return c;
    ADD_FAILURE() << "no control " << id;
    return {};
  }
  static std::string text(const platform::WindowView& w, int id) { return platform::toUtf8(control(w, id).text); }
  static std::vector<std::string> items(const platform::WindowView& w, int id) {
    std::vector<std::string> out;
    for (const auto& item : control(w, id).items) out.push_back(platform::toUtf8(item));
    return out;
  }
  // A step that keeps what the dialog in front shows.
  static Step look(platform::WindowView& into) {
    return [&into] { into = front(); };
  }
  // The texts of the boxes shown since the last call, oldest first.
  static std::vector<std::string> boxTexts() {
    std::vector<std::string> out;
    for (const auto& box : platform::model::takeMessageBoxLog()) out.push_back(platform::toUtf8(box.text));
    return out;
  }
  static bool returnHotkeyArmed() {
    for (const auto& h : platform::model::hotkeys())
      if (h.window == mainWindowHandle && h.id == ReturnHotkey) return h.key == VK_RETURN && h.modifiers == MOD_KEYUP;
    return false;
  }

  HINSTANCE module_ = nullptr;

 private:
  std::vector<BYTE> templateBytes_;
};

}  // namespace dialogtest
