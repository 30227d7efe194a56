#pragma once
// A small program for the device: one full-screen dialog with an edit, a button, a list, a
// check box, a menu bar and a tray icon, so that the device can be driven end to end before
// the real program exists.

#include <memory>

#include "device/types.h"

namespace platform {
class ResourceTable;
}

namespace sample {

inline constexpr int dialogId = 100;
inline constexpr int nameEdit = 10;
inline constexpr int greetButton = 11;
inline constexpr int colourList = 12;
inline constexpr int rememberCheck = 13;
inline constexpr int resultText = 14;
inline constexpr int sizeText = 15;

inline constexpr int menuBarId = 200;
inline constexpr int menuButton = 201;
inline constexpr int quitButton = 202;
inline constexpr int sayHiItem = 301;
inline constexpr int askItem = 302;
inline constexpr int openChildItem = 303;

inline constexpr int childDialogId = 101;

inline constexpr int returnHotkey = 1;

inline constexpr UINT trayIconId = 7;
inline constexpr UINT trayMessage = 0x8000 + 1;

std::shared_ptr<const platform::ResourceTable> resources();
// Runs the dialog; its result is the dialog's.
int run(HINSTANCE instance);

}  // namespace sample
