#pragma once
// Reads the items of an in-memory dialog template (the standard, not the extended, form)
// from its bytes, never past their end.

#include <cstddef>
#include <string>
#include <vector>

#include "device/types.h"

// A name-or-ordinal field: empty, an ordinal, or a text.
struct NameOrOrdinal {
  enum class Kind { Empty, Ordinal, Text };
  Kind kind = Kind::Empty;
  WORD ordinal = 0;
  std::u16string text;
};

struct DialogItem {
  DWORD style = 0;
  short x = 0;
  short y = 0;
  short cx = 0;
  short cy = 0;
  WORD id = 0;
  NameOrOrdinal itemClass;
  NameOrOrdinal title;
};

inline constexpr WORD unnamedItemId = 0xFFFF;

struct DialogTemplateItems {
  WORD declaredCount = 0;  // the header's item count
  std::vector<DialogItem> items;
};

// All items of the template in template order; false when the bytes end before the header or
// any item does.
bool readDialogTemplate(const void* bytes, std::size_t size, DialogTemplateItems& out);
