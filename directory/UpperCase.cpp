#include "directory/UpperCase.h"

#include <atomic>
#include <mutex>

#include <unicode/uchar.h>

namespace {

// The mapping is filled a block of 256 units at a time, when a unit of the block is first asked
// for: a process that upper-cases a few texts (a search of names, a tool's one command) asks
// the case data about a few hundred units, not all 65,536. Static storage: a block never filled
// costs no memory.
constexpr int blockUnits = 256;
constexpr int blockCount = 0x10000 / blockUnits;

WCHAR units[blockCount][blockUnits];
std::atomic<bool> filled[blockCount];
std::mutex filling;

const WCHAR* block(int b) {
  if (!filled[b].load(std::memory_order_acquire)) {
    std::lock_guard lock(filling);
    if (!filled[b].load(std::memory_order_relaxed)) {
      for (int k = 0; k < blockUnits; ++k) {
        UChar32 c = b * blockUnits + k;
        UChar32 upper = (c >= 0xD800 && c <= 0xDFFF) ? c : u_toupper(c);
        units[b][k] = static_cast<WCHAR>(upper <= 0xFFFF ? upper : c);
      }
      filled[b].store(true, std::memory_order_release);
    }
  }
  return units[b];
}

}  // namespace

WCHAR upperCaseUnit(WCHAR unit) { return block(unit / blockUnits)[unit % blockUnits]; }

void upperCaseUnits(WCHAR* units, int count) {
  for (int k = 0; count < 0 ? units[k] != 0 : k < count; ++k) units[k] = upperCaseUnit(units[k]);
}
