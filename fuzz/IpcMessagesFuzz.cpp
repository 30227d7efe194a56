// Packets from another device process: requests read within the packet or not at all, and
// what is read writes back as the same bytes.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ipc/IpcProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view packet(reinterpret_cast<const char*>(data), size);
  if (std::optional<platform::ipc::Request> request = platform::ipc::readRequest(packet)) {
    platform::ipc::Writer out;
    platform::ipc::writeRequest(out, *request);
    if (packet.substr(0, out.size()) != out.data()) std::abort();
  }
  // A reply as the caller reads one: a status, a count, then windows with their titles.
  platform::ipc::Reader reply(packet);
  reply.u32();
  std::uint32_t count = reply.u32();
  for (std::uint32_t i = 0; i < count && reply.ok(); ++i) {
    reply.u64();
    reply.u8();
    std::u16string title = reply.text(platform::ipc::longestListedTitle);
    if (title.size() > platform::ipc::longestListedTitle) std::abort();
  }
  return 0;
}
