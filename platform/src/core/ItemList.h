#pragma once
// The lines of a list box or of a combo box's list, with item data, selection and, for a
// sorted list, the device's ordering.

#include <string>
#include <vector>

#include "device/types.h"

namespace platform::core {

class ItemList {
 public:
  struct Item {
    std::u16string text;
    LPARAM data = 0;
  };

  explicit ItemList(bool sorted) : sorted_(sorted) {}

  int count() const { return static_cast<int>(items_.size()); }
  bool valid(int index) const { return index >= 0 && index < count(); }
  const Item& at(int index) const { return items_[static_cast<std::size_t>(index)]; }

  // Adds in order (sorted) or at the end; returns the index.
  int add(std::u16string text);
  // At index (-1 for the end), never sorted; -1 when the index is beyond the end.
  int insert(int index, std::u16string text);
  // Returns the remaining count, or -1 for a bad index. The selection follows its line.
  int remove(int index);
  void clear();
  bool setData(int index, LPARAM data);
  // After start (-1 for the beginning), wrapping; -1 when none.
  int findPrefix(int start, std::u16string_view prefix) const;
  int findExact(int start, std::u16string_view text) const;

  int selected() const { return selected_; }
  // -1 or a bad index clears the selection; true when the index was a line.
  bool select(int index);
  std::vector<std::u16string> texts() const;
  // Copies a line and its terminator to a buffer the caller sized from the line's length;
  // the length, or -1 for a bad index or no buffer.
  int copyLine(int index, WCHAR* out) const;

 private:
  template <typename Match>
  int findFrom(int start, Match match) const;

  bool sorted_;
  std::vector<Item> items_;
  int selected_ = -1;
};

}  // namespace platform::core
