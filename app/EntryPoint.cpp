/*
 * Tells a first start from a later one by a named mutex. A later start looks through the top-level
 * windows by title, sends the one it finds a command and ends. The first start fills in
 * programInstance, the message box handler and the settings, then stays in the modal main dialog
 * until that ends.
 */
#include "app/EntryPoint.h"

#include "app/MainWindow.h"
#include "dialogbase/MainWindowHandle.h"
#include "device/winbase.h"
#include "device/winuser.h"
#include "directory/UserMessage.h"
#include "resources/ProgramTexts.h"
#include "resources/ResourceIds.h"
#include "settings/Settings.h"

HWND runningInstanceWindow = nullptr;

namespace {

constexpr LPCWSTR instanceMutexName = u"Global\\{2194ABA1-BFFA-4e6b-8C26-D191BB16F9E6}";
constexpr int titleCapacity = 500;

bool contains(const WCHAR* text, const WCHAR* part) {
  for (int i = 0; text[i]; ++i) {
    int k = 0;
    while (part[k] && text[i + k] == part[k]) ++k;
    if (!part[k]) return true;
  }
  return false;
}

void showRunningInstance() {
  EnumWindows(findRunningInstance, 0);
  if (runningInstanceWindow) SendMessage(runningInstanceWindow, WM_COMMAND, showFromSecondStartCommand, 1);
}

}  // namespace

BOOL findRunningInstance(HWND window, LPARAM) {
  WCHAR title[titleCapacity] = {};
  GetWindowTextW(window, title, titleCapacity);
  if (!contains(title, ProgramText::mainWindowTitle)) return TRUE;
  runningInstanceWindow = window;
  return FALSE;
}

int runProgram(HINSTANCE instance) {
  HANDLE mutex = CreateMutex(nullptr, FALSE, instanceMutexName);
  // CreateMutex gives a handle for an existing mutex too, so only the error code tells the two
  // starts apart; it must be read before another call changes it.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    showRunningInstance();
    if (mutex) CloseHandle(mutex);
    return 0;
  }
  programInstance = instance;
  InitCommonControls();
  // The data engine's boxes (a private file that cannot be made) stand over the main window.
  setUserMessageHandler([](const char16_t* text, const char16_t* caption) {
    MessageBox(mainWindowHandle, text, caption, MB_OK);
  });
  // Must come before the dialog, whose WM_INITDIALOG already reads settings.Caption.
  loadSettingsAtStart();
  const INT_PTR result =
      DialogBoxParam(instance, MAKEINTRESOURCE(LayoutTemplate::mainWindow), nullptr, mainWindowProc, 0);
  if (mutex) CloseHandle(mutex);
  return static_cast<int>(result);
}
