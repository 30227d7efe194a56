// Dialogs: modal loops, nested sends, EndDialog from below, owners, units and deferred moves.

#include <limits>
#include <vector>

#include "CoreFixture.h"
#include "core/WindowManager.h"
#include "device/wingdi.h"
#include "platform/Model.h"
#include "platform/Pump.h"

namespace {

using namespace coretest;

// Gives these tests their own suite name on top of the fixture, which boots a new device for each
// test and shuts it down afterwards.
class CoreDialog : public CoreTest {};

// Values from WM_APP up are left to applications, so this cannot collide with a system message. It
// also serves as the wParam of WM_COMMAND, where it differs from IDOK and IDCANCEL.
constexpr UINT stepMessage = WM_APP + 1;

// The outer dialog opens the inner one from its own handler, so two modal loops are nested on the
// stack. Ending the outer from inside the inner loop hides it at once, but its window lives on and
// its DialogBoxParam returns 42 only after the inner call has returned 7.
TEST_F(CoreDialog, EndDialogFromANestedDialogEndsTheOuterOnceControlReturns) {
  HINSTANCE module = moduleWith({{100, smallDialog(u"Outer").build()}, {101, smallDialog(u"Inner").build()}});
  std::vector<std::string> trace;
  HWND outer = nullptr;
  StepSource person;
  Handler inner = [&](HWND h, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
    if (msg == WM_INITDIALOG) {
      trace.push_back("inner up");
      // Queued as a step, so it runs when the pump asks its idle sources, by which time the inner
      // loop is turning.
      person.then([h] { SendMessage(h, WM_COMMAND, stepMessage, 0); });
    }
    if (msg == WM_COMMAND && wParam == stepMessage) {
      // A nested send reaches the outer dialog, which ends itself while this loop runs.
      SendMessage(outer, WM_COMMAND, stepMessage, 0);
      trace.push_back(IsWindowVisible(outer) ? "outer still shown" : "outer hidden");
      EndDialog(h, 7);
    }
    return FALSE;
  };
  Handler outerProc = [&](HWND h, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
    if (msg == WM_INITDIALOG) {
      outer = h;
      // Posted, so the inner dialog opens from the outer's running loop and not in the middle of
      // its initialisation.
      PostMessage(h, WM_COMMAND, IDOK, 0);
      return TRUE;
    }
    if (msg == WM_COMMAND && wParam == IDOK) {
      // Blocks until the inner dialog ends. Meanwhile the step message enters this same handler
      // again, one level deeper.
      const INT_PTR r = DialogBoxParam(module, MAKEINTRESOURCE(101), h, handlerProc, param(inner));
      trace.push_back("inner returned " + std::to_string(r));
      // The outer has already been told to end, but its loop has not had control back, so the
      // handle must still be valid.
      trace.push_back(IsWindow(h) ? "outer alive" : "outer gone");
    }
    if (msg == WM_COMMAND && wParam == stepMessage) EndDialog(h, 42);
    return FALSE;
  };
  EXPECT_EQ(DialogBoxParam(module, MAKEINTRESOURCE(100), nullptr, handlerProc, param(outerProc)), 42);
  EXPECT_EQ(trace, (std::vector<std::string>{"inner up", "outer hidden", "inner returned 7", "outer alive"}));
  EXPECT_FALSE(IsWindow(outer));
  // Both dialogs have to be destroyed by now, the inner one included.
  EXPECT_EQ(platform::model::objectCounts().windows, 0);
}

TEST_F(CoreDialog, ModalDialogDisablesItsOwnerWhileItRuns) {
  HINSTANCE module = moduleWith({{100, smallDialog().build()}});
  HWND owner = CreateDialogParam(module, MAKEINTRESOURCE(100), nullptr, handlerProc, 0);
  ASSERT_TRUE(owner);
  // Starts with the value the test rejects, so a step that never runs fails the check.
  bool ownerEnabledInside = true;
  HWND foregroundInside = nullptr;
  Handler child = [&](HWND h, UINT msg, WPARAM, LPARAM) -> INT_PTR {
    // Posted so that the state is read inside the modal loop, once the dialog is fully set up.
    if (msg == WM_INITDIALOG) PostMessage(h, stepMessage, 0, 0);
    if (msg == stepMessage) {
      ownerEnabledInside = IsWindowEnabled(owner);
      foregroundInside = GetForegroundWindow();
      EndDialog(h, 1);
    }
    return FALSE;
  };
  ShowWindow(owner, SW_SHOW);
  ASSERT_EQ(DialogBoxParam(module, MAKEINTRESOURCE(100), owner, handlerProc, param(child)), 1);
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_NE(foregroundInside, owner);
  // Ending the dialog has to undo both effects: the owner takes input again and returns to the
  // foreground.
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetForegroundWindow(), owner);
}

TEST_F(CoreDialog, InitialisationGetsTheParameterAndTheTemplateShapesTheDialog) {
  auto b = smallDialog(u"Chào");
  b.control(platform::ControlClass::edit, 1014, WS_CHILD | WS_VISIBLE | ES_NUMBER, 8, 16, 100, 12, text(u"012"));
  HINSTANCE module = moduleWith({{129, b.build()}});
  LPARAM seen = 0;
  Handler proc = [&](HWND h, UINT msg, WPARAM, LPARAM lParam) -> INT_PTR {
    if (msg == WM_INITDIALOG) {
      seen = lParam;
      // The view is examined on WM_CLOSE, while the window still exists; after DialogBoxParam
      // returns there would be nothing to look at.
      PostMessage(h, WM_CLOSE, 0, 0);
    }
    if (msg == WM_CLOSE) {
      auto view = platform::model::window(h);
      // The handler returns a value, so a fatal assertion cannot be used. A missing view skips the
      // details but still reaches EndDialog, without which the modal loop would go on.
      EXPECT_TRUE(view);
      if (view && view->controls.size() == 3) {
        EXPECT_EQ(view->title, u"Chào");
        EXPECT_EQ(view->templateId, 129);
        EXPECT_EQ(view->controls.size(), 3u);
        // The two buttons of smallDialog come first, so the edit control added by this test has
        // index 2.
        EXPECT_EQ(view->controls[2].className, "edit");
        EXPECT_EQ(view->controls[2].text, u"012");
        // 8 point Tahoma: 6 pixels per 4 units across, 13 per 8 down.
        EXPECT_EQ(view->controls[2].rect.left, 12);
        EXPECT_EQ(view->controls[2].rect.top, 26);
        // The right edge is (8 + 100) * 6 / 4 = 162.
        EXPECT_EQ(view->controls[2].rect.right, 162);
        // The bottom edge is (16 + 12) * 13 / 8 = 45.5, expected as 46.
        EXPECT_EQ(view->controls[2].rect.bottom, 46);
        EXPECT_TRUE(view->modal);
      }
      EndDialog(h, 3);
      return TRUE;
    }
    return FALSE;
  };
  EXPECT_EQ(DialogBoxParam(module, MAKEINTRESOURCE(129), nullptr, handlerProc, param(proc)), 3);
  // The creation parameter arrives unchanged; handlerProc relies on that to bind the handler to
  // its window.
  EXPECT_EQ(seen, param(proc));
}

TEST_F(CoreDialog, BrokenTemplatesAndOwnersAreRefused) {
  std::vector<BYTE> bytes = smallDialog().build();
  // Cuts into the last control of the template, so the header still reads correctly but the data
  // ends too early.
  bytes.resize(bytes.size() - 3);
  HINSTANCE module = moduleWith({{100, bytes}, {101, smallDialog().build()}});
  EXPECT_EQ(DialogBoxParam(module, MAKEINTRESOURCE(100), nullptr, handlerProc, 0), -1);
  EXPECT_EQ(DialogBoxParam(module, MAKEINTRESOURCE(999), nullptr, handlerProc, 0), -1);
  HWND bogus = reinterpret_cast<HWND>(std::uintptr_t{0x1234});
  // The template is intact here, so the refusal can only come from the owner handle, which names
  // no window.
  EXPECT_EQ(DialogBoxParam(module, MAKEINTRESOURCE(101), bogus, handlerProc, 0), -1);
  // A refused dialog must not leave a partly built window behind.
  EXPECT_EQ(platform::model::objectCounts().windows, 0);
}

// A horizontal unit is a quarter of the font's base width and a vertical one an eighth of its base
// height. With 8 points the base is 6 by 13, so 40 across gives 60 and 16 down gives 26; with 9
// points it is 7 by 15, giving 70 and 30. The pixels double only when the module is aware and the
// screen is 480 by 640.
TEST_F(CoreDialog, DialogUnitsFollowTheFontAndTheHighResolutionScreen) {
  struct Case {
    WORD points;
    bool aware;
    int width, height;
    RECT expected;  // of the rectangle 4, 8, 40, 16 in dialog units
  };
  const Case cases[] = {
      {8, false, 240, 320, {6, 13, 60, 26}},
      {8, false, 480, 640, {6, 13, 60, 26}},
      {8, true, 480, 640, {12, 26, 120, 52}},
      {8, true, 240, 320, {6, 13, 60, 26}},
      {9, false, 240, 320, {7, 15, 70, 30}},
  };
  for (const Case& c : cases) {
    // The screen size is given at boot, so the fixture's device is replaced for each case and the
    // module is registered again on the new one.
    platform::shutdownDevice();
    platform::DeviceOptions options;
    options.root = root_;
    options.screenWidth = c.width;
    options.screenHeight = c.height;
    ASSERT_TRUE(platform::bootDevice(options));
    platform::DialogTemplateBuilder b;
    b.style(WS_POPUP).rect(0, 0, 100, 100).font(c.points, u"Tahoma");
    HINSTANCE module = moduleWith({{100, b.build()}}, c.aware);
    HWND h = CreateDialogParam(module, MAKEINTRESOURCE(100), nullptr, handlerProc, 0);
    ASSERT_TRUE(h);
    RECT r{4, 8, 40, 16};
    // Converts the rectangle in place, so r holds pixels from here on.
    ASSERT_TRUE(MapDialogRect(h, &r));
    EXPECT_EQ(r.left, c.expected.left) << c.points << " " << c.aware << " " << c.width;
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
    DestroyWindow(h);
  }
}

TEST_F(CoreDialog, DeferredMovesTakeEffectTogetherAtTheEnd) {
  HINSTANCE module = moduleWith({{100, smallDialog().build()}});
  std::vector<std::pair<int, int>> sizes;
  Handler proc = [&](HWND h, UINT msg, WPARAM, LPARAM lParam) -> INT_PTR {
    // WM_SIZE packs the width in the low word of lParam and the height in the high word.
    if (msg == WM_SIZE) sizes.emplace_back(LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
    (void)h;
    return FALSE;
  };
  HWND h = CreateDialogParam(module, MAKEINTRESOURCE(100), nullptr, handlerProc, param(proc));
  ASSERT_TRUE(h);
  HWND ok = GetDlgItem(h, IDOK);
  HWND cancel = GetDlgItem(h, IDCANCEL);
  RECT before{};
  GetWindowRect(ok, &before);
  HDWP batch = BeginDeferWindowPos(2);
  ASSERT_TRUE(batch);
  // The returned handle replaces the old one, because a deferral may hand back a different batch
  // or null.
  batch = DeferWindowPos(batch, ok, nullptr, 1, 2, 30, 40, SWP_NOZORDER);
  batch = DeferWindowPos(batch, cancel, nullptr, 5, 6, 7, 8, SWP_NOZORDER);
  ASSERT_TRUE(batch);
  RECT during{};
  GetWindowRect(ok, &during);
  // Nothing may move before the batch is ended.
  EXPECT_EQ(during.left, before.left);
  EXPECT_EQ(during.right, before.right);
  ASSERT_TRUE(EndDeferWindowPos(batch));
  auto view = platform::model::window(h);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->controls[0].rect.left, 1);
  // The arguments are position and size, so the bottom is 2 + 40 = 42 and, below, the right edge
  // of the other button is 5 + 7 = 12.
  EXPECT_EQ(view->controls[0].rect.bottom, 42);
  EXPECT_EQ(view->controls[1].rect.right, 12);
  // Ending a batch uses up its handle, so a second end is refused.
  EXPECT_FALSE(EndDeferWindowPos(batch));

  // A deferral naming no window abandons the batch.
  HDWP failed = DeferWindowPos(BeginDeferWindowPos(1), reinterpret_cast<HWND>(std::uintptr_t{8}), nullptr, 0, 0, 1, 1, 0);
  EXPECT_EQ(failed, nullptr);

  // The count is a hint: an absurd one neither fails nor reserves room for it.
  HDWP huge = BeginDeferWindowPos(std::numeric_limits<int>::max());
  ASSERT_TRUE(huge);
  EXPECT_TRUE(EndDeferWindowPos(DeferWindowPos(huge, ok, nullptr, 1, 2, 30, 40, SWP_NOZORDER)));
  EXPECT_EQ(BeginDeferWindowPos(-1), nullptr);

  // Drops the sizes recorded so far, leaving only those caused by the moves below.
  sizes.clear();
  MoveWindow(h, 0, 0, 240, 268, TRUE);
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{240, 268}}));
  MoveWindow(h, 3, 3, 240, 268, TRUE);
  // The second move changes only the position, so it must not send another WM_SIZE.
  EXPECT_EQ(sizes.size(), 1u);
}

}  // namespace

// A dialog procedure returns whether it handled the message and leaves the sender's answer in
// DWL_MSGRESULT. Colour messages are the exception: their return value, the brush, goes straight
// to the sender.
TEST_F(CoreDialog, ASenderGetsTheMessageResultOfAHandledMessage) {
  HINSTANCE module = moduleWith({{100, smallDialog().build()}});
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  Handler proc = [&](HWND h, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
    if (msg == stepMessage) {
      SetWindowLong(h, DWL_MSGRESULT, static_cast<LONG>(wParam));
      return TRUE;
    }
    if (msg == WM_CTLCOLORDLG) {
      // A decoy: if the sender received the stored result here, it would get 7 instead of the
      // brush.
      SetWindowLong(h, DWL_MSGRESULT, 7);
      return reinterpret_cast<INT_PTR>(brush);
    }
    return FALSE;
  };
  HWND h = CreateDialogParam(module, MAKEINTRESOURCE(100), nullptr, handlerProc, param(proc));
  ASSERT_TRUE(h);
  EXPECT_EQ(SendMessage(h, stepMessage, 42, 0), 42);
  EXPECT_EQ(SendMessage(h, stepMessage, 0, 0), 0) << "TRUE is whether it was handled, not the result";
  EXPECT_EQ(SendMessage(h, WM_CTLCOLORDLG, 0, 0), reinterpret_cast<LRESULT>(brush)) << "colours answer directly";
  EXPECT_EQ(SendMessage(h, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID)) << "unhandled: the default";
  // The 7 is still there from the colour message, since the unhandled DM_GETDEFID did not
  // overwrite it.
  EXPECT_EQ(GetWindowLong(h, DWL_MSGRESULT), 7);
  // SetWindowLong returns the previous value, here 7, not the new one.
  EXPECT_EQ(SetWindowLong(h, DWL_MSGRESULT, 9), 7);

  EXPECT_EQ(SetWindowLong(h, DWL_USER, 5), 0);
  EXPECT_EQ(GetWindowLong(h, DWL_USER), 5);
  HWND ok = GetDlgItem(h, IDOK);
  EXPECT_EQ(SetWindowLong(ok, GWL_USERDATA, 11), 0);
  EXPECT_EQ(GetWindowLong(ok, GWL_USERDATA), 11);
  EXPECT_EQ(GetWindowLong(ok, GWL_ID), IDOK);
  EXPECT_EQ(GetWindowLong(ok, GWL_STYLE) & BS_DEFPUSHBUTTON, static_cast<LONG>(BS_DEFPUSHBUTTON));
  // The old id is 1, so a result of 0 means refusal and not a previous value.
  EXPECT_EQ(SetWindowLong(ok, GWL_ID, 3), 0) << "the id is read only";
  EXPECT_EQ(GetDlgCtrlID(ok), IDOK);
  EXPECT_EQ(SetWindowLong(ok, DWL_MSGRESULT, 1), 0) << "a control has no message result";
  EXPECT_EQ(GetWindowLong(nullptr, GWL_ID), 0);
  // The handler answers colour messages with the brush, so the window goes before the brush is
  // deleted.
  DestroyWindow(h);
  DeleteObject(brush);
}

// Builds a chain in which main owns dialog and dialog owns nested, with other standing alone.
// Bringing main forward by any of three calls must lift the whole chain above other, with each
// owned window in front of its owner.
TEST_F(CoreDialog, OwnedDialogsStayInFrontOfTheirOwnerAndTakeItsActivation) {
  HINSTANCE module = moduleWith({{100, smallDialog().build()}});
  const auto create = [&](HWND owner) {
    HWND h = CreateDialogParam(module, MAKEINTRESOURCE(100), owner, handlerProc, 0);
    ShowWindow(h, SW_SHOW);
    return h;
  };
  HWND main = create(nullptr);
  HWND dialog = create(main);
  HWND nested = create(dialog);
  HWND other = create(nullptr);
  // Disables the two owners by hand, the state a running modal dialog would leave them in.
  EnableWindow(main, FALSE);
  EnableWindow(dialog, FALSE);
  ASSERT_EQ(GetForegroundWindow(), other);

  struct Case {
    const char* how;
    void (*bring)(HWND);
  };
  const Case cases[] = {
      {"SetForegroundWindow", [](HWND h) { SetForegroundWindow(h); }},
      {"ShowWindow", [](HWND h) { ShowWindow(h, SW_SHOW); }},
      {"SetWindowPos", [](HWND h) { SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }},
  };
  for (const Case& c : cases) {
    // Puts the unrelated window in front again, so each case has to do the lifting itself.
    SetForegroundWindow(other);
    c.bring(main);
    std::vector<HWND> front = platform::core::topLevelWindows();
    // Keeps the four foremost windows. A shorter list is filled with null handles, which makes the
    // comparison fail cleanly.
    front.resize(4);
    EXPECT_EQ(front, (std::vector<HWND>{nested, dialog, main, other})) << c.how;
    EXPECT_EQ(platform::core::frontWindow(), nested) << c.how;
  }
  SetForegroundWindow(other);
  SetForegroundWindow(main);
  EXPECT_EQ(GetForegroundWindow(), nested) << "a disabled owner hands the activation to its dialog";
  // Once enabled, the owner takes the activation itself, although the windows it owns still exist.
  EnableWindow(main, TRUE);
  SetForegroundWindow(main);
  EXPECT_EQ(GetForegroundWindow(), main);
  DestroyWindow(main);
  DestroyWindow(other);
}
