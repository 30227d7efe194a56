#pragma once
// The index file of an area code: 12-byte little-endian entries sorted by local number, no
// header; a shorter tail is ignored.

#include <cstdio>

#include "device/types.h"

struct IndexEntry {
  INT localNumber;
  DWORD offset;  // of the record in the record file
  DWORD length;  // of the record in bytes
};

class IndexFile {
 public:
  static constexpr int entrySize = 12;

  // Entries in the open file: its size / 12 (at most INT's maximum); 0 when unknown.
  static INT entryCount(FILE* file);
  // Entry i of the open file: 1, or 0 when it cannot be read whole.
  static int readEntry(FILE* file, INT i, IndexEntry& entry);
  // The local number of entry i: 1, or 0.
  static int readNumber(FILE* file, INT i, INT& number);
  // Decodes one entry from its 12 bytes.
  static IndexEntry decodeEntry(const BYTE* bytes);
};
