/*
 * Lays a live dialog out again from a template resource. The template's items are read first; then
 * each is looked up among the live controls by id, converted from dialog units to pixels and added
 * to one deferred move, and its content is refreshed while the batch is still open. The controls
 * take their new places together when the batch ends. A missing control lowers the result without
 * stopping the others.
 */
#include "dialogbase/DialogLayout.h"

#include "device/wingdi.h"
#include "device/winuser.h"

namespace {

constexpr WORD buttonClass = 0x0080;
constexpr WORD editClass = 0x0081;
constexpr WORD staticClass = 0x0082;
constexpr WORD listBoxClass = 0x0083;
constexpr WORD scrollBarClass = 0x0084;
constexpr WORD comboBoxClass = 0x0085;

constexpr DWORD iconStyle = SS_ICON;
constexpr DWORD bitmapStyle = SS_BITMAP;

// Shows image in control and frees the image the control showed before.
void replaceImage(HWND control, UINT imageType, HANDLE image, void (*release)(HANDLE)) {
  if (!image) return;
  const auto old = reinterpret_cast<HANDLE>(
      SendMessage(control, STM_SETIMAGE, imageType, reinterpret_cast<LPARAM>(image)));
  // STM_SETIMAGE returns the image shown before. When the loader hands back the handle already
  // shown, freeing it would destroy the image just set.
  if (old && old != image) release(old);
}

void refreshImage(HINSTANCE instance, HWND control, const DialogItem& item, WORD imageId) {
  if ((item.style & iconStyle) == iconStyle) {
    replaceImage(control, IMAGE_ICON, LoadIcon(instance, MAKEINTRESOURCE(imageId)),
                 [](HANDLE old) { DestroyIcon(static_cast<HICON>(old)); });
  } else if ((item.style & bitmapStyle) == bitmapStyle) {
    replaceImage(control, IMAGE_BITMAP, LoadBitmap(instance, MAKEINTRESOURCE(imageId)),
                 [](HANDLE old) { DeleteObject(old); });
  }
}

// LB_ERR and CB_ERR are both -1: nothing selected.
void reselect(HWND control, UINT getMessage, UINT setMessage) {
  const LRESULT selected = SendMessage(control, getMessage, 0, 0);
  // Sending -1 back would clear the selection, and in a combo box its edit text as well.
  if (selected == LB_ERR) return;
  SendMessage(control, setMessage, static_cast<WPARAM>(selected), 0);
}

// Walks the template of templateId from the module's resources; false when it is missing or
// cut short.
bool loadTemplateItems(HINSTANCE instance, WORD templateId, DialogTemplateItems& items) {
  const HRSRC resource = FindResource(instance, MAKEINTRESOURCE(templateId), RT_DIALOG);
  if (!resource) return false;
  const HGLOBAL loaded = LoadResource(instance, resource);
  if (!loaded) return false;
  return readDialogTemplate(LockResource(loaded), SizeofResource(instance, resource), items);
}

}  // namespace

void refreshItemContent(HINSTANCE instance, HWND dialog, const DialogItem& item, const NameOrOrdinal& itemClass,
                        const NameOrOrdinal& itemTitle) {
  if (itemClass.kind != NameOrOrdinal::Kind::Ordinal) return;
  const HWND control = GetDlgItem(dialog, item.id);
  if (!control) return;
  switch (itemClass.ordinal) {
    case buttonClass:
    case staticClass:
      // A text in the template replaces whatever text the program has set since; an empty title
      // leaves the control as it is.
      if (itemTitle.kind == NameOrOrdinal::Kind::Text)
        SetWindowText(control, itemTitle.text.c_str());
      else if (itemTitle.kind == NameOrOrdinal::Kind::Ordinal)
        refreshImage(instance, control, item, itemTitle.ordinal);
      return;
    case listBoxClass:
      reselect(control, LB_GETCURSEL, LB_SETCURSEL);
      return;
    case comboBoxClass:
      reselect(control, CB_GETCURSEL, CB_SETCURSEL);
      return;
    case editClass:
    case scrollBarClass:
    default:
      return;
  }
}

int applyDialogLayout(HINSTANCE instance, HWND dialog, WORD templateId) {
  DialogTemplateItems walked;
  if (!loadTemplateItems(instance, templateId, walked)) return 0;
  HDWP positions = BeginDeferWindowPos(walked.declaredCount);
  if (!positions) return 0;

  int result = 1;
  int unnamed = 0;
  for (const DialogItem& item : walked.items) {
    if (item.id == unnamedItemId) ++unnamed;
    const HWND control = GetDlgItem(dialog, item.id);
    if (!control) {
      result = 0;
      continue;
    }
    // With base units of 8 by 16 pixels, x 10 and cx 40 map to left 20 and right 100, so a width
    // of 80.
    RECT place{item.x, item.y, item.x + item.cx, item.y + item.cy};
    if (!MapDialogRect(dialog, &place)) {
      result = 0;
      continue;
    }
    const HDWP next = DeferWindowPos(positions, control, nullptr, place.left, place.top, place.right - place.left,
                                     place.bottom - place.top, SWP_NOZORDER);
    // A failed deferral ends the batch; the null handle it returns fails the rest in turn.
    if (!next) result = 0;
    // DeferWindowPos may return a different handle, and only the latest one is valid for the next
    // call.
    positions = next;
    refreshItemContent(instance, dialog, item, item.itemClass, item.title);
  }
  if (!EndDeferWindowPos(positions)) result = 0;
  // GetDlgItem finds one control per id, so of two items sharing unnamedItemId at least one was
  // not placed.
  if (unnamed >= 2) result = 0;
  return result;
}
