// A second device process for the ipc tests.
//   IpcPeer --device ROOT --view none   as start-second runs it: finds the window whose title
//                                       holds "Peer target.", tries a message that carries a
//                                       pointer, then sends command 99 and exits with the result
//                                       (100 when no window was found).
//   IpcPeer serve ROOT TITLE            shows a window with that title, says "ready" and serves
//                                       from inside a message box's loop until the window is
//                                       closed; WM_COMMAND answers twice its command id, and
//                                       for command 77 first sends command 5 to the window
//                                       titled "Peer caller" and answers twice its result.

#include <cstdio>
#include <cstring>
#include <string>

#include "device/winuser.h"
#include "platform/Device.h"
#include "platform/Input.h"
#include "platform/SystemWindows.h"

namespace {

constexpr char16_t targetFragment[] = u"Peer target.";
HWND found = nullptr;

BOOL findTarget(HWND hwnd, LPARAM) {
  WCHAR title[500] = {};
  GetWindowText(hwnd, title, 500);
  if (std::u16string_view(title).find(targetFragment) == std::u16string_view::npos) return TRUE;
  found = hwnd;
  return FALSE;
}

constexpr WPARAM callBackCommand = 77;

BOOL findCaller(HWND hwnd, LPARAM) {
  WCHAR title[500] = {};
  GetWindowText(hwnd, title, 500);
  if (std::u16string_view(title) != u"Peer caller") return TRUE;
  found = hwnd;
  return FALSE;
}

bool boot(const char* root) {
  platform::DeviceOptions options;
  options.root = root;
  return platform::bootDevice(options);
}

int secondInstance(const char* root) {
  if (!boot(root)) return 101;
  EnumWindows(findTarget, 0);
  int result = 100;
  if (found) {
    const char16_t changed[] = u"changed";
    SendMessage(found, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(changed));
    result = static_cast<int>(SendMessage(found, WM_COMMAND, 99, 1));
  }
  platform::shutdownDevice();
  return result;
}

int serve(const char* root, const char* title) {
  if (!boot(root)) return 101;
  bool closed = false;
  platform::SystemWindowParams params;
  params.className = "peer";
  params.title = std::u16string(title, title + std::strlen(title));
  params.handler = [&closed](HWND, UINT msg, WPARAM wParam, LPARAM) -> LRESULT {
    if (msg == WM_COMMAND && wParam == callBackCommand) {
      found = nullptr;
      EnumWindows(findCaller, 0);
      return found ? 2 * SendMessage(found, WM_COMMAND, 5, 0) : -1;
    }
    if (msg == WM_COMMAND) return static_cast<LRESULT>(wParam * 2);
    if (msg == WM_CLOSE && !closed) {
      closed = true;
      platform::input::answer(IDOK);
    }
    return 0;
  };
  if (!platform::createSystemWindow(std::move(params))) return 102;
  std::printf("ready\n");
  std::fflush(stdout);
  MessageBox(nullptr, u"serving", u"peer", MB_OK);
  platform::shutdownDevice();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "serve") == 0) return serve(argv[2], argv[3]);
  if (argc >= 3 && std::strcmp(argv[1], "--device") == 0) return secondInstance(argv[2]);
  std::fprintf(stderr, "usage: IpcPeer --device ROOT --view none | IpcPeer serve ROOT TITLE\n");
  return 2;
}
