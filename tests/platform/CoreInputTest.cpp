// A person's input: taps, typing, selection, keys and closing, each refused when it cannot apply.

#include "CoreFixture.h"
#include "platform/Input.h"
#include "platform/Model.h"
#include "platform/Utf.h"

namespace {

using namespace coretest;
using platform::ControlClass;
namespace input = platform::input;

// Plays a person at a dialog holding one control for each case: a digits-only edit, a multi-line
// edit, a check box, a read-only edit, a hidden button and a group box. SetUp() builds and shows
// the dialog, and its handler stores each WM_COMMAND as an id and notification pair. Calls to
// platform::input return an empty string on success and a reason on refusal. Tests compare the
// stored pairs, the texts and the model's view of the controls, clearing the pairs between steps
// where earlier ones would get in the way.
constexpr WORD numberId = 1012;
constexpr WORD notesId = 1014;
constexpr WORD checkId = 1020;
constexpr WORD readOnlyId = 1021;
constexpr WORD hiddenId = 1022;
constexpr WORD groupId = 1023;

class CoreInput : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    auto b = smallDialog();
    const DWORD shown = WS_CHILD | WS_VISIBLE;
    b.control(ControlClass::edit, numberId, shown | ES_NUMBER | ES_AUTOHSCROLL, 0, 0, 100, 12);
    b.control(ControlClass::edit, notesId, shown | ES_MULTILINE | ES_WANTRETURN, 0, 14, 100, 40);
    b.control(ControlClass::button, checkId, shown | BS_AUTOCHECKBOX, 0, 60, 100, 12, text(u"Tự chạy"));
    b.control(ControlClass::edit, readOnlyId, shown | ES_READONLY, 0, 74, 100, 12);
    // Lacks WS_VISIBLE, which is what makes a tap on it fail.
    b.control(ControlClass::button, hiddenId, WS_CHILD | BS_PUSHBUTTON, 0, 88, 100, 12);
    b.control(ControlClass::button, groupId, shown | BS_GROUPBOX, 0, 100, 100, 30);
    HINSTANCE module = moduleWith({{100, b.build()}});
    proc_ = [this](HWND, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
      if (msg == WM_COMMAND) commands_.emplace_back(LOWORD(wParam), HIWORD(wParam));
      if (msg == WM_CLOSE) ++closes_;
      // Only WM_CLOSE is answered as handled, so a close is counted and the dialog stays up for
      // further checks.
      return msg == WM_CLOSE;
    };
    dialog_ = CreateDialogParam(module, MAKEINTRESOURCE(100), nullptr, handlerProc, param(proc_));
    ASSERT_TRUE(dialog_);
    ShowWindow(dialog_, SW_SHOW);
    // Creating and showing the dialog may already have sent commands; dropping them lets tests
    // compare whole lists.
    commands_.clear();
  }
  std::u16string textOf(WORD id) {
    // Holds 63 characters and the terminator; a longer text would come back cut.
    WCHAR buffer[64];
    GetDlgItemText(dialog_, id, buffer, 64);
    return buffer;
  }

  Handler proc_;
  HWND dialog_ = nullptr;
  std::vector<std::pair<WORD, WORD>> commands_;
  int closes_ = 0;
};

TEST_F(CoreInput, TypingReplacesTheTextAndADigitsOnlyEditDropsTheRest) {
  EXPECT_EQ(input::type(numberId, u"(04) 38-25 abc 1"), "");
  EXPECT_EQ(textOf(numberId), u"0438251");
  // One change is reported for the whole text, not one for each character typed.
  EXPECT_EQ(commands_, (std::vector<std::pair<WORD, WORD>>{{numberId, EN_CHANGE}}));
  EXPECT_EQ(input::type(notesId, u"Dòng một"), "");
  EXPECT_EQ(input::key(input::Key::returnKey), "");  // a multi-line edit that wants Return
  EXPECT_EQ(textOf(notesId), u"Dòng một\r\n");
  EXPECT_EQ(input::type(notesId, u"một\nhai\r\nba"), "");  // typed breaks are stored as Return stores them
  EXPECT_EQ(textOf(notesId), u"một\r\nhai\r\nba");
  EXPECT_NE(input::type(readOnlyId, u"x"), "");
  EXPECT_NE(input::type(checkId, u"x"), "");
  EXPECT_NE(input::type(999, u"x"), "");
}

TEST_F(CoreInput, AnEditHasACaretThatTheKeysMoveAndTypingGoesTo) {
  // Reads the selection from a fresh model view at each call. A bare caret has equal start and
  // end, and a pair of -1 means that no control has the id.
  auto caret = [this](WORD id) {
    const auto window = platform::model::window(dialog_);
    for (const auto& c : window->controls) {
      if (c.id == id) return std::pair(c.selectionStart, c.selectionEnd);
    }
    return std::pair(-1, -1);
  };
  // Counted in UTF-16 units: a is 1, the emoji 2, the line break 2 and b 1, so the end is at 6.
  ASSERT_EQ(input::type(notesId, u"a😀\r\nb"), "");
  EXPECT_EQ(caret(notesId), std::pair(6, 6));  // a typed text leaves the caret at its end
  // Left and Right step over a surrogate pair and a line break as one character.
  const std::pair<input::Key, int> steps[] = {{input::Key::left, 5}, {input::Key::left, 3}, {input::Key::left, 1},
                                              {input::Key::left, 0}, {input::Key::left, 0}, {input::Key::right, 1},
                                              {input::Key::right, 3}};
  for (const auto& [key, at] : steps) {
    EXPECT_EQ(input::key(key), "");
    EXPECT_EQ(caret(notesId), std::pair(at, at));
  }
  commands_.clear();
  // The first text goes before the caret and the second after it, so the caret lands at 1 + 2 + 1
  // = 4, in front of the line break.
  EXPECT_EQ(input::typeAround(notesId, u"a😀X", u"\r\nb"), "");
  EXPECT_EQ(textOf(notesId), u"a😀X\r\nb");
  EXPECT_EQ(caret(notesId), std::pair(4, 4));
  EXPECT_EQ(commands_, (std::vector<std::pair<WORD, WORD>>{{notesId, EN_CHANGE}}));
  // A selection collapses to the side the key goes to.
  EXPECT_EQ(input::selectText(notesId, 1, 4), "");
  EXPECT_EQ(input::key(input::Key::right), "");
  EXPECT_EQ(caret(notesId), std::pair(4, 4));
  // An end of -1 means the end of the text, here 4 + 3 = 7 units.
  EXPECT_EQ(input::selectText(notesId, 0, -1), "");
  EXPECT_EQ(caret(notesId), std::pair(0, 7));

  // A digits-only edit drops what is not a digit, on either side of the caret.
  EXPECT_EQ(input::typeAround(numberId, u"04 38-", u"25x"), "");
  EXPECT_EQ(textOf(numberId), u"043825");
  // The caret counts the digits kept, 0438, and not the six characters given before it.
  EXPECT_EQ(caret(numberId), std::pair(4, 4));
  EXPECT_NE(input::typeAround(readOnlyId, u"x", u""), "");
  EXPECT_NE(input::selectText(checkId, 0, 0), "");
}

TEST_F(CoreInput, SettingAnEditsTextNotifiesItsDialogAsTypingDoes) {
  SetDlgItemText(dialog_, numberId, u"0438");
  SetWindowText(GetDlgItem(dialog_, notesId), u"a");
  SendDlgItemMessage(dialog_, notesId, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"b"));
  SetDlgItemInt(dialog_, numberId, 7, FALSE);
  SetDlgItemText(dialog_, checkId, u"Không");  // a button says nothing
  // All four ways of setting a text end in one EN_CHANGE each, in call order, and the check box's
  // new caption adds none.
  EXPECT_EQ(commands_, (std::vector<std::pair<WORD, WORD>>{
                           {numberId, EN_CHANGE}, {notesId, EN_CHANGE}, {notesId, EN_CHANGE}, {numberId, EN_CHANGE}}));
}

TEST_F(CoreInput, TapsToggleAutoCheckBoxesAndClickButtons) {
  EXPECT_EQ(input::tap(checkId), "");
  EXPECT_EQ(IsDlgButtonChecked(dialog_, checkId), BST_CHECKED);
  EXPECT_EQ(input::tap(checkId), "");
  EXPECT_EQ(IsDlgButtonChecked(dialog_, checkId), BST_UNCHECKED);
  EXPECT_EQ(input::tap(IDCANCEL), "");
  // The check box has toggled itself, yet its dialog is still told of both clicks.
  EXPECT_EQ(commands_, (std::vector<std::pair<WORD, WORD>>{{checkId, BN_CLICKED}, {checkId, BN_CLICKED}, {IDCANCEL, BN_CLICKED}}));
  commands_.clear();
  // The refusals have different grounds: this button is hidden, the group box takes no clicks and
  // IDOK is disabled. None of them may reach the dialog.
  EXPECT_NE(input::tap(hiddenId), "");
  EXPECT_NE(input::tap(groupId), "");
  EnableWindow(GetDlgItem(dialog_, IDOK), FALSE);
  EXPECT_NE(input::tap(IDOK), "");
  EXPECT_TRUE(commands_.empty());
  CheckDlgButton(dialog_, checkId, BST_CHECKED);
  // Controls are listed in template order: two buttons from smallDialog(), then the number edit,
  // the notes edit and the check box at index 4.
  EXPECT_TRUE(platform::model::window(dialog_)->controls[4].checked);
}

TEST_F(CoreInput, ReturnPressesTheDefaultButtonAndCloseSendsWmClose) {
  // Makes the check box the control last used, to show that Return still goes to the default
  // button and does not toggle the box.
  input::tap(checkId);
  commands_.clear();
  EXPECT_EQ(input::key(input::Key::returnKey), "");
  EXPECT_EQ(commands_, (std::vector<std::pair<WORD, WORD>>{{IDOK, BN_CLICKED}}));
  EXPECT_EQ(input::close(), "");
  EXPECT_EQ(closes_, 1);
  ShowWindow(dialog_, SW_HIDE);
  // Hiding the only window leaves nothing for input to act on, though the dialog still exists.
  EXPECT_EQ(input::tap(IDOK), "no window is in front");
}

TEST_F(CoreInput, DialogItemTextNeverExceedsTheBufferAndNumbersParse) {
  SetDlgItemText(dialog_, numberId, u"0912345678");
  // One unit longer than the size passed below, so the last x shows any write past the limit.
  WCHAR small[5] = {u'x', u'x', u'x', u'x', u'x'};
  // The size includes the terminator: 4 gives room for 3 characters, and the count returned leaves
  // the terminator out.
  EXPECT_EQ(GetDlgItemText(dialog_, numberId, small, 4), 3u);
  EXPECT_EQ(std::u16string(small), u"091");
  EXPECT_EQ(small[4], u'x');
  EXPECT_EQ(GetDlgItemText(dialog_, numberId, small, 0), 0u);
  EXPECT_EQ(GetDlgItemText(dialog_, 999, small, 5), 0u);
  // Asking for an absent control leaves an empty string, so a caller that ignores the zero result
  // reads no old digits.
  EXPECT_EQ(small[0], 0);

  struct Case {
    const char16_t* text;
    BOOL isSigned;
    BOOL translated;
    UINT value;
  };
  // Spaces around a number are accepted, while a sign without digits, a trailing letter or an
  // empty text fails. 4294967295 is the largest 32-bit value, so one more is refused rather than
  // wrapped to 0. A minus sign counts only when a signed number is asked for.
  const Case cases[] = {{u"42", FALSE, TRUE, 42},          {u" -7", TRUE, TRUE, static_cast<UINT>(-7)},
                        {u"-7", FALSE, FALSE, 0},          {u"4294967295", FALSE, TRUE, 4294967295u},
                        {u"4294967296", FALSE, FALSE, 0},  {u"12a", FALSE, FALSE, 0},
                        {u"", FALSE, FALSE, 0},            {u"- ", TRUE, FALSE, 0},
                        {u"7 ", FALSE, TRUE, 7}};
  for (const Case& c : cases) {
    SetDlgItemText(dialog_, notesId, c.text);
    // Starts as neither TRUE nor FALSE, so the comparison fails unless the call itself writes the
    // flag.
    BOOL ok = -1;
    EXPECT_EQ(GetDlgItemInt(dialog_, notesId, &ok, c.isSigned), c.value) << platform::toUtf8(c.text);
    EXPECT_EQ(ok, c.translated);
  }
  // The same bits written as unsigned would read 4294967281; the last argument selects the signed
  // form.
  SetDlgItemInt(dialog_, notesId, static_cast<UINT>(-15), TRUE);
  EXPECT_EQ(textOf(notesId), u"-15");
}

TEST_F(CoreInput, AControlSurvivesItsDialogDyingInItsOwnNotification) {
  // The dialog calls through proc_, so assigning a new handler here changes the behaviour of the
  // dialog already made.
  proc_ = [this](HWND h, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) DestroyWindow(h);
    return FALSE;
  };
  // The click destroys the dialog and the check box while tap() is still running; it must finish
  // without using either and still report success.
  EXPECT_EQ(input::tap(checkId), "");
  EXPECT_FALSE(IsWindow(dialog_));
  // Children are counted as windows too, so zero means that no control outlived its dialog.
  EXPECT_EQ(platform::model::objectCounts().windows, 0);
  EXPECT_EQ(input::tap(checkId), "no window is in front");
}

}  // namespace
