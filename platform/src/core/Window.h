#pragma once
// A window of this process: a top-level window (dialog or system window) or a control.
// The window manager's table owns every window; code that calls out while using one holds
// a shared_ptr to it for the call, and otherwise keeps its handle and looks it up again.

#include <memory>
#include <string>
#include <vector>

#include "device/types.h"

namespace platform {
struct ControlView;
}

namespace platform::core {

enum class WindowKind { dialog, system, button, edit, staticText, listBox, comboBox, generic };

class Window : public std::enable_shared_from_this<Window> {
 public:
  explicit Window(WindowKind kind) : kind(kind) {}
  virtual ~Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The window's own handling of a message; default window behaviour for what it leaves.
  virtual LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  // Controls add what their kind shows.
  virtual void describe(ControlView& view) const;
  // Called once while the window is being destroyed, after WM_DESTROY.
  virtual void release() {}

  bool isTopLevel() const { return parent == nullptr; }
  bool isControl() const { return kind != WindowKind::dialog && kind != WindowKind::system; }

  const WindowKind kind;
  HWND handle = nullptr;
  HWND parent = nullptr;  // the dialog of a control; null for top-level windows
  HWND owner = nullptr;   // top-level windows
  std::string className;
  DWORD style = 0;
  DWORD exStyle = 0;
  int id = 0;
  std::u16string text;
  RECT rect{};  // top-level: screen pixels; control: pixels in the parent's client area
  bool visible = false;
  bool enabled = true;
  bool destroying = false;
  std::vector<HWND> children;  // controls in creation order
  LONG userData = 0;           // GWL_USERDATA
  bool keptFromPrograms = false;  // a device's window: DestroyWindow refuses it

 protected:
  LRESULT defaultHandling(UINT msg, WPARAM wParam, LPARAM lParam);
  // Replaces the text and announces it.
  void setText(std::u16string value);
  // WM_COMMAND to the parent dialog with this control's id and the code.
  void notifyParent(WORD code);
};

// Copies text into a caller's buffer of capacity units (terminator included); returns the
// units copied. Nothing is written when capacity is 0 or less.
int copyBounded(std::u16string_view text, LPWSTR buffer, int capacity);

// The length of a terminated text, 0 for null.
std::u16string_view terminated(LPCWSTR text);

}  // namespace platform::core
