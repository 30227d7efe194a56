/*
 * Takes a snapshot of the device for the window to draw. readScene walks the model's windows,
 * sorts each visible one by kind and adds what that kind needs: answered colours for a dialog, the
 * owner's buttons for a menu bar. The shell, telephony and switch states are then copied in.
 * Asking for colours sends messages to the program, so a read can itself set off changes.
 */
#include "views/qt/Scene.h"

#include "device/wingdi.h"
#include "device/winuser.h"
#include "platform/Input.h"
#include "platform/ProgramSwitches.h"
#include "platform/Telephony.h"
#include "shell/MenuBar.h"
#include "shell/ShellDialogs.h"
#include "shell/TrayIcons.h"

namespace views::qt {
namespace {

constexpr COLORREF white = RGB(255, 255, 255);
constexpr COLORREF black = RGB(0, 0, 0);
constexpr const char* phoneClass = "phone";

SceneWindowKind kindOf(const platform::WindowView& w) {
  // Goes first because it is decided by handle, whatever class name the window has.
  if (platform::shell::isMenuBar(w.handle)) return SceneWindowKind::menuBar;
  if (w.className == "dialog") return SceneWindowKind::dialog;
  if (w.className == phoneClass) return SceneWindowKind::phone;
  return SceneWindowKind::other;
}

// Edits and lists keep a window background of their own; everything else shows the dialog's.
bool ownBackground(const platform::ControlView& c) {
  if (c.className == "edit" || c.className == "listbox" || c.className == "combobox") return true;
  if (c.className != "button") return false;
  // The type is a value within the style bits. Check boxes, radio buttons and group boxes fall
  // through to the dialog's fill.
  const DWORD type = c.style & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// Starts from defaults, which stand when the program gives no answer; an answer replaces all of
// them together.
AreaColours controlColours(const platform::ControlView& c, const AreaColours& dialog) {
  AreaColours colours;
  colours.fill = ownBackground(c) ? white : dialog.fill;
  colours.text = black;
  const auto answer = platform::queryControlColour(c.handle);
  if (!answer || !answer->answered) return colours;
  colours.fill = answer->brushColour;
  colours.text = answer->textColour;
  colours.opaqueText = answer->backgroundMode == OPAQUE;
  colours.textBackground = answer->backgroundColour;
  return colours;
}

// The dialog's own colours must be settled before its controls are read, since controls without a
// background take its fill.
void readDialogColours(SceneWindow& w) {
  for (const platform::ColourAnswer& a : platform::queryColours(w.view.handle)) {
    if (a.message != WM_CTLCOLORDLG || !a.answered) continue;
    w.colours.fill = a.brushColour;
    w.colours.text = a.textColour;
  }
  for (const platform::ControlView& c : w.view.controls) {
    // Hidden controls are not asked but still get an entry, so index i here stays control i of the
    // view.
    w.controlColours.push_back(c.visible ? controlColours(c, w.colours) : AreaColours{});
  }
}

void readMenuBar(SceneWindow& w) {
  w.menuOwner = w.view.owner;
  const auto bar = platform::shell::menuBarOf(w.view.owner);
  // The bar is found through its owner, so it is checked to be this very window before its buttons
  // are copied.
  if (!bar || bar->handle != w.view.handle) return;
  for (const auto& b : bar->buttons) w.buttons.push_back({b.command, b.text, b.enabled, b.dropDown, b.items});
}

}  // namespace

// The pointer leads into windows and lasts only while that list is unchanged.
const SceneWindow* Scene::frontWindow() const {
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (it->view.handle == front) return &*it;
  }
  return nullptr;
}

const platform::ControlView* Scene::focusedControl() const {
  const SceneWindow* w = frontWindow();
  if (!w) return nullptr;
  for (const auto& c : w->view.controls) {
    if (c.focused) return &c;
  }
  return nullptr;
}

Scene readScene() {
  Scene scene;
  scene.screen = platform::model::screen();
  scene.density = platform::model::pixelDensity();
  const auto windows = platform::model::windows();
  // The model lists the front window first, so this reversed walk stores back to front. Each
  // window that is no menu bar overwrites front, and the last one stays: A, bar, B in the model
  // gives B, bar, A here, with A in front.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (!it->visible) continue;
    SceneWindow w;
    w.view = *it;
    w.kind = kindOf(*it);
    if (w.kind == SceneWindowKind::dialog) readDialogColours(w);
    if (w.kind == SceneWindowKind::menuBar) readMenuBar(w);
    if (w.kind != SceneWindowKind::menuBar) {
      scene.front = w.view.handle;
      scene.title = w.view.title;
    }
    scene.windows.push_back(std::move(w));
  }
  scene.doneButton = scene.front && platform::shell::hasDoneButton(scene.front);
  for (const auto& icon : platform::shell::trayIcons()) scene.tray.push_back({icon.id, icon.icon, icon.tip});
  const auto boxes = platform::model::messageBoxes();
  if (!boxes.empty()) scene.messageBox = boxes.front();
  scene.waitCursor = platform::model::cursorName() == "wait";
  scene.callState = platform::telephony::callStateName(platform::telephony::callState());
  scene.callNumber = platform::telephony::currentNumber();
  // A call window that is hidden still exists; with none, both flags stay false.
  if (HWND call = platform::telephony::callWindow()) {
    scene.callWindowExists = true;
    const auto w = platform::model::window(call);
    scene.callWindowShown = w && w->visible;
  }
  // The order must match the registered switches, because the phone panel pairs its boxes by
  // index.
  for (const auto& programSwitch : platform::programSwitches()) scene.switchesOn.push_back(programSwitch.isOn());
  scene.lineKind = platform::telephony::lineStatus().kind;
  scene.lineStatus = platform::telephony::lineStatusText();
  scene.keptLine = platform::telephony::keptLineChoice();
  return scene;
}

}  // namespace views::qt
