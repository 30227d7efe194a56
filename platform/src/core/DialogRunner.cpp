/*
 * Builds dialogs from template bytes and runs a message loop for the modal ones. The entry points
 * find the bytes and the owner, and createDialog registers the dialog, adds its controls and sends
 * WM_INITDIALOG. A modeless dialog then goes back to the caller, while runModal disables the
 * owner, pumps messages until the dialog ends, and destroys it. EndDialog itself only records the
 * result and hides the window; the loop sees the flag once control returns to it.
 */
#include "core/DialogRunner.h"

#include <cstdio>

#include "core/ChangeNotifier.h"
#include "core/ControlFactory.h"
#include "core/DialogWindow.h"
#include "core/MessagePump.h"
#include "core/ResourceModules.h"
#include "core/WindowManager.h"
#include "platform/DialogTemplate.h"
#include "platform/Resources.h"

namespace platform::core {
namespace {

// A template handed in by address alone has no known end; it is read as far as its own
// fields reach, never beyond this.
constexpr std::size_t largestTemplate = 1u << 20;

std::span<const BYTE> templateBytes(const void* start) {
  if (auto known = knownTemplate(start)) return *known;
  return {static_cast<const BYTE*>(start), largestTemplate};
}

void showDialog(HWND h) {
  ShowWindow(h, SW_SHOW);
  SetForegroundWindow(h);
}

INT_PTR runModal(HWND h, HWND owner) {
  // The object must outlive its window, because the result is read after DestroyWindow.
  std::shared_ptr<DialogWindow> keep = findWindowAs<DialogWindow>(h);
  if (!keep) return -1;
  // Remembered so that an owner which was already disabled, for instance by another modal dialog,
  // is not enabled at the end.
  const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  keep->modal = true;
  // The procedure may have called EndDialog during WM_INITDIALOG. The dialog is then not shown and
  // the loop does not run, but its result is still returned.
  if (!keep->ended) showDialog(h);
  // The window can also be destroyed without EndDialog; the loop then stops and the result is
  // whatever was recorded, 0 by default.
  while (findWindow(h) && !keep->ended) {
    if (pumpRound(true) == RoundResult::stuck) {
      std::fprintf(stderr, "device: a modal dialog waits for input that can never come; it ends with -1\n");
      keep->ended = true;
      keep->result = -1;
    }
  }
  keep->modal = false;
  // The owner is enabled before the dialog goes, so that it can take over as the foreground
  // window.
  if (ownerWasEnabled) EnableWindow(owner, TRUE);
  DestroyWindow(h);
  if (owner && IsWindowVisible(owner)) SetForegroundWindow(owner);
  return keep->result;
}

INT_PTR runIndirect(HINSTANCE module, std::span<const BYTE> bytes, int templateId, HWND owner, DLGPROC proc,
                    LPARAM param) {
  // A control may be passed as owner; its top-level window is used and is the one disabled. A
  // handle that leads to no such window fails before anything is created.
  HWND ownerTop = owner ? topLevelOf(owner) : nullptr;
  if (owner && !ownerTop) return -1;
  HWND h = createDialog(module, bytes, templateId, ownerTop, proc, param, true);
  if (!h) return -1;
  return runModal(h, ownerTop);
}

}  // namespace

HWND createDialog(HINSTANCE module, std::span<const BYTE> bytes, int templateId, HWND owner, DLGPROC proc,
                  LPARAM param, bool modal) {
  if (owner && !findWindow(owner)) return nullptr;
  std::optional<DialogTemplate> t = parseDialogTemplate(bytes);
  if (!t) return nullptr;
  auto d = std::make_shared<DialogWindow>();
  d->proc = proc;
  d->module = module;
  d->templateId = templateId;
  d->owner = owner;
  d->style = t->style;
  d->exStyle = t->exStyle;
  // Without DS_SETFONT the size 0 selects the standard font. At scale 1 that gives units of 6 by
  // 13, while a 12 point font gives 9 by 20.
  d->units = baseUnitsFor((t->style & DS_SETFONT) ? t->pointSize : 0);
  d->rect = toPixels(d->units, {t->x, t->y, t->x + t->cx, t->y + t->cy});
  if (t->title.kind == TemplateName::Kind::text) d->text = t->title.text;
  d->enabled = (t->style & WS_DISABLED) == 0;
  // The dialog is registered before its controls are made, because they copy its handle as their
  // parent.
  HWND h = addWindow(d);
  if (!h) return nullptr;
  for (const DialogTemplateItem& item : t->items) addWindow(makeControl(item, *d));
  announce({ChangeKind::windowCreated, h, nullptr});
  HWND focus = d->firstTabStop();
  // The procedure is offered the first tab stop as focus. A nonzero answer accepts it; zero leaves
  // the focus where the procedure put it.
  const LRESULT setFocus = SendMessage(h, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), param);
  // The procedure can destroy the dialog or the proposed control, so both are looked up again
  // before use.
  if (!findWindow(h)) return nullptr;
  if (setFocus && focus && findWindow(focus)) setFocusWindow(focus);
  // Only a modeless dialog depends on WS_VISIBLE to be shown here; runModal shows a modal one
  // regardless of that style.
  if (!modal && (t->style & WS_VISIBLE) && !d->ended) showDialog(h);
  return h;
}

}  // namespace platform::core

using namespace platform::core;

INT_PTR DialogBoxIndirectParam(HINSTANCE hInstance, LPCDLGTEMPLATE lpTemplate, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam) {
  if (!lpTemplate) return -1;
  return runIndirect(hInstance, templateBytes(lpTemplate), platform::dialogTemplateId(lpTemplate), hWndParent,
                     lpDialogFunc, dwInitParam);
}

INT_PTR DialogBoxParam(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                       LPARAM dwInitParam) {
  auto bytes = dialogResource(hInstance, lpTemplateName);
  if (!bytes) return -1;
  return runIndirect(hInstance, *bytes, platform::dialogTemplateId(bytes->data()), hWndParent, lpDialogFunc,
                     dwInitParam);
}

HWND CreateDialogIndirectParam(HINSTANCE hInstance, LPCDLGTEMPLATE lpTemplate, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam) {
  if (!lpTemplate) return nullptr;
  HWND owner = hWndParent ? topLevelOf(hWndParent) : nullptr;
  if (hWndParent && !owner) return nullptr;
  return createDialog(hInstance, templateBytes(lpTemplate), platform::dialogTemplateId(lpTemplate), owner,
                      lpDialogFunc, dwInitParam, false);
}

HWND CreateDialogParam(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                       LPARAM dwInitParam) {
  auto bytes = dialogResource(hInstance, lpTemplateName);
  if (!bytes) return nullptr;
  return CreateDialogIndirectParam(hInstance, reinterpret_cast<LPCDLGTEMPLATE>(bytes->data()), hWndParent,
                                   lpDialogFunc, dwInitParam);
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
  auto d = findWindowAs<DialogWindow>(hDlg);
  if (!d) return FALSE;
  // Destruction is left to runModal, which may still be running below this call. A modeless dialog
  // has no such loop, so it stays hidden until its program destroys it.
  d->ended = true;
  d->result = nResult;
  ShowWindow(hDlg, SW_HIDE);
  return TRUE;
}

BOOL MapDialogRect(HWND hDlg, LPRECT lpRect) {
  auto d = findWindowAs<DialogWindow>(hDlg);
  if (!d || !lpRect) return FALSE;
  *lpRect = toPixels(d->units, *lpRect);
  return TRUE;
}

LONG GetDialogBaseUnits() {
  const BaseUnits u = baseUnitsFor(0);
  // The horizontal unit is in the low word: 6 and 13 pack to 0x000D0006.
  return MAKELONG(static_cast<WORD>(u.x), static_cast<WORD>(u.y));
}
