#pragma once
// Drop-down list combo boxes: a list of lines, one selected, shown as the window text.

#include "core/ItemList.h"
#include "core/Window.h"

namespace platform::core {

class ComboBoxControl : public Window {
 public:
  explicit ComboBoxControl(bool sorted) : Window(WindowKind::comboBox), lines(sorted) {}

  LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void describe(ControlView& view) const override;

  // A person choosing a line from the drop-down (notifies CBN_SELCHANGE).
  bool userSelect(int index);
  void moveSelection(int delta);

  ItemList lines;

 private:
  LRESULT onAdd(std::u16string line);
  LRESULT onInsert(int index, std::u16string line);
  LRESULT onDelete(int index);
  LRESULT setSelection(int index);
  std::u16string shownText() const;
};

}  // namespace platform::core
