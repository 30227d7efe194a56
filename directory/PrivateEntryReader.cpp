/*
 * Reads the private file in fixed-size blocks and decodes each into an entry. next() does the
 * reading, findFirst repeats it until a number matches, and toRecord splits an entry's text into
 * name and address. The reader keeps one block, so each further read overwrites the stored bytes
 * of the entry before.
 */
#include "directory/PrivateEntryReader.h"

#include <algorithm>

#include "device/files.h"
#include "directory/DataFiles.h"
#include "directory/FieldSplitter.h"
#include "directory/LittleEndian.h"
#include "directory/SubscriberRecord.h"

namespace {

// Units after a field's first zero carry no meaning; clear them so records compare whole.
void clearAfterTerminator(WCHAR* field, int length) {
  WCHAR* end = field + length;
  std::fill(std::find(field, end, WCHAR{0}), end, WCHAR{0});
}

}  // namespace

int PrivateEntryReader::next(PrivateEntryData& entry) {
  if (ended_ || file_ == nullptr) return 0;
  BYTE* bytes = bytes_;
  std::size_t got = std::fread(bytes, 1, sizeof bytes_, file_);
  // A short read is the last one, but its bytes may still make an entry.
  if (got < sizeof bytes_) ended_ = true;
  if (got < PrivateEntry::headSize + 2) return 0;
  // Without this, bytes of the previous entry would remain behind a short one.
  std::fill(bytes + got, bytes + sizeof bytes_, BYTE{0});
  entry.areaCode = static_cast<INT>(readLittleEndian(bytes));
  entry.localNumber = static_cast<INT>(readLittleEndian(bytes + 4));
  // With 17 bytes read, (17 - 12) / 2 gives 2 units; the odd byte is not part of the text.
  std::size_t units = (got - PrivateEntry::headSize) / 2;
  for (std::size_t k = 0; k < PrivateEntry::textUnits; ++k) {
    const BYTE* u = bytes + PrivateEntry::headSize + 2 * k;
    entry.text[k] = k < units ? static_cast<WCHAR>(u[0] | (u[1] << 8)) : WCHAR{0};
  }
  return 1;
}

bool PrivateEntryReader::failed() const { return file_ != nullptr && std::ferror(file_) != 0; }

int PrivateEntryReader::findFirst(LPCWSTR folder, INT areaCode, INT localNumber, PrivateEntryData& found) {
  WCHAR path[pathCapacity];
  if (!formatPrivatePath(folder, path)) return 0;
  device::FileStream file = device::openFile(path, u"rb");
  if (!file) return 0;
  PrivateEntryReader reader(file.get());
  while (reader.next(found)) {
    // found is overwritten by each entry read, so it means something only when 1 is returned.
    if (found.localNumber == localNumber && found.areaCode == areaCode) return 1;
  }
  return 0;
}

void PrivateEntryReader::toRecord(const PrivateEntryData& entry, SubscriberRecord& record) {
  record.clearTexts();
  int nameLength = 0;
  int addressLength = 0;
  splitFields(entry.text, PrivateEntry::textUnits, privateSeparator, record.name, nameLength, record.address,
              addressLength, SubscriberRecord::textCapacity);
  clearAfterTerminator(record.name, nameLength);
  clearAfterTerminator(record.address, addressLength);
  record.localNumber = entry.localNumber;
  record.areaCode = entry.areaCode;
}
