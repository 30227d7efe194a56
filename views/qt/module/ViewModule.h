#pragma once
// The desktop view as a module of its own, opened by the launcher when the window is to be
// shown: a program run without it never loads Qt. The module holds the view alone; what it
// uses of the device it finds in the program that opens it. This header is free of Qt.

namespace platform {
class EventSource;
}

namespace views::qt {

// The module's file, in the program's library folder.
inline constexpr const char* viewModuleFile = "kcb-view-qt.so";
inline constexpr const char* startViewEntry = "kcbStartDesktopView";
inline constexpr const char* stopViewEntry = "kcbStopDesktopView";

// A started QtView (the device booted), and its end.
using StartView = platform::EventSource* (*)();
using StopView = void (*)(platform::EventSource*);

}  // namespace views::qt

extern "C" platform::EventSource* kcbStartDesktopView();
extern "C" void kcbStopDesktopView(platform::EventSource* view);
