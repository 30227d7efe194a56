#include "directory/UpperCase.h"

#include <memory>

#include <unicode/uchar.h>

namespace {

struct UpperTable {
  UpperTable() {
    for (UChar32 c = 0; c <= 0xFFFF; ++c) {
      UChar32 upper = (c >= 0xD800 && c <= 0xDFFF) ? c : u_toupper(c);
      units[c] = static_cast<WCHAR>(upper <= 0xFFFF ? upper : c);
    }
  }
  WCHAR units[0x10000];
};

const UpperTable& table() {
  static const std::unique_ptr<UpperTable> instance = std::make_unique<UpperTable>();
  return *instance;
}

}  // namespace

WCHAR upperCaseUnit(WCHAR unit) { return table().units[unit]; }

void upperCaseUnits(WCHAR* units, int count) {
  const UpperTable& t = table();
  for (int k = 0; count < 0 ? units[k] != 0 : k < count; ++k) units[k] = t.units[units[k]];
}
