#pragma once
// The private subscribers in the data folder's UserData.dat: 412-byte little-endian entries
// (area code, local number, address length in units, 200 text units holding name, TAB,
// address and a zero unit), in the order added. A missing file is an empty store. The data
// folder is handed in by the caller (the program passes its setting). Writers hold the
// store's lock (PrivateStoreLock, in DataLock.h), which appendPrivate and deletePrivate take
// themselves; a caller that checks privateExists before appendPrivate holds it across both,
// so that a number added meanwhile by another process is not added twice. On failure errno
// says why.

#include <cstdio>

#include "device/types.h"

struct SubscriberRecord;

struct PrivateEntry {
  static constexpr int textUnits = 200;
  static constexpr int headSize = 12;
  static constexpr int size = headSize + 2 * textUnits;
};

// 1 when name, TAB, address and terminator fit one entry's text (name and address 198 units
// together), else 0: such a record is refused, not shortened.
int privateTextFits(const SubscriberRecord& record);
// Writes one entry at the file's position; the address is shortened when name and address
// exceed 198 units together. Returns the text units written (200 on success).
int writePrivateEntry(const SubscriberRecord& record, FILE* file);
// Appends one entry, creating the file; tells the user and returns 0 when it cannot be
// opened. Nonzero on success.
int appendPrivate(LPCWSTR folder, const SubscriberRecord& record);
// 1 if an entry with both this local number and area code exists, else 0.
int privateExists(LPCWSTR folder, INT localNumber, INT areaCode);
// Removes every entry of this number, keeping the others in order; the file is replaced
// only by a whole new one. 1 once the file was read and rewritten (also when nothing
// matched), 0 when it could not be opened or rewritten (the file then stays as it was).
int deletePrivate(LPCWSTR folder, INT areaCode, INT localNumber);
// Whole entries in the file (size / 412); 0 when it is missing.
INT privateEntryCount(LPCWSTR folder);
