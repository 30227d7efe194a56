#pragma once
// Single- and multi-line edits: read-only, digits-only, auto scroll, wants Return.

#include <string>

#include "core/Window.h"

namespace platform::core {

class EditControl : public Window {
 public:
  EditControl() : Window(WindowKind::edit) {}

  LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void describe(ControlView& view) const override;

  bool multiLine() const;
  bool readOnly() const;
  bool digitsOnly() const;
  bool wantsReturn() const;
  // A person selecting everything and typing the text; an error text when it cannot.
  std::string typeText(std::u16string_view typed);
  // Return typed at the caret; false when this edit does not take it.
  bool typeReturn();
  // A person's edit at the caret: the text becomes head and tail as typing them would make
  // them, the caret between the two.
  std::string typeAround(std::u16string_view head, std::u16string_view tail);
  // The caret one character to the left or right (a selection collapses to that side).
  void moveCaret(int direction);
  // A person placing the caret (start == end) or selecting; -1 for the end of the text.
  void userSelect(LONG start, LONG end);

 private:
  void replaceText(std::u16string value, bool notify);
  void replaceSelection(std::u16string_view with, bool notify);
  std::u16string filtered(std::u16string_view typed) const;
  LRESULT onGetSelection(DWORD* start, DWORD* end) const;
  void onSetSelection(LONG start, LONG end);
  void onSetReadOnly(bool on);
  LRESULT lineCount() const;

  std::size_t limit_ = 0;  // 0 for the device's largest text
  std::size_t selStart_ = 0;
  std::size_t selEnd_ = 0;
};

}  // namespace platform::core
