#pragma once
// Drop-down list combo boxes: a list of lines, one selected, shown as the window text.

#include "core/LineControl.h"

namespace platform::core {

class ComboBoxControl : public LineControl {
 public:
  explicit ComboBoxControl(bool sorted) : LineControl(WindowKind::comboBox, sorted) {}

  LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void describe(ControlView& view) const override;

  // A person choosing a line from the drop-down (notifies CBN_SELCHANGE).
  bool userSelect(int index) override;

 private:
  void linesRemoved() override { text = shownText(); }
  LRESULT setSelection(int index);
  LRESULT selectString(int start, LPARAM text);
  void resetContent();
  std::u16string shownText() const;
};

}  // namespace platform::core
