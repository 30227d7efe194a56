#pragma once
// The windows of the other device processes of the root, reached through their sockets.

#include <optional>
#include <string>

#include "ipc/IpcProtocol.h"
#include "platform/RemoteWindows.h"

namespace platform::ipc {

class IpcServer;

class RemoteProvider : public RemoteWindowProvider {
 public:
  // server: this process's own, served while a request waits for its reply (may be null).
  RemoteProvider(const RunFolder& folder, IpcServer* server) : folder(folder), server(server) {}

  std::vector<RemoteWindowInfo> topLevelWindows() override;
  std::optional<LRESULT> sendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool postMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  std::optional<std::u16string> windowText(HWND hwnd) override;
  bool isWindow(HWND hwnd) override;
  bool isWindowVisible(HWND hwnd) override;
  bool showWindow(HWND hwnd, int command) override;
  bool setForegroundWindow(HWND hwnd) override;

 private:
  // The peer's reply, its status already checked to be ok; nullopt when the process is gone,
  // refused or answered nonsense.
  std::optional<std::string> exchange(std::uint32_t pid, const Request& request);
  std::optional<std::string> exchangeFor(HWND hwnd, Request request);
  std::optional<bool> flag(HWND hwnd, Operation operation, WPARAM wParam = 0);
  // Connected to the process's socket; a socket nobody listens on any more is removed.
  int connectTo(std::uint32_t pid);
  // False when the connection fails or limitMs (none: no limit) passes first.
  bool waitForReply(int connection, std::optional<int> limitMs);

  const RunFolder& folder;
  IpcServer* server;
};

}  // namespace platform::ipc
