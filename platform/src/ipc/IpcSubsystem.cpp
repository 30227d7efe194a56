/*
 * Sets up and takes down this process's link to the others of its device root. bootIpc clears dead
 * sockets, starts listening and then installs the provider for remote windows; shutdownIpc
 * withdraws the provider and the event source before destroying the objects they point to.
 */
#include "Subsystems.h"

#include <memory>

#include "ipc/IpcServer.h"
#include "ipc/RemoteProvider.h"
#include "ipc/SecondProcess.h"
#include "messages/Messages.h"
#include "platform/EventSource.h"
#include "platform/Script.h"

namespace platform::subsystems {
namespace {

constexpr const char* startSecondCommand = "start-second";

// The server keeps a pointer to folder and uses it when it stops, so folder is declared first and
// destroyed last.
struct Ipc {
  ipc::RunFolder folder;
  ipc::IpcServer server;
  std::unique_ptr<ipc::RemoteProvider> provider;
};

std::unique_ptr<Ipc> current;

}  // namespace

bool bootIpc(const DeviceOptions&) {
  shutdownIpc();
  current = std::make_unique<Ipc>();
  registerScriptCommand(startSecondCommand, [](std::string_view arguments) {
    // Looks current up when the command runs; the descriptor is also -1 while the server is not
    // listening.
    return ipc::startSecond(arguments, current ? current->server.descriptor() : -1);
  }, {N_("start-second                            start the program again on this device and wait for its exit")});
  // Without a device root this process is alone.
  if (!current->folder.open()) return true;
  current->folder.removeDeadSockets();
  if (!current->server.start(current->folder)) return false;
  addEventSource(&current->server);
  current->provider = std::make_unique<ipc::RemoteProvider>(current->folder, &current->server);
  setRemoteWindowProvider(current->provider.get());
  return true;
}

void shutdownIpc() {
  if (!current) return;
  unregisterScriptCommand(startSecondCommand);
  // A provider that someone else has installed since then stays.
  if (remoteWindowProvider() == current->provider.get()) setRemoteWindowProvider(nullptr);
  removeEventSource(&current->server);
  current->server.stop();
  current->folder.close();
  current.reset();
}

}  // namespace platform::subsystems
