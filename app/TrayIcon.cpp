/*
 * Fills one NOTIFYICONDATA record for adding and removing alike; the shell matches icons by window
 * and id, so removal needs the same pair as adding.
 */
#include "app/TrayIcon.h"

#include "dialogbase/MainWindowHandle.h"
#include "device/aygshell.h"
#include "device/winuser.h"

BOOL setTrayIcon(HWND window, DWORD operation, UINT iconId, WORD iconResource) {
  NOTIFYICONDATA data{};
  data.cbSize = NOTIFYICONDATA_DEVICE_SIZE;
  data.hWnd = window;
  data.uID = iconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON;
  data.uCallbackMessage = trayCallbackMessage;
  data.hIcon = LoadIcon(programInstance, MAKEINTRESOURCE(iconResource));
  return Shell_NotifyIcon(operation, &data);
}
