#include "directory/FieldSplitter.h"

#include <algorithm>

// Finds the first separator and copies what lies on each side, cutting each field to its capacity
// on its own.
void splitFields(const WCHAR* units, int count, WCHAR separator, WCHAR* name, int& nameLength, WCHAR* address,
                 int& addressLength, int fieldCapacity) {
  nameLength = 0;
  addressLength = 0;
  if (count <= 0 || fieldCapacity <= 0) return;
  int p = static_cast<int>(std::find(units, units + count, separator) - units);
  nameLength = std::min(p, fieldCapacity - 1);
  std::copy(units, units + nameLength, name);
  if (p >= count) return;
  // Counted from the separator, so a shortened name takes nothing from the address.
  addressLength = std::min(count - p - 1, fieldCapacity - 1);
  std::copy(units + p + 1, units + p + 1 + addressLength, address);
}
