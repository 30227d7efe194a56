#pragma once
// The device as a person would see it, read-only: for views, the dump and tests. Every
// change is announced to the listeners, so a view redraws without polling.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/types.h"

namespace platform {

struct ControlView {
  HWND handle = nullptr;
  int id = 0;
  std::string className;  // "button", "edit", "static", "listbox", "combobox", or the template's
  DWORD style = 0;
  std::u16string text;    // a combo box's text is its selected line
  RECT rect{};            // pixels, in the dialog's client area
  bool visible = false;
  bool enabled = false;
  bool focused = false;
  bool checked = false;   // buttons
  int selectionStart = 0;  // edits: the selected units; the caret is at selectionEnd
  int selectionEnd = 0;
  std::vector<std::u16string> items;  // list and combo boxes, in display order
  int selected = -1;
  int topIndex = 0;       // list boxes: first line in view
  int itemHeight = 0;     // list boxes: pixels per line
  int horizontalExtent = 0;  // list boxes: scrollable width in pixels, 0 when not set
  std::uintptr_t image = 0;  // statics: the image handle shown, 0 for none
  UINT imageType = 0;        // IMAGE_ICON or IMAGE_BITMAP when an image is shown
};

struct WindowView {
  HWND handle = nullptr;
  std::string className;  // "dialog" for dialogs, else the class its creator gave
  std::u16string title;
  bool visible = false;
  bool enabled = false;
  bool modal = false;     // a modal dialog whose loop runs
  HWND owner = nullptr;
  int templateId = -1;    // the dialog resource it was created from, -1 when unknown
  RECT rect{};            // pixels, on the screen
  RECT clientRect{};      // pixels, origin 0, 0
  std::vector<ControlView> controls;  // template order
};

struct MessageBoxView {
  std::u16string text;
  std::u16string caption;
  UINT type = 0;          // buttons (MB_OK, MB_OKCANCEL) and icon flags as asked
  HWND owner = nullptr;
  int answer = 0;         // IDOK or IDCANCEL once answered; 0 while up
};

struct HotkeyView {
  HWND window = nullptr;
  int id = 0;
  UINT modifiers = 0;
  UINT key = 0;
};

struct ObjectCounts {
  int windows = 0;        // top-level windows and controls alive
  int brushes = 0;
  int icons = 0;
  int bitmaps = 0;
  int deviceContexts = 0;
};

// An image's pixels, rows from the top, each 0xAARRGGBB (alpha 0 is transparent).
struct ImagePixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
};

struct ScreenSize {
  int width = 0;
  int height = 0;
};

namespace model {

std::vector<WindowView> windows();  // top-level windows of this process, front to back
std::optional<WindowView> window(HWND handle);
std::vector<MessageBoxView> messageBoxes();  // the boxes up, front first
// The boxes shown since the last call, oldest first, with their answers once given.
std::vector<MessageBoxView> takeMessageBoxLog();
std::string cursorName();  // "arrow" or "wait"
ScreenSize screen();
// Screen pixels per standard pixel: 2 on a screen of 480 or more on its short side for a
// program that declares itself aware of high resolutions, else 1. Bars, fonts and dialogs
// are that many times larger.
int pixelDensity();
HWND foreground();
std::vector<HotkeyView> hotkeys();  // in registration order
ObjectCounts objectCounts();
// The pixels of a live icon or bitmap loaded from a module that stores them; nullopt for an
// image of a size alone, or bytes that do not decode.
std::optional<ImagePixels> imagePixels(std::uintptr_t image);
// The colour of a live solid brush (stock brushes included).
std::optional<COLORREF> brushColour(HBRUSH brush);

}  // namespace model

enum class ChangeKind {
  windowCreated,
  windowDestroyed,
  windowChanged,   // title, visibility, enabled, position, z-order, foreground
  controlChanged,  // text, state, items, selection, image, position
  messageBoxes,    // a box came up or went away
  hotkeys,
  cursor,
  screen,
  call,            // the phone network's call: rang, dialled, answered, hung up
  shortcuts,       // a shortcut file made or deleted
};

struct Change {
  ChangeKind kind;
  HWND window = nullptr;   // the top-level window concerned, if any
  HWND control = nullptr;  // the control concerned, if any
};

using ChangeListener = std::function<void(const Change&)>;

// Listeners run on the GUI thread right after the change; they must not change the device.
int addChangeListener(ChangeListener listener);
void removeChangeListener(int token);

}  // namespace platform
