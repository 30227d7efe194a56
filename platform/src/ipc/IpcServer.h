#pragma once
// This process's listening socket: other device processes of the root enumerate its
// top-level windows and send them messages through it. Requests are served on the GUI
// thread, from whichever loop pumps (a modal dialog's or a message box's too).

#include <cstdint>
#include <set>
#include <string>

#include "ipc/IpcProtocol.h"
#include "platform/EventSource.h"

namespace platform::ipc {

class IpcServer : public EventSource {
 public:
  IpcServer() = default;
  IpcServer(const IpcServer&) = delete;
  IpcServer& operator=(const IpcServer&) = delete;
  ~IpcServer() override { stop(); }

  // Listens as "<pid>.socket" in the run folder.
  bool start(const RunFolder& folder);
  void stop();

  int descriptor() const override { return poller; }
  bool dispatchReady() override;

 private:
  void acceptPeers();
  void serve(int connection);
  std::string answer(const Request& request);
  void closeConnection(int connection);

  const RunFolder* folder = nullptr;
  std::string name;
  std::uint32_t ownerPid = 0;
  int listener = -1;
  int poller = -1;
  std::set<int> connections;
};

}  // namespace platform::ipc
