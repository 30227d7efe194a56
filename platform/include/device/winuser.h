/*
 * Constants, template structures and functions through which a program builds dialogs and talks to
 * its windows. A dialog starts from a template, either in memory or found as a resource, and its
 * DLGPROC then receives the messages; controls are driven by messages sent to them and answer with
 * notification codes packed into WM_COMMAND. Styles, messages and codes are plain integers whose
 * meaning depends on the kind of window, so equal numbers recur across the control sections.
 * Because sent messages run nested, a handler can be entered again before the call that caused it
 * returns.
 */
#pragma once
// The device's window manager interface: messages, controls, dialogs, message boxes,
// hotkeys, cursors and resources, with the device's names and numeric values.
//
// One GUI thread. SendMessage runs the target's procedure at once (nested); PostMessage
// queues for whichever loop runs next. Every modal loop (a dialog's, a message box's) runs
// the same pump. WM_HOTKEY is posted, a control's notification (WM_COMMAND) is sent.

#include "device/types.h"

// ---- Messages ---------------------------------------------------------------------------
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
// Ends a message loop instead of reaching a window procedure; PostQuitMessage requests it and its
// exit code travels in wParam.
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
// lParam carries the dwInitParam given to the creating function. Returning TRUE lets the dialog
// manager set the default focus; a procedure that has called SetFocus itself returns FALSE.
inline constexpr UINT WM_INITDIALOG = 0x0110;
// The low word of wParam is the control id, the high word the notification code, and lParam the
// control's handle. EN_CHANGE from control 100 thus arrives with wParam 0x03000064.
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
// For the WM_CTLCOLOR messages wParam is the device context to set colours on and lParam the
// window being drawn. The result is a brush for the background; it stays the program's property,
// so it must outlive the painting and is not released by the receiver.
inline constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
inline constexpr UINT WM_CTLCOLOREDIT = 0x0133;
inline constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
inline constexpr UINT WM_CTLCOLORBTN = 0x0135;
inline constexpr UINT WM_CTLCOLORDLG = 0x0136;
inline constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
// wParam is the id given to RegisterHotKey; lParam holds the modifiers in its low word and the key
// in its high word.
inline constexpr UINT WM_HOTKEY = 0x0312;
// Numbers from here up to 0x7FFF belong to the window class that receives them. DM_GETDEFID has
// this very value, so it means that only when sent to a dialog.
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// WM_SIZE kinds.
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;

// Dialog manager messages.
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
// Marks a valid DM_GETDEFID answer in its high word, with the id in the low word: a default button
// of IDOK gives 0x534B0001. Test the high word before using the id.
inline constexpr WORD DC_HASDEFID = 0x534B;

// ---- Dialog results and standard command ids ------------------------------------------
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
// Stored in a template's WORD id it becomes 0xFFFF. Several labels may share it, so a lookup by
// this id cannot single one out.
inline constexpr int IDC_STATIC = -1;

// ---- Window styles ---------------------------------------------------------------------
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Equals WS_BORDER | WS_DLGFRAME, so a nonzero result of masking with it may mean a border alone.
// Compare the masked value with the whole constant.
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
// Starts a group that runs until the next control with this style. Arrow keys move within the
// group, and an automatic radio button clears the others in it, so a misplaced flag changes which
// buttons exclude each other.
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;

inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
inline constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
inline constexpr DWORD WS_EX_CAPTIONOKBTN = 0x80000000;

// Dialog styles.
inline constexpr DWORD DS_ABSALIGN = 0x0001;
inline constexpr DWORD DS_SYSMODAL = 0x0002;
inline constexpr DWORD DS_3DLOOK = 0x0004;
inline constexpr DWORD DS_FIXEDSYS = 0x0008;
inline constexpr DWORD DS_NOFAILCREATE = 0x0010;
inline constexpr DWORD DS_LOCALEDIT = 0x0020;
// Says that the template carries a point size and a typeface name after its title. Whoever builds
// or walks a template must keep flag and data in step, or the first item is read from the wrong
// offset.
inline constexpr DWORD DS_SETFONT = 0x0040;
inline constexpr DWORD DS_MODALFRAME = 0x0080;
inline constexpr DWORD DS_NOIDLEMSG = 0x0100;
inline constexpr DWORD DS_SETFOREGROUND = 0x0200;
inline constexpr DWORD DS_CONTROL = 0x0400;
inline constexpr DWORD DS_CENTER = 0x0800;

// ---- Buttons ---------------------------------------------------------------------------
inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr DWORD BS_CHECKBOX = 0x0002;
// The automatic kinds change their own check state on a click; BS_CHECKBOX, BS_RADIOBUTTON and
// BS_3STATE leave that to the dialog procedure.
inline constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
inline constexpr DWORD BS_RADIOBUTTON = 0x0004;
inline constexpr DWORD BS_3STATE = 0x0005;
inline constexpr DWORD BS_AUTO3STATE = 0x0006;
inline constexpr DWORD BS_GROUPBOX = 0x0007;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
inline constexpr DWORD BS_OWNERDRAW = 0x000B;
// Button kinds are numbers, not flags: BS_AUTORADIOBUTTON is 9 and includes the bit of
// BS_DEFPUSHBUTTON. Mask with this first, then compare for equality.
inline constexpr DWORD BS_TYPEMASK = 0x000F;
inline constexpr DWORD BS_LEFTTEXT = 0x0020;
inline constexpr DWORD BS_ICON = 0x0040;
inline constexpr DWORD BS_BITMAP = 0x0080;
inline constexpr DWORD BS_LEFT = 0x0100;
inline constexpr DWORD BS_RIGHT = 0x0200;
// Both BS_LEFT and BS_RIGHT set, 0x0100 | 0x0200; BS_VCENTER combines top and bottom likewise. A
// test for one bit alone therefore also matches centred text.
inline constexpr DWORD BS_CENTER = 0x0300;
inline constexpr DWORD BS_TOP = 0x0400;
inline constexpr DWORD BS_BOTTOM = 0x0800;
inline constexpr DWORD BS_VCENTER = 0x0C00;
inline constexpr DWORD BS_PUSHLIKE = 0x1000;
inline constexpr DWORD BS_MULTILINE = 0x2000;
// Needed for a button to report BN_SETFOCUS and BN_KILLFOCUS; BN_CLICKED comes without it.
inline constexpr DWORD BS_NOTIFY = 0x4000;

inline constexpr UINT BM_GETCHECK = 0x00F0;
// Takes a BST_ value in wParam and raises no BN_CLICKED, unlike BM_CLICK, which acts as a user's
// click. Code that relies on its click handler must call it separately after setting the state.
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_SETSTYLE = 0x00F4;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr UINT BM_GETIMAGE = 0x00F6;
inline constexpr UINT BM_SETIMAGE = 0x00F7;

inline constexpr UINT BST_UNCHECKED = 0x0000;
inline constexpr UINT BST_CHECKED = 0x0001;
inline constexpr UINT BST_INDETERMINATE = 0x0002;

inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD BN_DBLCLK = 5;
inline constexpr WORD BN_SETFOCUS = 6;
inline constexpr WORD BN_KILLFOCUS = 7;

// ---- Edits -----------------------------------------------------------------------------
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_UPPERCASE = 0x0008;
inline constexpr DWORD ES_LOWERCASE = 0x0010;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_NOHIDESEL = 0x0100;
inline constexpr DWORD ES_READONLY = 0x0800;
// Lets Enter insert a line break in a multiline edit; otherwise the key goes to the dialog's
// default button.
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr DWORD ES_NUMBER = 0x2000;

inline constexpr UINT EM_GETSEL = 0x00B0;
// wParam is the start and lParam the end of the selection; 0 and -1 select the whole text.
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_GETLINECOUNT = 0x00BA;
inline constexpr UINT EM_REPLACESEL = 0x00C2;
// Counts characters without the terminator, so text meant for a buffer of 64 units needs a limit
// of 63. It restrains typing but does not shorten text that the program sets, so the reading side
// still has to bound its copy.
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;

inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
// Setting a single-line edit's text from code raises this as typing does, and it arrives before
// that call returns. A handler that writes to the same edit needs a guard against re-entering
// itself.
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr WORD EN_UPDATE = 0x0400;
inline constexpr WORD EN_MAXTEXT = 0x0501;

// ---- Statics ---------------------------------------------------------------------------
inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;
inline constexpr DWORD SS_ICON = 0x0003;
inline constexpr DWORD SS_LEFTNOWORDWRAP = 0x000C;
inline constexpr DWORD SS_BITMAP = 0x000E;
// Covers five bits, one more than the button mask. SS_BITMAP, 0x0E, contains all bits of
// SS_LEFTNOWORDWRAP, 0x0C, so compare the masked value for equality.
inline constexpr DWORD SS_TYPEMASK = 0x001F;
// Shows an ampersand as itself instead of underlining the next character, which matters for labels
// that display names or paths.
inline constexpr DWORD SS_NOPREFIX = 0x0080;
// Without this a static control does not send STN_CLICKED.
inline constexpr DWORD SS_NOTIFY = 0x0100;
inline constexpr DWORD SS_CENTERIMAGE = 0x0200;

inline constexpr UINT STM_SETICON = 0x0170;
inline constexpr UINT STM_GETICON = 0x0171;
inline constexpr UINT STM_SETIMAGE = 0x0172;
inline constexpr UINT STM_GETIMAGE = 0x0173;
inline constexpr WORD STN_CLICKED = 0;

// The image kind goes in wParam of STM_SETIMAGE and BM_SETIMAGE, the handle in lParam. The result
// is the image that was there before, which the caller must keep track of and release if it owns
// it.
inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT IMAGE_ICON = 1;
inline constexpr UINT IMAGE_CURSOR = 2;

// ---- List boxes ------------------------------------------------------------------------
inline constexpr DWORD LBS_NOTIFY = 0x0001;
inline constexpr DWORD LBS_SORT = 0x0002;
inline constexpr DWORD LBS_NOREDRAW = 0x0004;
inline constexpr DWORD LBS_MULTIPLESEL = 0x0008;
inline constexpr DWORD LBS_HASSTRINGS = 0x0040;
inline constexpr DWORD LBS_USETABSTOPS = 0x0080;
inline constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
inline constexpr DWORD LBS_MULTICOLUMN = 0x0200;
inline constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x0400;
inline constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
inline constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;
inline constexpr DWORD LBS_NOSEL = 0x4000;
// Joins list box bits from the low word with general window bits from the high word: 0x0001 |
// 0x0002 | 0x00200000 | 0x00800000 is 0x00A00003. Sorting is included, so it does not suit a list
// whose order matters.
inline constexpr DWORD LBS_STANDARD = LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER;

inline constexpr UINT LB_ADDSTRING = 0x0180;
// Inserts at the index in wParam even when the list has LBS_SORT, whereas LB_ADDSTRING puts the
// string in sorted place. After adding to a sorted list, use the returned index and not the count.
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETSEL = 0x0185;
// An index of -1 clears the selection and yields LB_ERR although nothing failed. No LBN_SELCHANGE
// follows, so code that depends on the selection must update itself.
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETSEL = 0x0187;
inline constexpr UINT LB_GETCURSEL = 0x0188;
// Carries no buffer size: the whole string and its terminator are written. Ask LB_GETTEXTLEN first
// and provide one unit more than it returns.
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_SELECTSTRING = 0x018C;
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
// Matches the beginning of an item, while LB_FINDSTRINGEXACT wants the whole text; both ignore
// case. wParam is the index before the first one searched, so -1 starts at the top.
inline constexpr UINT LB_FINDSTRING = 0x018F;
inline constexpr UINT LB_GETHORIZONTALEXTENT = 0x0193;
inline constexpr UINT LB_SETHORIZONTALEXTENT = 0x0194;
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr UINT LB_GETITEMDATA = 0x0199;
inline constexpr UINT LB_SETITEMDATA = 0x019A;
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
inline constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;

inline constexpr LRESULT LB_OKAY = 0;
// Also what LB_GETCURSEL gives when nothing is selected. Check for it before using the result as
// an index; after conversion to an unsigned type it becomes a huge number. For LB_GETITEMDATA it
// can equally be a stored value of -1.
inline constexpr LRESULT LB_ERR = -1;
inline constexpr LRESULT LB_ERRSPACE = -2;

inline constexpr WORD LBN_SELCHANGE = 1;
inline constexpr WORD LBN_DBLCLK = 2;
inline constexpr WORD LBN_SELCANCEL = 3;
inline constexpr WORD LBN_SETFOCUS = 4;
inline constexpr WORD LBN_KILLFOCUS = 5;

// ---- Combo boxes -----------------------------------------------------------------------
inline constexpr DWORD CBS_SIMPLE = 0x0001;
inline constexpr DWORD CBS_DROPDOWN = 0x0002;
// Has the bits of both CBS_SIMPLE and CBS_DROPDOWN, so compare the two low bits together. This
// kind has no edit field; the user can only pick from the list.
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
inline constexpr DWORD CBS_SORT = 0x0100;
inline constexpr DWORD CBS_HASSTRINGS = 0x0200;
inline constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;
inline constexpr DWORD CBS_DISABLENOSCROLL = 0x0800;

// The combo messages mirror the list box ones but have their own numbers: adding a string is
// 0x0143 here and 0x0180 there. A list box message sent to a combo box does not reach its list.
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_FINDSTRING = 0x014C;
inline constexpr UINT CB_SELECTSTRING = 0x014D;
// Like LB_SETCURSEL, it raises no selection notification and accepts -1 to clear.
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;

inline constexpr LRESULT CB_OKAY = 0;
inline constexpr LRESULT CB_ERR = -1;
inline constexpr LRESULT CB_ERRSPACE = -2;

inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr WORD CBN_DBLCLK = 2;
inline constexpr WORD CBN_SETFOCUS = 3;
// Equal to LBN_SETFOCUS, and list boxes report losing focus as 5. A notification code can be read
// only together with the id of the control that sent it.
inline constexpr WORD CBN_KILLFOCUS = 4;
inline constexpr WORD CBN_DROPDOWN = 7;
inline constexpr WORD CBN_CLOSEUP = 8;

// ---- Showing and positioning -----------------------------------------------------------
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// Most of these flags switch a part of the call off: with SWP_NOSIZE the cx and cy arguments are
// ignored, with SWP_NOMOVE x and y are.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;

// This is the null handle, so passing null as the insert-after window raises the window to the top
// unless SWP_NOZORDER is given. The HWND_ values are markers for that argument, not windows. They
// are const and not constexpr because reinterpret_cast cannot appear in a constant expression.
inline const HWND HWND_TOP = reinterpret_cast<HWND>(static_cast<std::intptr_t>(0));
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(static_cast<std::intptr_t>(1));
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2));

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;

// ---- Message boxes ---------------------------------------------------------------------
inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_RETRYCANCEL = 0x00000005;
inline constexpr UINT MB_TYPEMASK = 0x0000000F;
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x00000040;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
// Separates the icon from the button kind: MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x121,
// giving 0x20 here and 1 under MB_TYPEMASK. MB_ICONEXCLAMATION, 0x30, includes the bits of two
// other icons, so compare for equality.
inline constexpr UINT MB_ICONMASK = 0x000000F0;
inline constexpr UINT MB_DEFBUTTON1 = 0x00000000;
inline constexpr UINT MB_DEFBUTTON2 = 0x00000100;
inline constexpr UINT MB_APPLMODAL = 0x00000000;
inline constexpr UINT MB_SETFOREGROUND = 0x00010000;
inline constexpr UINT MB_TOPMOST = 0x00040000;

// ---- Hotkeys and keys ------------------------------------------------------------------
inline constexpr UINT MOD_ALT = 0x0001;
inline constexpr UINT MOD_CONTROL = 0x0002;
inline constexpr UINT MOD_SHIFT = 0x0004;
inline constexpr UINT MOD_WIN = 0x0008;
inline constexpr UINT MOD_KEYUP = 0x1000;

inline constexpr UINT VK_BACK = 0x08;
inline constexpr UINT VK_TAB = 0x09;
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_SPACE = 0x20;
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;

// ---- Resources and cursors -------------------------------------------------------------
inline const LPCWSTR RT_CURSOR = MAKEINTRESOURCE(1);
inline const LPCWSTR RT_BITMAP = MAKEINTRESOURCE(2);
inline const LPCWSTR RT_ICON = MAKEINTRESOURCE(3);
inline const LPCWSTR RT_MENU = MAKEINTRESOURCE(4);
inline const LPCWSTR RT_DIALOG = MAKEINTRESOURCE(5);
inline const LPCWSTR RT_STRING = MAKEINTRESOURCE(6);
inline const LPCWSTR RT_RCDATA = MAKEINTRESOURCE(10);
// The group types are the single-image types plus 11. A group lists the sizes and depths of one
// picture and points to the individual images, so a cursor or icon name refers to the group.
inline const LPCWSTR RT_GROUP_CURSOR = MAKEINTRESOURCE(12);
inline const LPCWSTR RT_GROUP_ICON = MAKEINTRESOURCE(14);

inline const LPCWSTR IDC_ARROW = MAKEINTRESOURCE(32512);
inline const LPCWSTR IDC_WAIT = MAKEINTRESOURCE(32514);
// Has the same number as IDC_ARROW, so the two pointers compare equal; only the loading function
// tells an icon from a cursor.
inline const LPCWSTR IDI_APPLICATION = MAKEINTRESOURCE(32512);

// ---- Dialog templates (the standard in-memory form; 2-byte packed as on the device) ----
#pragma pack(push, 2)
struct DLGTEMPLATE {
  // The fixed head of a template. Menu, window class and title follow directly as variable-length
  // data, then the font when DS_SETFONT is set, then the items. Positions and sizes are in dialog
  // units, not pixels.
  DWORD style;
  DWORD dwExtendedStyle;
  // Number of items after the header; it must agree with the data, since nothing else marks the
  // end.
  WORD cdit;
  short x;
  short y;
  short cx;
  short cy;
};
// Each item begins on a 4-byte boundary and is followed by its class, text and creation data. The
// next one must be found by walking these and rounding up, never by stepping a pointer to this
// struct.
struct DLGITEMTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  short x;
  short y;
  short cx;
  short cy;
  WORD id;
};
#pragma pack(pop)
// Two DWORDs and five 16-bit fields make 18 bytes. Default packing would round that up to 20, and
// the data following the structure would be read two bytes late.
static_assert(sizeof(DLGTEMPLATE) == 18 && sizeof(DLGITEMTEMPLATE) == 18);
using LPCDLGTEMPLATE = const DLGTEMPLATE*;
using LPDLGTEMPLATE = DLGTEMPLATE*;

// ---- Procedures ------------------------------------------------------------------------
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

// ---- Messages --------------------------------------------------------------------------
LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Returns before the message is handled, so a pointer in lParam must not refer to the caller's
// local variables.
BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// ---- Dialogs ---------------------------------------------------------------------------
// Modal: runs the dialog's loop until EndDialog; the owner is disabled meanwhile. -1 when
// the template is missing or malformed or the owner is not a window.
INT_PTR DialogBoxIndirectParam(HINSTANCE hInstance, LPCDLGTEMPLATE lpTemplate, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Takes the template from the RT_DIALOG resource of that name or MAKEINTRESOURCE number.
INT_PTR DialogBoxParam(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                       DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Modeless: returns the new dialog, or null.
HWND CreateDialogIndirectParam(HINSTANCE hInstance, LPCDLGTEMPLATE lpTemplate, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam);
// A modeless dialog is closed with DestroyWindow, not EndDialog.
HWND CreateDialogParam(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                       DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Does not leave the procedure: the code after it still runs, and the modal call returns nResult
// once its loop stops. Avoid -1 as a result, as it reads as a failed creation.
BOOL EndDialog(HWND hDlg, INT_PTR nResult);
// Converts dialog units to pixels in place, four units to an average character width and eight to
// its height. With an 8 by 16 font, 50 by 20 units become 100 by 40 pixels.
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);
LONG GetDialogBaseUnits();

HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);
BOOL SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
// Copies at most nMaxCount - 1 units and a terminator; returns the units copied.
UINT GetDlgItemText(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int nMaxCount);
BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
// Returns 0 both for the text "0" and for text that is no number; only lpTranslated tells them
// apart. With bSigned TRUE, cast the result to INT to recover a negative value.
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
// Returns a BST_ value, so for a three-state button a nonzero test also accepts BST_INDETERMINATE.
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
LRESULT SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- Window values ---------------------------------------------------------------------
// A dialog procedure that handles a sent message returns TRUE and leaves the message's result
// in DWL_MSGRESULT, which the sender receives.
inline constexpr int DWL_MSGRESULT = 0;
inline constexpr int DWL_DLGPROC = 4;
inline constexpr int DWL_USER = 8;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_ID = -12;
// Holds a LONG, 32 bits, as DWL_USER does: a pointer stored here loses its upper half where
// pointers are 64-bit.
inline constexpr int GWL_USERDATA = -21;
// The value (SetWindowLong: the previous one), or 0 with the last error set for an unknown
// window or index. Style, extended style and id are read only.
LONG GetWindowLong(HWND hWnd, int nIndex);
// A return of 0 may simply be the previous value. To detect failure, call SetLastError(0) first
// and look at GetLastError afterwards.
LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong);

// ---- Windows ---------------------------------------------------------------------------
BOOL DestroyWindow(HWND hWnd);
// The result tells whether the window was visible before, not whether the call succeeded.
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL SetForegroundWindow(HWND hWnd);
HWND GetForegroundWindow();
BOOL IsWindow(HWND hWnd);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsWindowEnabled(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
// Copies at most nMaxCount - 1 units and a terminator; returns the units copied.
int GetWindowText(HWND hWnd, LPWSTR lpString, int nMaxCount);
// The wide form under its explicit name; every text of the device is wide.
inline int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) { return GetWindowText(hWnd, lpString, nMaxCount); }
// Leaves out the terminator, so a buffer for GetWindowText needs one unit more.
int GetWindowTextLength(HWND hWnd);
BOOL SetWindowText(HWND hWnd, LPCWSTR lpString);
// Top-level windows front to back, then those of other processes; stops when the
// procedure returns FALSE.
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
// The first top-level window, front to back, whose class and title match (null matches any).
HWND FindWindow(LPCWSTR lpClassName, LPCWSTR lpWindowName);
HWND SetFocus(HWND hWnd);
HWND GetFocus();
HWND GetParent(HWND hWnd);
HWND GetWindow(HWND hWnd, UINT uCmd);
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
// Gives client coordinates, so left and top are 0 and right and bottom are the size. GetWindowRect
// uses screen coordinates, where the width is right minus left.
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint);
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags);
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL UpdateWindow(HWND hWnd);
int GetSystemMetrics(int nIndex);

inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;

// Moves recorded by DeferWindowPos take effect together in EndDeferWindowPos.
HDWP BeginDeferWindowPos(int nNumWindows);
// Continue with the handle returned here, as it may differ from the one passed in. On null,
// abandon the batch and do not call EndDeferWindowPos.
HDWP DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy,
                    UINT uFlags);
BOOL EndDeferWindowPos(HDWP hWinPosInfo);

// ---- Cursors, message boxes, hotkeys ---------------------------------------------------
HCURSOR LoadCursor(HINSTANCE hInstance, LPCWSTR lpCursorName);
// Returns the previous cursor, which lets a caller show IDC_WAIT during a long step and put the
// old one back.
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();

// Modal; MB_OK or MB_OKCANCEL with any icon flag. IDOK or IDCANCEL; 0 for a kind of box the
// device does not offer.
int MessageBox(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
BOOL MessageBeep(UINT uType);

// System-wide: fails when another registration holds the same modifiers and key; the same
// window and id registering again replaces its registration.
BOOL RegisterHotKey(HWND hWnd, int id, UINT fsModifiers, UINT vk);
BOOL UnregisterHotKey(HWND hWnd, int id);

void InitCommonControls();

// ---- Resources -------------------------------------------------------------------------
HRSRC FindResource(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
// Last step of FindResource, LoadResource, LockResource; the pointer has no length, so take that
// from SizeofResource with the HRSRC, not the HGLOBAL. Treat the bytes as read-only.
LPVOID LockResource(HGLOBAL hResData);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
// Copies at most cchBufferMax - 1 units and a terminator; returns the units copied, 0 when
// the string is absent.
int LoadString(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);
HICON LoadIcon(HINSTANCE hInstance, LPCWSTR lpIconName);
HBITMAP LoadBitmap(HINSTANCE hInstance, LPCWSTR lpBitmapName);
BOOL DestroyIcon(HICON hIcon);

// Device contexts (the colour messages carry one).
HDC GetDC(HWND hWnd);
// Pairs with GetDC for the same window; a context from CreateCompatibleDC goes to DeleteDC
// instead.
int ReleaseDC(HWND hWnd, HDC hDC);
