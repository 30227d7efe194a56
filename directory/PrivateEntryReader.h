#pragma once
// The one reading loop over the private file: entries in file order; a last entry cut short
// by the end of the file counts when its head and at least one text unit are there, with its
// missing units as zero.

#include <cstdio>

#include "device/types.h"
#include "directory/PrivateStore.h"

struct SubscriberRecord;

struct PrivateEntryData {
  INT areaCode;
  INT localNumber;
  WCHAR text[PrivateEntry::textUnits];
};

class PrivateEntryReader {
 public:
  explicit PrivateEntryReader(FILE* file) : file_(file) {}

  // 1 with the next entry, or 0 at the end of the entries.
  int next(PrivateEntryData& entry);
  // True when the loop ended on a read error rather than at the end of the file.
  bool failed() const;
  // The bytes of the entry next() gave last, as stored; a last entry cut short is padded
  // with zeros, as it is read.
  const BYTE* storedBytes() const { return bytes_; }

  // The first entry of this number in the private file of folder: 1 with it in found, or 0
  // (also when the file is missing).
  static int findFirst(LPCWSTR folder, INT areaCode, INT localNumber, PrivateEntryData& found);

  // The entry as a record: name before the first TAB, address after it, each up to its first
  // zero unit.
  static void toRecord(const PrivateEntryData& entry, SubscriberRecord& record);

 private:
  FILE* file_;
  bool ended_ = false;
  BYTE bytes_[PrivateEntry::size] = {};
};
