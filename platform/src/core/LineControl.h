#pragma once
// What list boxes and combo boxes share: their lines and the messages that read and change
// them, which the two kinds number differently but answer alike.

#include <optional>
#include <string>

#include "core/ItemList.h"
#include "core/Window.h"

namespace platform::core {

// The numbers of the shared messages in one kind of control.
struct LineMessages {
  UINT add, insert, remove, count, textLength, text, setData, getData, find, findExact;
};

class LineControl : public Window {
 public:
  LineControl(WindowKind kind, bool sorted) : Window(kind), lines(sorted) {}

  // A person choosing a line; false when there is no such line.
  virtual bool userSelect(int index) = 0;
  // Up or Down on the focused control.
  void moveSelection(int delta);

  ItemList lines;

 protected:
  // The answer to a shared message, or nullopt when msg is none of them.
  std::optional<LRESULT> handleLineMessage(const LineMessages& numbers, UINT msg, WPARAM wParam, LPARAM lParam);
  // After lines went away.
  virtual void linesRemoved() {}
};

}  // namespace platform::core
