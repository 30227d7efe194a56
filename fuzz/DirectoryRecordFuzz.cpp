// Directory records as the record file gives them: any bytes decode within the record's
// buffers, and the name and address stay terminated inside their fields.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "directory/DirectoryRecord.h"
#include "directory/RecordKey.h"
#include "directory/SubscriberRecord.h"
#include "directory/Tcvn3Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte chooses a record key of the data folder's setting, the rest is the record.
  if (size == 0) return 0;
  std::size_t keyLength = data[0] % 8;
  if (1 + keyLength > size) return 0;
  RecordKey key(std::string_view(reinterpret_cast<const char*>(data + 1), keyLength));
  const std::uint8_t* record = data + 1 + keyLength;
  std::size_t length = size - 1 - keyLength;
  if (length > static_cast<std::size_t>(maxRecordLength)) length = maxRecordLength;

  BYTE bytes[recordBufferSize] = {};
  std::memcpy(bytes, record, length);
  SubscriberRecord out;
  out.clearTexts();
  decodeDirectoryRecord(bytes, static_cast<int>(length), out, key);
  if (out.name[SubscriberRecord::textCapacity - 1] != 0 || out.address[SubscriberRecord::textCapacity - 1] != 0)
    std::abort();

  BYTE again[recordBufferSize] = {};
  std::memcpy(again, record, length);
  SubscriberRecord standard;
  standard.clearTexts();
  decodeDirectoryRecord(again, static_cast<int>(length), standard);
  return 0;
}
