#pragma once
// What the screen shows at one moment, read from the device's model: the visible windows
// back to front with the colours their dialogs answer, the shell's bars and tray, the message
// box in front, the cursor and the phone's call. The window paints and hit-tests this copy
// only, so that painting never calls into the program.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/types.h"
#include "platform/Model.h"
#include "platform/Resources.h"

namespace views::qt {

// How one area is coloured: its fill, its text, and the text's own background when opaque.
struct AreaColours {
  COLORREF fill = 0x00FFFFFF;
  COLORREF text = 0;
  bool opaqueText = false;
  COLORREF textBackground = 0x00FFFFFF;
};

struct SceneMenuButton {
  WORD command = 0;
  std::u16string text;
  bool enabled = true;
  bool dropDown = false;
  std::vector<platform::MenuEntry> items;
};

enum class SceneWindowKind { dialog, phone, menuBar, other };

struct SceneWindow {
  SceneWindowKind kind = SceneWindowKind::other;
  platform::WindowView view;
  AreaColours colours;                    // the window's own background
  std::vector<AreaColours> controlColours;  // one per control of view.controls
  std::vector<SceneMenuButton> buttons;   // menu bars: the owner's buttons
  HWND menuOwner = nullptr;               // menu bars: the window they serve
};

struct SceneTrayIcon {
  UINT id = 0;
  std::uintptr_t icon = 0;
  std::u16string tip;
};

struct Scene {
  platform::ScreenSize screen;
  int density = 1;                   // screen pixels per standard pixel
  std::vector<SceneWindow> windows;  // visible top-level windows, back to front
  HWND front = nullptr;              // the front window that is no menu bar, null for none
  std::u16string title;              // its title, shown in the top bar
  bool doneButton = false;           // it has the title bar's OK
  std::vector<SceneTrayIcon> tray;
  std::optional<platform::MessageBoxView> messageBox;  // the box in front
  bool waitCursor = false;
  std::string callState;             // "idle", "offering", "dialing", "connected"
  std::u16string callNumber;
  bool callWindowExists = false;
  bool callWindowShown = false;
  std::vector<bool> switchesOn;      // the program's switches (platform/ProgramSwitches.h), in order
  std::string lineKind;              // the phone line's: "emulated", "modemmanager", ...
  std::string lineStatus;            // how it stands, in a person's words
  std::string keptLine;              // the line the device runs on from its next start

  const SceneWindow* frontWindow() const;
  // The focused control of the front window, if it has one.
  const platform::ControlView* focusedControl() const;
};

// Reads the model now; sends the colour messages to each visible dialog.
Scene readScene();

}  // namespace views::qt
