// An area's index and record files as a card may hold them, damaged or cut short, and a
// journal left by a writer: lookups and search pages stay within their buffers and answer.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFolder.h"
#include "directory/DirectoryStore.h"
#include "directory/SearchRequest.h"
#include "directory/SubscriberRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzFolder& f = rootedFolder();
  FuzzInput in(data, size);
  unsigned flags = in.byte();
  // The modulo keeps the index below 4096 bytes; take() gives less when the input runs out.
  std::size_t indexSize = (in.byte() | (in.byte() << 8)) % 4096;
  std::string_view index = in.take(indexSize);
  f.write("A04.idx", index);
  f.write("A04.vns", in.rest());
  // With bit 0 set, the .old files hold swapped contents: record bytes for the index, index bytes
  // for the records.
  if (flags & 1) {
    f.write("A04.journal", "kcb-pair 1\n1 1\n");
    f.write("A04.idx.old", in.rest());
    f.write("A04.vns.old", index);
  } else {
    // The folder lasts for the whole process, so an earlier input's journal would still be there.
    f.remove("A04.journal");
  }

  DirectoryStore store(u"\\", 0);
  SubscriberRecord record;
  // Looks up the number at every twelfth byte, at most 64 of them: a 30-byte index gives offsets
  // 0, 12 and 24.
  for (std::size_t at = 0; at + 4 <= index.size() && at < 64 * 12; at += 12) {
    // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended over the
    // others; hex bytes 39 30 00 00 give 12345.
    INT number = static_cast<INT>(static_cast<std::uint32_t>(static_cast<unsigned char>(index[at])) |
                                  static_cast<std::uint32_t>(static_cast<unsigned char>(index[at + 1])) << 8 |
                                  static_cast<std::uint32_t>(static_cast<unsigned char>(index[at + 2])) << 16 |
                                  static_cast<std::uint32_t>(static_cast<unsigned char>(index[at + 3])) << 24);
    if (store.lookup(4, number, record) == 1 &&
        (record.name[SubscriberRecord::textCapacity - 1] != 0 || record.localNumber != number))
      std::abort();
  }
  store.lookup(4, static_cast<INT>(flags * 7919), record);

  SearchRequest request{};
  request.areaCode = 4;
  request.keyword[0] = static_cast<WCHAR>(u'a' + flags % 26);
  request.byName = 1;
  request.byAddress = (flags & 2) ? 1 : 0;
  request.pageSize = 1 + static_cast<INT>(flags % 100);
  request.timeBudget = 30;
  static SubscriberRecord results[SearchResults::capacity];
  INT count = 0;
  // One request serves up to four pages; a resumeIndex of -1 ends the loop sooner.
  for (int page = 0; page < 4 && request.resumeIndex != -1; ++page) {
    store.search(request, results, count);
    if (count < 0 || count > SearchResults::capacity) std::abort();
  }
  return 0;
}
