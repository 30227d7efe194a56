#pragma once
// A dialog's two templates as one declarative table: the controls once, each with its place
// in the portrait and in the landscape template, serialised into the standard in-memory
// template bytes that the device and the layout read.

#include <span>

#include "device/types.h"
#include "device/winuser.h"
#include "platform/DialogTemplate.h"

namespace platform {
class ResourceTable;
}

struct DialogRect {
  short x = 0;
  short y = 0;
  short cx = 0;
  short cy = 0;
};

struct DialogFont {
  WORD pointSize = 8;
  const char16_t* typeface = u"MS Shell Dlg";
};

struct DialogControlRow {
  WORD id;
  platform::ControlClass controlClass;
  DWORD style;    // WS_CHILD | WS_VISIBLE are added
  DWORD exStyle;
  const char16_t* text;  // null for none
  DialogRect portrait;
  DialogRect landscape;
  WORD imageId = 0;  // an icon or bitmap resource shown by a static control; text is then ignored
  const char16_t* landscapeText = nullptr;  // the landscape template's text where it differs
  DWORD portraitOnlyStyle = 0;  // style bits the portrait template alone gives the control
  bool portraitOnly = false;    // the landscape template has no such control
};

struct DialogTable {
  WORD portraitId;
  WORD landscapeId;
  DWORD style;
  const char16_t* caption;  // null for none
  DialogRect portraitSize;   // x, y and size of the dialog in the portrait template
  DialogRect landscapeSize;
  DialogFont portraitFont;
  DialogFont landscapeFont;
  std::span<const DialogControlRow> controls;
  DWORD exStyle = 0;
};

// The frame of every dialog but the main window's.
inline constexpr DWORD secondaryDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// The template bytes of one orientation.
std::vector<BYTE> buildDialogTemplate(const DialogTable& dialog, bool landscape);
// Adds both templates of dialog to table under their ids.
void addDialogTemplates(platform::ResourceTable& table, const DialogTable& dialog);
