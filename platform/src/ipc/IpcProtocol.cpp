/*
 * Packs requests into bytes and back, and manages the sockets that carry them. Writer and Reader
 * share one layout, little-endian integers and counted UTF-16 text, so a change to one needs the
 * same change to the other. RunFolder works through a descriptor of the run folder: until open
 * succeeds, its lookups come back empty and its changes return false. Sending and receiving treat
 * one packet as one whole message.
 */
#include "ipc/IpcProtocol.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "device/winuser.h"
#include "platform/FileSystem.h"

namespace platform::ipc {

// Checked by the sender and again by the process that answers. A message belongs here only if both
// parameters keep their meaning in another address space: WM_GETTEXTLENGTH does, while WM_GETTEXT
// carries a buffer address and falls to the default.
bool crossesProcesses(UINT message) {
  switch (message) {
    case WM_NULL:
    case WM_ENABLE:
    case WM_GETTEXTLENGTH:
    case WM_CLOSE:
    case WM_SHOWWINDOW:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_COMMAND:
    case WM_HOTKEY:
    case BM_GETCHECK:
    case BM_SETCHECK:
    case BM_CLICK:
    case LB_SETCURSEL:
    case LB_GETCURSEL:
    case LB_GETCOUNT:
      return true;
    default:
      return false;
  }
}

void Writer::u32(std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void Writer::u64(std::uint64_t v) {
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The count is in UTF-16 units, not bytes: "ab" becomes 02 00 00 00 61 00 62 00.
void Writer::text(std::u16string_view t) {
  u32(static_cast<std::uint32_t>(t.size()));
  for (char16_t c : t) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
}

// Sets at only on success. Since a failure sticks, callers can read all their fields, which come
// back as zero, and test atEnd once afterwards.
bool Reader::take(std::size_t n, const char*& at) {
  if (!good || rest.size() < n) {
    good = false;
    return false;
  }
  at = rest.data();
  rest.remove_prefix(n);
  return true;
}

std::uint8_t Reader::u8() {
  const char* at;
  return take(1, at) ? static_cast<std::uint8_t>(at[0]) : 0;
}

std::uint32_t Reader::u32() {
  const char* at;
  if (!take(4, at)) return 0;
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(at[i])) << (8 * i);
  return v;
}

std::uint64_t Reader::u64() {
  const char* at;
  if (!take(8, at)) return 0;
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(at[i])) << (8 * i);
  return v;
}

// The limit, in UTF-16 units, is checked before the string is allocated, so a huge count in a
// short packet costs no memory.
std::u16string Reader::text(std::size_t longest) {
  const std::uint32_t length = u32();
  const char* at;
  if (length > longest || !take(std::size_t{length} * 2, at)) {
    good = false;
    return {};
  }
  std::u16string t(length, u'\0');
  for (std::size_t i = 0; i < length; ++i) {
    t[i] = static_cast<char16_t>(static_cast<unsigned char>(at[2 * i]) |
                                 (static_cast<unsigned char>(at[2 * i + 1]) << 8));
  }
  return t;
}

void writeRequest(Writer& out, const Request& request) {
  out.u32(static_cast<std::uint32_t>(request.operation));
  out.u64(request.window);
  out.u32(request.message);
  out.u64(request.wParam);
  out.u64(request.lParam);
}

// A request is exactly 4 + 8 + 4 + 8 + 8 = 32 bytes; a shorter or longer packet is refused.
std::optional<Request> readRequest(std::string_view packet) {
  Reader in(packet);
  Request request;
  const std::uint32_t operation = in.u32();
  request.window = in.u64();
  request.message = in.u32();
  request.wParam = in.u64();
  request.lParam = in.u64();
  if (!in.atEnd()) return std::nullopt;
  // Relies on the operations being numbered without gaps between these two. One added after
  // setForegroundWindow is refused until this bound moves.
  if (operation < static_cast<std::uint32_t>(Operation::listWindows) ||
      operation > static_cast<std::uint32_t>(Operation::setForegroundWindow)) {
    return std::nullopt;
  }
  request.operation = static_cast<Operation>(operation);
  return request;
}

namespace {
constexpr std::string_view socketSuffix = ".socket";
}  // namespace

std::string socketName(std::uint32_t pid) { return std::to_string(pid) + std::string(socketSuffix); }

// "123.socket" gives 123, while "123.socket.new" gives nullopt, so a socket still under its
// passing name is not taken for a ready one.
std::optional<std::uint32_t> socketPid(std::string_view name) {
  if (!name.ends_with(socketSuffix)) return std::nullopt;
  name.remove_suffix(socketSuffix.size());
  // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum.
  if (name.empty() || name.size() > 10) return std::nullopt;
  std::uint64_t pid = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    pid = pid * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (pid == 0 || pid > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(pid);
}

bool RunFolder::open() {
  close();
  std::optional<std::filesystem::path> run = runFolder();
  if (!run) return false;
  path = run->string();
  folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  return folder >= 0;
}

void RunFolder::close() {
  if (folder >= 0) ::close(folder);
  folder = -1;
  path.clear();
}

std::optional<sockaddr_un> RunFolder::address(const std::string& name) const {
  if (folder < 0) return std::nullopt;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string full = path + "/" + name;
  // With folder open as 7 this gives "/proc/self/fd/7/123.socket", which leads to the folder only
  // within this process and while that descriptor stays open.
  if (full.size() >= sizeof address.sun_path) full = "/proc/self/fd/" + std::to_string(folder) + "/" + name;
  if (full.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, full.c_str(), full.size() + 1);
  return address;
}

bool RunFolder::remove(const std::string& name) const { return folder >= 0 && unlinkat(folder, name.c_str(), 0) == 0; }

bool RunFolder::rename(const std::string& from, const std::string& to) const {
  return folder >= 0 && renameat(folder, from.c_str(), folder, to.c_str()) == 0;
}

std::vector<std::string> RunFolder::names() const {
  std::vector<std::string> result;
  if (folder < 0) return result;
  // The listing gets its own descriptor: closedir closes the one it was given, and a duplicate
  // would share its reading position with folder.
  const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return result;
  DIR* dir = fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return result;
  }
  while (dirent* entry = readdir(dir)) result.emplace_back(entry->d_name);
  closedir(dir);
  return result;
}

namespace {

// Signal 0 delivers nothing and only tests the pid. Failing with EPERM still means the process
// exists, so ESRCH alone counts as gone.
bool processRuns(std::uint32_t pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

}  // namespace

void RunFolder::removeDeadSockets() const {
  const std::uint32_t self = static_cast<std::uint32_t>(getpid());
  for (const std::string& name : names()) {
    std::string_view socket = name;
    const bool passing = socket.ends_with(".new");
    if (passing) socket.remove_suffix(4);
    std::optional<std::uint32_t> pid = socketPid(socket);
    if (!pid || *pid == self) continue;
    // A socket that is bound but not yet listening refuses connections too, so a passing name is
    // judged by its process instead of by a probe.
    if (passing) {
      if (!processRuns(*pid)) remove(name);
      continue;
    }
    std::optional<sockaddr_un> target = address(name);
    if (!target) continue;
    const int probe = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (probe < 0) continue;
    // Other errors leave the name in place, as they do not show that nobody listens. A live server
    // sees the probe as a connection that closes without a request.
    const bool refused = ::connect(probe, reinterpret_cast<const sockaddr*>(&*target), sizeof *target) != 0 &&
                         errno == ECONNREFUSED;
    ::close(probe);
    if (refused) remove(name);
  }
}

// The kernel supplies these credentials, so the peer cannot choose them. For a connecting client
// they are those of the process that called listen.
bool trustedPeer(int socket, std::optional<std::uint32_t> pid) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials) {
    return false;
  }
  if (credentials.uid != geteuid()) return false;
  return !pid || static_cast<std::uint32_t>(credentials.pid) == *pid;
}

std::optional<std::string> receivePacket(int socket) {
  std::string buffer(largestPacket, '\0');
  for (;;) {
    // MSG_TRUNC returns the packet's real length even when it did not fit: 70000 bytes arriving in
    // a buffer of 65536 give n = 70000. Zero means the peer has closed.
    const ssize_t n = recv(socket, buffer.data(), buffer.size(), MSG_TRUNC);
    if (n < 0 && errno == EINTR) continue;
    // A packet larger than any that is ever sent is refused rather than read in part.
    if (n <= 0 || static_cast<std::size_t>(n) > buffer.size()) return std::nullopt;
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
  }
}

bool sendPacket(int socket, const std::string& packet) {
  for (;;) {
    // Without MSG_NOSIGNAL, writing to a peer that has already closed would raise SIGPIPE, which
    // by default ends this process.
    const ssize_t n = send(socket, packet.data(), packet.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    return n == static_cast<ssize_t>(packet.size());
  }
}

}  // namespace platform::ipc
