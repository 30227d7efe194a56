#pragma once
// What device processes of one root say to each other over their sockets in <root>/.run/:
// one request a connection, one reply. Each process listens on "<pid>.socket". Only plain
// values cross: window handles, message numbers and parameters of messages that carry no
// pointer, texts copied by value.

#include <sys/socket.h>
#include <sys/un.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/types.h"

namespace platform::ipc {

enum class Operation : std::uint32_t {
  listWindows = 1,
  sendMessage = 2,
  postMessage = 3,
  windowText = 4,
  isWindow = 5,
  isWindowVisible = 6,
  showWindow = 7,  // wParam carries the show command
  setForegroundWindow = 8,
};

enum class Status : std::uint32_t { ok = 0, noWindow = 1, refused = 2 };

struct Request {
  Operation operation = Operation::listWindows;
  std::uint64_t window = 0;
  std::uint32_t message = 0;
  std::uint64_t wParam = 0;
  std::uint64_t lParam = 0;
};

inline constexpr std::size_t largestPacket = 64 * 1024;
inline constexpr std::size_t longestListedTitle = 1024;
inline constexpr std::size_t longestText = 16 * 1024;

// A message whose parameters are plain values, so that it may go to another process.
bool crossesProcesses(UINT message);

class Writer {
 public:
  void u8(std::uint8_t v) { bytes.push_back(static_cast<char>(v)); }
  void u32(std::uint32_t v);
  void u64(std::uint64_t v);
  void text(std::u16string_view t);
  void append(const Writer& other) { bytes += other.bytes; }
  std::size_t size() const { return bytes.size(); }
  const std::string& data() const { return bytes; }

 private:
  std::string bytes;
};

// Reads within the packet only; any read past its end fails the reader for good.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest(bytes) {}
  std::uint8_t u8();
  std::uint32_t u32();
  std::uint64_t u64();
  std::u16string text(std::size_t longest);
  bool ok() const { return good; }
  bool atEnd() const { return good && rest.empty(); }

 private:
  bool take(std::size_t n, const char*& at);
  std::string_view rest;
  bool good = true;
};

void writeRequest(Writer& out, const Request& request);
std::optional<Request> readRequest(std::string_view packet);

// The socket name of a process, and the process of a socket name (nullopt for other files).
std::string socketName(std::uint32_t pid);
std::optional<std::uint32_t> socketPid(std::string_view name);

// Addresses under the run folder; a folder path too long for a socket address is reached
// through a descriptor of the folder instead.
class RunFolder {
 public:
  // False when there is no run folder.
  bool open();
  void close();
  bool isOpen() const { return folder >= 0; }
  std::optional<sockaddr_un> address(const std::string& name) const;
  bool remove(const std::string& name) const;
  bool rename(const std::string& from, const std::string& to) const;
  std::vector<std::string> names() const;
  // Removes the sockets of processes that died without taking them away: a name that
  // refuses connections, or a passing name (".new") of a process that no longer runs.
  void removeDeadSockets() const;

 private:
  std::string path;
  int folder = -1;
};

// The peer of a connected socket runs as this user (and, when pid is given, is that process).
bool trustedPeer(int socket, std::optional<std::uint32_t> pid);

// One packet; nullopt on error or end of stream.
std::optional<std::string> receivePacket(int socket);
bool sendPacket(int socket, const std::string& packet);

}  // namespace platform::ipc
