#pragma once
// List boxes: sorted or not, selection with its line kept in view, item data, horizontal
// extent, searches.

#include "core/ItemList.h"
#include "core/Window.h"

namespace platform::core {

class ListBoxControl : public Window {
 public:
  ListBoxControl(bool sorted, int itemHeight) : Window(WindowKind::listBox), lines(sorted), itemHeight_(itemHeight) {}

  LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void describe(ControlView& view) const override;

  // A person tapping a line (notifies with LBN_SELCHANGE when the list notifies).
  bool userSelect(int index);
  // Up or Down on the focused list.
  void moveSelection(int delta);
  int topIndex() const { return top_; }
  int visibleLines() const;

  ItemList lines;

 private:
  LRESULT onAdd(std::u16string line);
  LRESULT onInsert(int index, std::u16string line);
  LRESULT onDelete(int index);
  LRESULT setSelection(int index);
  void scrollIntoView(int index);
  void keepTopValid();

  int itemHeight_;
  int top_ = 0;
  int horizontalExtent_ = 0;
};

}  // namespace platform::core
