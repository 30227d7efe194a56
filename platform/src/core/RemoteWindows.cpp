#include "platform/RemoteWindows.h"

namespace platform {
namespace {
RemoteWindowProvider* provider = nullptr;
}  // namespace

void setRemoteWindowProvider(RemoteWindowProvider* p) { provider = p; }

RemoteWindowProvider* remoteWindowProvider() { return provider; }

}  // namespace platform
