#pragma once
// List boxes: sorted or not, selection with its line kept in view, item data, horizontal
// extent, searches.

#include "core/LineControl.h"

namespace platform::core {

class ListBoxControl : public LineControl {
 public:
  ListBoxControl(bool sorted, int itemHeight) : LineControl(WindowKind::listBox, sorted), itemHeight_(itemHeight) {}

  LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void describe(ControlView& view) const override;

  // A person tapping a line (notifies with LBN_SELCHANGE when the list notifies).
  bool userSelect(int index) override;
  int topIndex() const { return top_; }
  int visibleLines() const;

 private:
  void linesRemoved() override { keepTopValid(); }
  LRESULT setSelection(int index);
  LRESULT setTopIndex(int index);
  LRESULT selectString(int start, LPARAM text);
  void resetContent();
  void scrollIntoView(int index);
  void keepTopValid();

  int itemHeight_;
  int top_ = 0;
  int horizontalExtent_ = 0;
};

}  // namespace platform::core
