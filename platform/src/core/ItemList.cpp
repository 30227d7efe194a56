/*
 * Keeps the lines in one vector and the selection as an index into it, -1 when nothing is
 * selected. Adding and removing shift that index so that it stays on the same line, and removing
 * the selected line leaves no selection. Both searches share one wrapping scan and differ only in
 * the match they pass in.
 */
#include "core/ItemList.h"

#include <algorithm>

#include "core/VietnameseCollation.h"

namespace platform::core {

int ItemList::add(std::u16string text) {
  if (!sorted_) return insert(-1, std::move(text));
  // upper_bound places a new line behind those that compare equal, so duplicates keep the order
  // they were added in.
  auto pos = std::upper_bound(items_.begin(), items_.end(), text,
                              [](const std::u16string& t, const Item& i) { return compareLines(t, i.text) < 0; });
  // Taken before the insertion, which invalidates pos.
  const int index = static_cast<int>(pos - items_.begin());
  items_.insert(pos, Item{std::move(text), 0});
  if (selected_ >= index) ++selected_;
  return index;
}

int ItemList::insert(int index, std::u16string text) {
  if (index == -1) index = count();
  if (index < 0 || index > count()) return -1;
  items_.insert(items_.begin() + index, Item{std::move(text), 0});
  if (selected_ >= index) ++selected_;
  return index;
}

int ItemList::remove(int index) {
  if (!valid(index)) return -1;
  items_.erase(items_.begin() + index);
  if (selected_ == index) {
    selected_ = -1;
  } else if (selected_ > index) {
    --selected_;
  }
  return count();
}

void ItemList::clear() {
  items_.clear();
  selected_ = -1;
}

bool ItemList::setData(int index, LPARAM data) {
  if (index == -1) {
    // -1 sets the value on all lines and succeeds even on an empty list.
    for (Item& i : items_) i.data = data;
    return true;
  }
  if (!valid(index)) return false;
  items_[static_cast<std::size_t>(index)].data = data;
  return true;
}

template <typename Match>
int ItemList::findFrom(int start, Match match) const {
  const int n = count();
  if (n == 0) return -1;
  // The start line itself is tried last: with 3 lines and start 1 the order is 2, 0, 1. A start
  // that is no line begins at 0.
  const int first = valid(start) ? start + 1 : 0;
  for (int k = 0; k < n; ++k) {
    const int i = (first + k) % n;
    if (match(items_[static_cast<std::size_t>(i)].text)) return i;
  }
  return -1;
}

int ItemList::findPrefix(int start, std::u16string_view prefix) const {
  return findFrom(start, [&](const std::u16string& t) { return startsWithNoCase(t, prefix); });
}

int ItemList::findExact(int start, std::u16string_view text) const {
  return findFrom(start, [&](const std::u16string& t) { return equalNoCase(t, text); });
}

bool ItemList::select(int index) {
  if (!valid(index)) {
    selected_ = -1;
    return false;
  }
  selected_ = index;
  return true;
}

std::vector<std::u16string> ItemList::texts() const {
  std::vector<std::u16string> out;
  out.reserve(items_.size());
  for (const Item& i : items_) out.push_back(i.text);
  return out;
}

int ItemList::copyLine(int index, WCHAR* out) const {
  if (!valid(index) || !out) return -1;
  const std::u16string& t = at(index).text;
  std::copy(t.begin(), t.end(), out);
  out[t.size()] = 0;
  return static_cast<int>(t.size());
}

}  // namespace platform::core
