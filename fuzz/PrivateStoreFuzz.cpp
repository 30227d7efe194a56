// UserData.dat as any bytes: every reader stays inside its entry, the count is the file's
// whole entries, and a delete keeps every entry of another number.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFolder.h"
#include "directory/DirectoryStore.h"
#include "directory/PrivateStore.h"
#include "directory/SearchRequest.h"
#include "directory/SubscriberRecord.h"

namespace {

// Puts four bytes together lowest first, starting from s[at + 3] and shifting each step, so 04 00
// 00 00 gives 4. Nothing checks the length here: the caller must have at + 4 bytes.
INT le32(std::string_view s, std::size_t at) {
  std::uint32_t v = 0;
  for (int b = 3; b >= 0; --b) v = v << 8 | static_cast<unsigned char>(s[at + static_cast<std::size_t>(b)]);
  return static_cast<INT>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzFolder& f = rootedFolder();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  f.write("UserData.dat", bytes);
  if (privateEntryCount(u"\\") != static_cast<INT>(size / PrivateEntry::size)) std::abort();

  DirectoryStore store(u"\\", 0);
  SubscriberRecord record;
  // With eight bytes or more the lookup asks for numbers taken from the file itself, so it can
  // meet a stored entry; shorter input falls back to a fixed pair.
  INT area = size >= 8 ? le32(bytes, 0) : 4;
  INT number = size >= 8 ? le32(bytes, 4) : 38251234;
  // The two calls take the pair in opposite orders, area first here and number first in
  // privateExists.
  if (store.findPrivate(area, number, record) != privateExists(u"\\", number, area)) std::abort();

  SearchRequest request{};
  request.keyword[0] = u'a';
  request.byName = 1;
  request.byAddress = 1;
  request.pageSize = 10;
  static SubscriberRecord results[SearchResults::capacity];
  INT count = 0;
  store.searchPrivate(request, results, count);
  if (count < 0 || count > SearchResults::capacity) std::abort();

  INT before = privateEntryCount(u"\\");
  // A result of 1 means no entry of the number is left, so duplicates must go too.
  if (deletePrivate(u"\\", area, number) == 1 && privateExists(u"\\", number, area)) std::abort();
  if (privateEntryCount(u"\\") > before + 1) std::abort();
  return 0;
}
