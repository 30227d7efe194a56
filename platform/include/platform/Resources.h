#pragma once
// A module's resources, filled by the program at start-up and attached to the module
// instance that the resource functions (FindResource, LoadString, LoadIcon, ...) and the
// dialog functions read.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "device/types.h"

namespace platform {

// One entry of a menu: a command, a separator, or a pop-up with its own entries.
struct MenuEntry {
  WORD id = 0;  // command id; 0 for a separator or a pop-up
  std::u16string text;
  bool enabled = true;
  bool checked = false;
  bool separator = false;
  std::vector<MenuEntry> popup;
};

struct MenuResource {
  std::vector<MenuEntry> entries;  // top level; each usually a pop-up
};

// A button of a menu-bar resource, as the shell's menu bar declares it.
struct MenuBarButton {
  int image = -1;        // image index, -1 for none
  WORD command = 0;
  BYTE state = 0;        // the device's button state bits (enabled 0x04)
  BYTE style = 0;        // the device's button style bits (drop-down 0x08 with auto-size 0x10)
  WORD stringId = 0;     // string resource of the button's text
  int subMenu = -1;      // index of the pop-up in the menu resource, -1 for none
};

struct MenuBarResource {
  WORD menuId = 0;
  std::vector<MenuBarButton> buttons;
};

// An icon group or a bitmap: its size, and its bytes as a module stores them (an icon group's
// directory, whose entries name images in ResourceTable::icons; a bitmap's device-independent
// bitmap without the file header), which views draw. Empty bytes: an image of that size
// that nothing draws.
struct ImageResource {
  int width = 16;
  int height = 16;
  std::vector<BYTE> bytes;
};

class ResourceTable {
 public:
  std::map<WORD, std::vector<BYTE>> dialogs;  // template bytes in the standard in-memory form
  std::map<WORD, std::u16string> strings;
  std::map<WORD, MenuResource> menus;
  std::map<WORD, MenuBarResource> menuBars;
  std::map<WORD, ImageResource> iconGroups;
  std::map<WORD, ImageResource> bitmaps;
  // The single icon images that icon groups name, each as stored (a device-independent bitmap
  // of twice the icon's height: colours, then the mask).
  std::map<WORD, std::vector<BYTE>> icons;
  // Any other resource by type name (e.g. u"RCDATA" or a custom name) and number.
  std::map<std::u16string, std::map<WORD, std::vector<BYTE>>> others;
  // The module declares itself aware of high-resolution screens: dialogs are then laid out
  // at the screen's own density instead of at the standard one.
  bool highResolutionAware = false;
};

// Attaches the table to a new module; the first module registered is the main one.
HINSTANCE registerModule(std::shared_ptr<const ResourceTable> table);
HINSTANCE mainModule();
// The table of a module, or null for a handle that is no module.
const ResourceTable* moduleResources(HINSTANCE module);
// The id of the dialog template whose bytes start at bytes, in any module; -1 if none.
int dialogTemplateId(const void* bytes);

}  // namespace platform
