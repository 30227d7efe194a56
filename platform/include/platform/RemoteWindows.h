#pragma once
// Windows of other device processes on the same device root.
//
// Every window handle carries the process that owns it: HWND value = (pid << 20) | serial,
// serial from 1 to 2^20 - 1. A handle whose pid is not this process's belongs to another
// process; the window functions (EnumWindows, GetWindowText, IsWindow, IsWindowVisible,
// SendMessage, PostMessage, ShowWindow, SetForegroundWindow) hand such a handle to the
// provider installed here. The core installs none; the ipc subsystem installs one at boot.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/types.h"

namespace platform {

inline constexpr int windowSerialBits = 20;

inline std::uintptr_t makeWindowHandleValue(std::uint32_t pid, std::uint32_t serial) {
  return (static_cast<std::uintptr_t>(pid) << windowSerialBits) | serial;
}
inline std::uint32_t windowHandlePid(HWND hwnd) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(hwnd) >> windowSerialBits);
}

struct RemoteWindowInfo {
  HWND handle;
  std::u16string title;
  bool visible;
};

class RemoteWindowProvider {
 public:
  virtual ~RemoteWindowProvider() = default;
  // Top-level windows of every other live process, each process's front to back.
  virtual std::vector<RemoteWindowInfo> topLevelWindows() = 0;
  // Sends and waits, pumping this process's own loop meanwhile; nullopt when the process or
  // the window is gone.
  virtual std::optional<LRESULT> sendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  virtual bool postMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  virtual std::optional<std::u16string> windowText(HWND hwnd) = 0;
  virtual bool isWindow(HWND hwnd) = 0;
  virtual bool isWindowVisible(HWND hwnd) = 0;
  virtual bool showWindow(HWND hwnd, int command) = 0;
  virtual bool setForegroundWindow(HWND hwnd) = 0;
};

// The provider, not owned; null for none.
void setRemoteWindowProvider(RemoteWindowProvider* provider);
RemoteWindowProvider* remoteWindowProvider();
// How many messages this process sent to windows of other processes and had answered.
int messagesAnsweredElsewhere();
void countMessageAnsweredElsewhere();

}  // namespace platform
