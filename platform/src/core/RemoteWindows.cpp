/*
 * Keeps the one current provider pointer, null until set, and a counter that callers raise by one
 * and nothing here resets.
 */
#include "platform/RemoteWindows.h"

namespace platform {
namespace {
RemoteWindowProvider* provider = nullptr;
int answeredElsewhere = 0;
}  // namespace

void setRemoteWindowProvider(RemoteWindowProvider* p) { provider = p; }

RemoteWindowProvider* remoteWindowProvider() { return provider; }

int messagesAnsweredElsewhere() { return answeredElsewhere; }

void countMessageAnsweredElsewhere() { ++answeredElsewhere; }

}  // namespace platform
