// List and combo boxes: Vietnamese case-insensitive order, selection in view, notifications.

#include "CoreFixture.h"
#include "platform/Input.h"
#include "platform/Model.h"

namespace {

using namespace coretest;
using platform::ControlClass;

// Fills a plain list, a sorted list and a drop-down list with messages, then reads them back by
// message and through the model. SetUp() puts all three in one dialog, whose handler keeps the
// notifications. send() and add() act as the program, while platform::input acts as the person.
// The tests rely on that difference, because only the person's choices are notified.
constexpr WORD listId = 1030;
constexpr WORD sortedId = 1031;
constexpr WORD comboId = 1032;

class CoreList : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    auto b = smallDialog();
    // 26 units high: 42 pixels, three 13-pixel lines in view.
    b.control(ControlClass::listBox, listId, WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 0, 0, 100, 26);
    b.control(ControlClass::listBox, sortedId, WS_CHILD | WS_VISIBLE | LBS_SORT, 0, 30, 100, 26);
    b.control(ControlClass::comboBox, comboId, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 60, 100, 60);
    HINSTANCE module = moduleWith({{100, b.build()}});
    proc_ = [this](HWND, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
      // Code 0 is what a button click carries, so this filter keeps only the notifications of the
      // lists and the combo box.
      if (msg == WM_COMMAND && HIWORD(wParam) != 0) notes_.emplace_back(LOWORD(wParam), HIWORD(wParam));
      return FALSE;
    };
    dialog_ = CreateDialogParam(module, MAKEINTRESOURCE(100), nullptr, handlerProc, param(proc_));
    ASSERT_TRUE(dialog_);
    ShowWindow(dialog_, SW_SHOW);
  }
  LRESULT send(WORD id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendDlgItemMessage(dialog_, id, msg, wParam, lParam);
  }
  // Serves the two list boxes only; a combo box has its own message, CB_ADDSTRING.
  LRESULT add(WORD id, const char16_t* line) { return send(id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line)); }
  platform::ControlView view(WORD id) {
    const auto window = platform::model::window(dialog_);
    for (const auto& c : window->controls)
      if (c.id == id) return c;
    // An unknown id gives an empty view, which then fails the comparison in the calling test.
    return {};
  }

  Handler proc_;
  HWND dialog_ = nullptr;
  std::vector<std::pair<WORD, WORD>> notes_;
};

TEST_F(CoreList, SortedListsFollowVietnameseOrderIgnoringCase) {
  // Both spellings of An Giang are given, the lower-case one first, so that the result shows how
  // equal lines are placed.
  for (const char16_t* line : {u"Đà Nẵng", u"an giang", u"Bắc Ninh", u"Ấp", u"Cà Mau", u"dak lak", u"An Giang"}) {
    add(sortedId, line);
  }
  // a < ă < â, d < đ; case does not order; equal lines keep their arrival order.
  EXPECT_EQ(view(sortedId).items, (std::vector<std::u16string>{u"an giang", u"An Giang", u"Ấp", u"Bắc Ninh", u"Cà Mau",
                                                               u"dak lak", u"Đà Nẵng"}));
  EXPECT_EQ(send(sortedId, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"CÀ MAU")), 4);
  EXPECT_EQ(send(sortedId, LB_FINDSTRING, 1, reinterpret_cast<LPARAM>(u"an")), 0);  // wraps round
  // Insertion never sorts.
  EXPECT_EQ(send(sortedId, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"Zzz")), 0);
  // The list has eight lines by now, so 99 is past the end and the insertion is refused rather
  // than moved to the end.
  EXPECT_EQ(send(sortedId, LB_INSERTSTRING, 99, reinterpret_cast<LPARAM>(u"x")), LB_ERR);
}

TEST_F(CoreList, SelectionScrollsIntoViewAndFollowsDeletions) {
  for (const char16_t* line : {u"0", u"1", u"2", u"3", u"4", u"5", u"6"}) add(listId, line);
  EXPECT_EQ(send(listId, LB_GETCURSEL), LB_ERR);
  EXPECT_EQ(send(listId, LB_SETCURSEL, 5), 5);
  EXPECT_EQ(send(listId, LB_GETTOPINDEX), 3);
  EXPECT_EQ(send(listId, LB_SETCURSEL, 1), 1);
  EXPECT_EQ(send(listId, LB_GETTOPINDEX), 1);
  EXPECT_TRUE(notes_.empty());  // selection by message does not notify

  // Returns the number of lines left. The selection moves from 1 to 0 because it stays with its
  // line and not with its index.
  EXPECT_EQ(send(listId, LB_DELETESTRING, 0), 6);
  EXPECT_EQ(send(listId, LB_GETCURSEL), 0);
  // Now the selected line itself goes, and the selection is cleared instead of passing to a
  // neighbour.
  EXPECT_EQ(send(listId, LB_DELETESTRING, 0), 5);
  EXPECT_EQ(send(listId, LB_GETCURSEL), LB_ERR);
  EXPECT_EQ(send(listId, LB_DELETESTRING, 9), LB_ERR);

  EXPECT_EQ(send(listId, LB_SETITEMDATA, 2, 77), LB_OKAY);
  EXPECT_EQ(send(listId, LB_GETITEMDATA, 2), 77);
  EXPECT_EQ(send(listId, LB_GETTEXTLEN, 2), 1);
  // Just enough for one character and its terminator. LB_GETTEXT takes no buffer size, so the
  // caller must ask LB_GETTEXTLEN first.
  WCHAR line[2] = {u'?', u'?'};
  EXPECT_EQ(send(listId, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(line)), 1);
  EXPECT_EQ(std::u16string(line), u"4");
  send(listId, LB_SETHORIZONTALEXTENT, 300);
  EXPECT_EQ(send(listId, LB_GETHORIZONTALEXTENT), 300);
  EXPECT_EQ(view(listId).horizontalExtent, 300);
  EXPECT_EQ(view(listId).itemHeight, send(listId, LB_GETITEMHEIGHT));
  EXPECT_GT(view(listId).itemHeight, 0);

  EXPECT_EQ(platform::input::select(listId, 3), "");
  EXPECT_EQ(notes_, (std::vector<std::pair<WORD, WORD>>{{listId, LBN_SELCHANGE}}));
  // Five lines are left, with indexes 0 to 4, so 5 is the first one out of range.
  EXPECT_NE(platform::input::select(listId, 5), "");
  // key() names no control; the key goes to the list that select() has just used and moves it from
  // 3 to 4.
  EXPECT_EQ(platform::input::key(platform::input::Key::down), "");
  EXPECT_EQ(send(listId, LB_GETCURSEL), 4);
  EXPECT_EQ(view(listId).selected, 4);

  send(listId, LB_RESETCONTENT);
  EXPECT_EQ(send(listId, LB_GETCOUNT), 0);
  EXPECT_EQ(send(listId, LB_GETCURSEL), LB_ERR);
}

TEST_F(CoreList, ComboTextIsTheSelectedLine) {
  for (const char16_t* line : {u"DEFAULT", u"BLACK", u"WHITE"}) send(comboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
  HWND combo = GetDlgItem(dialog_, comboId);
  // A drop-down list has no text of its own, so without a selection its window text is empty even
  // though it has lines.
  EXPECT_EQ(GetWindowTextLength(combo), 0);
  EXPECT_EQ(send(comboId, CB_SETCURSEL, 2), 2);
  // Room for three characters and the terminator, so WHITE is cut to WHI.
  WCHAR text[4];
  EXPECT_EQ(GetWindowText(combo, text, 4), 3);
  EXPECT_EQ(std::u16string(text), u"WHI");
  EXPECT_EQ(platform::input::select(comboId, 1), "");
  EXPECT_EQ(send(comboId, CB_GETCURSEL), 1);
  EXPECT_EQ(view(comboId).text, u"BLACK");
  // One entry only: setting the selection by message earlier in the test notified nobody.
  EXPECT_EQ(notes_, (std::vector<std::pair<WORD, WORD>>{{comboId, CBN_SELCHANGE}}));
  // An index out of range fails and also clears the selection, so BLACK does not stay as the text.
  EXPECT_EQ(send(comboId, CB_SETCURSEL, 7), CB_ERR);
  EXPECT_EQ(send(comboId, CB_GETCURSEL), CB_ERR);
  EXPECT_EQ(view(comboId).text, u"");
}

}  // namespace
