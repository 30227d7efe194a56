#pragma once
// What a command acts on, given as a person reads it off the screen: a control, a menu-bar
// button or menu item, a tray icon, by its number or by its text. A name in double quotes may
// hold blanks ("Tìm kiếm"); it names the one target whose text is it, else the one whose text
// starts with it (trailing blanks of a text do not count).

#include <optional>
#include <string>
#include <string_view>

namespace platform::script {

// Splits off the first target: a quoted name, else the first word; rest is what follows.
std::string_view takeTarget(std::string_view arguments, std::string_view& rest);

// A control of the window in front. A name that is a label (a static) stands for the control
// after it when forInput is set, so that `type "Số máy" 0438` reaches the edit it labels.
std::optional<int> controlIdOf(std::string_view target, bool forInput, std::string& error);
// A button of the menu bar of the window in front or an item of its drop-down menus.
std::optional<int> menuIdOf(std::string_view target, std::string& error);
// A tray icon, by its tip or the title of its window.
std::optional<int> trayIdOf(std::string_view target, std::string& error);

}  // namespace platform::script
