#pragma once
// The main window's resources: its two templates, the menu bar with its menu and strings,
// and the program's icon.

namespace platform {
class ResourceTable;
}

void addMainWindowResources(platform::ResourceTable& table);
