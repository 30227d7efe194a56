// The popup's and the call history's templates, their turn with the screen and their colours.

#include <string>
#include <vector>

#include "TelephonyDevice.h"
#include "device/winuser.h"
#include "platform/DialogTemplate.h"
#include "platform/Input.h"
#include "platform/Model.h"
#include "platform/Resources.h"
#include "platform/Telephony.h"
#include "resources/CallHistoryResources.h"
#include "resources/CallPopupResources.h"
#include "resources/ResourceIds.h"
#include "settings/Settings.h"
#include "settings/Theme.h"
#include "telephony/CallHistoryDialog.h"
#include "telephony/CallUiState.h"
#include "telephony/IncomingCallPopup.h"
#include "telephony/LineMonitor.h"

namespace {

using platform::ControlClass;
using platform::TemplateName;

// kindStyle lists only the bits beyond WS_CHILD and WS_VISIBLE, which the template test adds
// itself. An empty text means the template item has no title. The rectangles are in dialog units:
// the template test compares them as they are, the rotation test converts them to pixels.
struct ExpectedItem {
  WORD id;
  ControlClass controlClass;
  DWORD kindStyle;
  std::u16string text;
  RECT portrait;  // x, y, cx, cy
  RECT landscape;
};

// Items stand in template order, since they are compared index by index. An empty caption stands
// for a template without a title.
struct ExpectedDialog {
  WORD portraitId;
  WORD landscapeId;
  std::u16string caption;
  short portraitCx, portraitCy, landscapeCx, landscapeCy;
  std::u16string portraitFace;
  WORD portraitPoints;
  std::u16string landscapeFace;
  WORD landscapePoints;
  std::vector<ExpectedItem> items;
};

const ExpectedDialog popupDialog{
    LayoutTemplate::callPopup, LayoutTemplate::callPopupLandscape, u"", 147, 165, 190, 113, u"Tahoma", 9, u"Tahoma", 8,
    {
        {1023, ControlClass::button, BS_PUSHBUTTON, u"Đóng", {49, 131, 47, 14}, {72, 88, 47, 14}},
        {1011, ControlClass::edit, ES_MULTILINE | WS_BORDER, u"", {8, 29, 122, 98}, {8, 28, 172, 57}},
        {1001, ControlClass::edit, ES_READONLY, u"", {10, 13, 122, 12}, {8, 12, 172, 12}},
    }};

const ExpectedDialog historyDialog{
    LayoutTemplate::callHistory, LayoutTemplate::callHistoryLandscape, u"KestrelCallerBox 2.0", 166, 169, 221, 118,
    u"MS Shell Dlg", 8, u"Tahoma", 8,
    {
        {1052, ControlClass::listBox, WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY, u"", {7, 17, 145, 67},
         {10, 10, 194, 43}},
        {1054, ControlClass::button, BS_DEFPUSHBUTTON, u"Gọi", {19, 148, 43, 14}, {100, 60, 43, 14}},
        {2, ControlClass::button, BS_PUSHBUTTON, u"Hủy bỏ", {100, 148, 43, 14}, {162, 60, 43, 14}},
        {1053, ControlClass::edit, ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VSCROLL, u"", {8, 103, 145, 42},
         {10, 79, 194, 32}},
        {1024, ControlClass::staticText, SS_LEFT, u"Thông tin thuê bao", {8, 92, 68, 10}, {9, 66, 68, 8}},
        {1025, ControlClass::button, BS_GROUPBOX, u"Lịch sử cuộc gọi", {4, 7, 152, 83}, {6, 0, 203, 57}},
    }};

// An id absent from the module's table gives nullopt, which the calling test turns into a failure
// through ASSERT_TRUE.
std::optional<platform::DialogTemplate> templateOf(WORD id) {
  const platform::ResourceTable* table = platform::moduleResources(platform::mainModule());
  auto bytes = table->dialogs.find(id);
  if (bytes == table->dialogs.end()) return std::nullopt;
  return platform::parseDialogTemplate(bytes->second);
}

class TelephonyDialogsTest : public TelephonyDevice {
 protected:
  // Turns position and size into edges before mapping, because MapDialogRect converts edges. The
  // popup's button {49, 131, 47, 14} becomes {49, 131, 96, 145} in dialog units and is then
  // scaled. The scale depends on the dialog's font, so a live dialog is needed.
  RECT pixels(HWND dialog, const RECT& r) {
    RECT out{r.left, r.top, r.left + r.right, r.top + r.bottom};
    MapDialogRect(dialog, &out);
    return out;
  }
};

// Checks the stored templates without opening a window: two dialogs, each in portrait and
// landscape, against the tables above.
TEST_F(TelephonyDialogsTest, TemplatesHoldTheControlsInBothOrientations) {
  for (const ExpectedDialog* d : {&popupDialog, &historyDialog}) {
    for (bool landscape : {false, true}) {
      SCOPED_TRACE(testing::Message() << (landscape ? d->landscapeId : d->portraitId));
      const auto parsed = templateOf(landscape ? d->landscapeId : d->portraitId);
      ASSERT_TRUE(parsed);
      EXPECT_EQ(parsed->title, d->caption.empty() ? TemplateName::none() : TemplateName::named(d->caption));
      EXPECT_EQ(parsed->cx, landscape ? d->landscapeCx : d->portraitCx);
      EXPECT_EQ(parsed->cy, landscape ? d->landscapeCy : d->portraitCy);
      EXPECT_EQ(parsed->typeface, landscape ? d->landscapeFace : d->portraitFace);
      EXPECT_EQ(parsed->pointSize, landscape ? d->landscapePoints : d->portraitPoints);
      EXPECT_TRUE(parsed->style & WS_POPUP);
      // Must hold before the loop, which reads parsed items at the expected indexes.
      ASSERT_EQ(parsed->items.size(), d->items.size());
      for (std::size_t i = 0; i < d->items.size(); ++i) {
        const ExpectedItem& e = d->items[i];
        const platform::DialogTemplateItem& item = parsed->items[i];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(item.id, e.id);
        EXPECT_EQ(item.itemClass, TemplateName::number(static_cast<WORD>(e.controlClass)));
        // An exact comparison, so an additional bit such as WS_TABSTOP fails here, while the
        // dialog's own style is only tested for single flags.
        EXPECT_EQ(item.style, WS_CHILD | WS_VISIBLE | e.kindStyle);
        EXPECT_EQ(item.title, e.text.empty() ? TemplateName::none() : TemplateName::named(e.text));
        const RECT& r = landscape ? e.landscape : e.portrait;
        // Gathered into vectors so that a failure prints all four numbers together.
        EXPECT_EQ((std::vector<short>{item.x, item.y, item.cx, item.cy}),
                  (std::vector<short>{static_cast<short>(r.left), static_cast<short>(r.top),
                                      static_cast<short>(r.right), static_cast<short>(r.bottom)}));
      }
    }
  }
  // Used without a check because the loop above has already asserted that this template parses.
  const auto popup = templateOf(LayoutTemplate::callPopup);
  EXPECT_TRUE(popup->style & WS_BORDER);
  // WS_CAPTION is made of WS_BORDER and WS_DLGFRAME, so the border alone gives a nonzero mask.
  // Only a comparison with the whole value tells a caption from a plain border.
  EXPECT_FALSE((popup->style & WS_CAPTION) == WS_CAPTION) << "the popup has no caption";
}

TEST_F(TelephonyDialogsTest, BothDialogsTurnWithTheScreenAndTakeTheThemesColours) {
  // The skin has to be chosen before applyTheme for the dialogs to be drawn in its colours.
  settings.SkinID = 4;
  applyTheme();
  const struct {
    const ExpectedDialog* expected;
    DLGPROC procedure;
  } dialogs[] = {{&popupDialog, incomingCallPopupProc}, {&historyDialog, callHistoryDialogProc}};
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.expected->portraitId);
    callUiState.popupNumber = u"0438251234";
    callUiState.popupAreaIndex = 0;
    coretest::StepSource person;
    // Queued before the dialog opens, because DialogBoxParam runs its own message loop and returns
    // only when the dialog ends. The step runs inside that loop, while the dialog is in the
    // foreground.
    person.then([&] {
      const HWND dialog = platform::model::foreground();
      ASSERT_NE(dialog, nullptr);
      const auto colours = platform::queryColours(dialog);
      ASSERT_EQ(colours.size(), 3u);
      for (const auto& c : colours) {
        SCOPED_TRACE(c.message);
        EXPECT_TRUE(c.answered);
        // Buttons are expected to have their own background and black text; the other two colour
        // queries share the second pair.
        EXPECT_EQ(c.brushColour, c.message == WM_CTLCOLORBTN ? 0x00E1FFFFu : 0x00FF7D7Du);
        EXPECT_EQ(c.textColour, c.message == WM_CTLCOLORBTN ? 0u : 0x00000F91u);
      }
      for (bool landscape : {false, true}) {
        // The first pass checks the layout as opened; only the second turns the screen, and the
        // same window must then have moved its controls.
        if (landscape) platform::rotateScreen();
        for (const ExpectedItem& e : d.expected->items) {
          SCOPED_TRACE(testing::Message() << e.id << (landscape ? " landscape" : " portrait"));
          const RECT have = control(dialog, e.id).rect;
          const RECT want = pixels(dialog, landscape ? e.landscape : e.portrait);
          EXPECT_EQ((std::vector<LONG>{have.left, have.top, have.right, have.bottom}),
                    (std::vector<LONG>{want.left, want.top, want.right, want.bottom}));
        }
      }
      // Turns the screen back so the next dialog in the loop opens in portrait again.
      platform::rotateScreen();
      // Posted rather than sent, so this step finishes before the dialog handles the close.
      PostMessage(dialog, WM_CLOSE, 0, 0);
    });
    // The result is the value the procedure ends the dialog with, here the message number itself.
    EXPECT_EQ(DialogBoxParam(instance, MAKEINTRESOURCE(d.expected->portraitId), nullptr, d.procedure, 0), WM_CLOSE);
  }
}

// The popup's answer and drop commands act on the ringing call; its Close button and the
// title bar's OK leave the call alone.
TEST_F(TelephonyDialogsTest, ThePopupAnswersAndDropsOnlyOnItsCommands) {
  using platform::telephony::CallState;
  // Built before start is called, it outlives the rings and hangups below and is destroyed before
  // TearDown clears lineMonitor.
  LineMonitor made(mainWindow, instance, settings.Caption);
  ASSERT_EQ(LineMonitor::start(), 1);
  coretest::StepSource person;
  callUiState.popupNumber = u"0438251234";
  callUiState.popupAreaIndex = 0;
  // result is the value the dialog must return, and after is the state the call must be in once
  // the dialog has gone. Close expects offering, meaning the phone is still ringing.
  const struct {
    WORD command;
    INT_PTR result;
    CallState after;
  } cases[] = {
      {CallPopupControl::answerCommand, 1002, CallState::connected},
      {CallPopupControl::dropCommand, 1003, CallState::idle},
      {CallPopupControl::closeButton, 1023, CallState::offering},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_EQ(platform::telephony::ring(u"0438251234"), "");
    // Lets the ring reach the program before the popup opens, so the step finds the call offering.
    deliverLineEvents();
    person.then([&] {
      // IDOK goes first and must change nothing: the call is still offering and the popup still
      // there to take the real command. SendMessage returns after the procedure has run, so the
      // state can be read straight away. popupWindow is read inside the step because the popup
      // does not exist when the step is queued.
      SendMessage(callUiState.popupWindow, WM_COMMAND, IDOK, 0);
      EXPECT_STREQ(platform::telephony::callStateName(platform::telephony::callState()), "offering");
      SendMessage(callUiState.popupWindow, WM_COMMAND, c.command, 0);
    });
    EXPECT_EQ(DialogBoxParam(instance, MAKEINTRESOURCE(LayoutTemplate::callPopup), nullptr, incomingCallPopupProc, 0),
              c.result);
    deliverLineEvents();
    // Compared by name so that a failure prints readable states.
    EXPECT_STREQ(platform::telephony::callStateName(platform::telephony::callState()),
                 platform::telephony::callStateName(c.after));
    // A dropped call is already idle; an answered or untouched one is hung up here so the next
    // case can ring.
    if (c.after != CallState::idle) {
      ASSERT_EQ(platform::telephony::hangup(), "");
    }
    deliverLineEvents();
  }
}

}  // namespace
