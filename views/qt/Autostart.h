#pragma once
// Starting with the desktop session: while the window shows this machine's own device, a
// shortcut to the program in the device's start-up folder has an XDG autostart entry beside
// it ($XDG_CONFIG_HOME/autostart/<program>.desktop) that starts the program at login, its
// window in the desktop's tray; removing the shortcut removes the entry.

#include <QString>
#include <filesystem>

namespace views::qt {

// Makes or removes the entry as the device's start-up folder says; nothing for a device
// that is not this machine's own.
void followStartUpFolder();

QString autostartPath(const std::filesystem::path& program);
// The entry's text for the program at that host path.
QString autostartEntry(const std::filesystem::path& program);
// One argument of an entry's Exec line, quoted and escaped as desktop entries want it.
QString execArgument(const QString& argument);

}  // namespace views::qt
