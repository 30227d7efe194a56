// Objects that can leak are counted; images, resources, colours and cursors.

#include "CoreFixture.h"
#include "device/wingdi.h"
#include "platform/Input.h"
#include "platform/Model.h"

namespace {

using namespace coretest;
using platform::ControlClass;
using platform::TemplateName;

// Creates icons, bitmaps, brushes and cursors, reads strings and resources, and asks dialogs for
// their colours. module() registers a new resource table at each call, so two calls give two
// separate modules with the same contents. Live objects are followed through
// platform::model::objectCounts(), compared before and after each release. The colour tests let a
// dialog's handler answer the WM_CTLCOLOR messages and check what the query makes of the answers.
constexpr WORD iconId = 1001;
constexpr WORD bitmapId = 1002;

class CoreObjects : public CoreTest {
 protected:
  HINSTANCE module() {
    auto table = std::make_shared<platform::ResourceTable>();
    auto b = smallDialog();
    // The title is a resource number here and no text: the control takes icon 145 as its image
    // when it is created.
    b.control(ControlClass::staticText, iconId, WS_CHILD | WS_VISIBLE | SS_ICON, 0, 0, 20, 20, TemplateName::number(145));
    b.control(ControlClass::staticText, bitmapId, WS_CHILD | WS_VISIBLE | SS_BITMAP, 0, 30, 20, 20,
              TemplateName::number(149));
    table->dialogs[100] = b.build();
    table->iconGroups[145] = {32, 32, {}};
    table->bitmaps[149] = {100, 50, {}};
    table->strings[103] = u"Giới thiệu";
    table->strings[104] = u"Main";
    return platform::registerModule(table);
  }
};

TEST_F(CoreObjects, ImagesAndBrushesAreCountedUntilReleased) {
  HINSTANCE m = module();
  HWND h = CreateDialogParam(m, MAKEINTRESOURCE(100), nullptr, handlerProc, 0);
  ASSERT_TRUE(h);
  auto counts = platform::model::objectCounts();
  // The dialog, the two buttons of smallDialog() and the two image controls make five, since
  // children count as windows.
  EXPECT_EQ(counts.windows, 5);
  EXPECT_EQ(counts.icons, 1);
  EXPECT_EQ(counts.bitmaps, 1);

  // A resource's icon is shared: every load gives the template's one, and destroying it
  // leaves it for the next load, so that loading it again and again makes no new object.
  HICON shared = LoadIcon(m, MAKEINTRESOURCE(145));
  ASSERT_TRUE(shared);
  EXPECT_EQ(LoadIcon(m, MAKEINTRESOURCE(145)), shared);
  EXPECT_EQ(SendDlgItemMessage(h, iconId, STM_GETIMAGE, IMAGE_ICON, 0), reinterpret_cast<LPARAM>(shared));
  EXPECT_TRUE(DestroyIcon(shared));
  EXPECT_EQ(LoadIcon(m, MAKEINTRESOURCE(145)), shared);
  EXPECT_EQ(platform::model::objectCounts().icons, 1);

  // Another module's icon of the same number is its own; setting it hands the old one back.
  HICON fresh = LoadIcon(module(), MAKEINTRESOURCE(145));
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh, shared);
  const LRESULT old = SendDlgItemMessage(h, iconId, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(fresh));
  EXPECT_EQ(old, reinterpret_cast<LPARAM>(shared));
  EXPECT_EQ(SendDlgItemMessage(h, iconId, STM_GETIMAGE, IMAGE_ICON, 0), reinterpret_cast<LPARAM>(fresh));
  EXPECT_FALSE(DestroyIcon(reinterpret_cast<HICON>(0x1234)));
  EXPECT_EQ(LoadIcon(m, MAKEINTRESOURCE(146)), nullptr);
  // Number 145 exists as an icon only; bitmaps are looked up in a table of their own.
  EXPECT_EQ(LoadBitmap(m, MAKEINTRESOURCE(145)), nullptr);

  HBRUSH brush = CreateSolidBrush(RGB(255, 255, 225));
  EXPECT_EQ(platform::model::objectCounts().brushes, 1);
  // Colours are stored as 0x00BBGGRR, so the blue part 225, 0xE1, comes first.
  EXPECT_EQ(platform::model::brushColour(brush), 0x00E1FFFFu);
  EXPECT_TRUE(DeleteObject(brush));
  // The first call released the brush, so its handle is no longer valid and the second call
  // reports failure.
  EXPECT_FALSE(DeleteObject(brush));
  // Stock objects belong to the system; deleting one reports success although nothing was created
  // here.
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));

  DestroyWindow(h);
  counts = platform::model::objectCounts();
  EXPECT_EQ(counts.windows, 0);
  EXPECT_EQ(counts.bitmaps, 0);  // the control's own bitmap went with it
  EXPECT_EQ(counts.icons, 2);  // one shared icon per module, whatever was loaded or destroyed
  EXPECT_EQ(platform::model::objectCounts().brushes, 0);
}

TEST_F(CoreObjects, StringsAndResourcesAreReadWithinBounds) {
  HINSTANCE m = module();
  WCHAR buffer[6] = {u'x', u'x', u'x', u'x', u'x', u'x'};
  // Five units hold four characters and the terminator. The buffer is one unit longer, so its last
  // x shows that nothing is written past the size given.
  EXPECT_EQ(LoadString(m, 103, buffer, 5), 4);
  EXPECT_EQ(std::u16string(buffer), u"Giới");
  EXPECT_EQ(buffer[5], u'x');
  EXPECT_EQ(LoadString(m, 105, buffer, 6), 0);
  // A missing string clears the buffer as well as returning 0, so the text loaded before cannot be
  // mistaken for it.
  EXPECT_EQ(buffer[0], 0);

  // Strings 96 to 111 share bundle 7: each is its length then its units.
  HRSRC bundle = FindResource(m, MAKEINTRESOURCE(7), RT_STRING);
  ASSERT_TRUE(bundle);
  const auto* units = static_cast<const WORD*>(LockResource(LoadResource(m, bundle)));
  ASSERT_TRUE(units);
  // Strings 96 to 102 are absent and take one zero length word each, so the length of string 103
  // is at index 7 and its text starts at 8.
  EXPECT_EQ(units[7], 10);
  EXPECT_EQ(units[8], u'G');
  // Sixteen length words, ten units for string 103 and four for string 104 make 30 words, or 60
  // bytes.
  EXPECT_EQ(SizeofResource(m, bundle), (16 + 10 + 4) * 2u);

  HRSRC dialog = FindResource(m, MAKEINTRESOURCE(100), RT_DIALOG);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(SizeofResource(m, dialog), platform::moduleResources(m)->dialogs.at(100).size());
  EXPECT_EQ(FindResource(m, MAKEINTRESOURCE(101), RT_DIALOG), nullptr);
  EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(100), RT_DIALOG), nullptr);
}

TEST_F(CoreObjects, ColourQueryReportsEachAnswer) {
  HINSTANCE m = module();
  HBRUSH dialogBrush = CreateSolidBrush(RGB(140, 180, 225));
  Handler proc = [&](HWND, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
    // Leaves the other kinds unanswered, so that the query has an unanswered case to report too.
    if (msg != WM_CTLCOLORDLG && msg != WM_CTLCOLORSTATIC) return FALSE;
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, RGB(128, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    // A brush returned from the handler is what marks the message as answered. It still belongs to
    // the test, which deletes it at the end.
    return reinterpret_cast<INT_PTR>(dialogBrush);
  };
  HWND h = CreateDialogParam(m, MAKEINTRESOURCE(100), nullptr, handlerProc, param(proc));
  const auto answers = platform::queryColours(h);
  // The dialog has four controls but three answers come back, so controls of the same kind do not
  // each add one.
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].message, WM_CTLCOLORDLG);
  EXPECT_TRUE(answers[0].answered);
  EXPECT_EQ(answers[0].brushColour, 0x00E1B48Cu);
  EXPECT_EQ(answers[1].textColour, 0x00000080u);
  EXPECT_EQ(answers[1].backgroundMode, TRANSPARENT);
  EXPECT_FALSE(answers[2].answered);
  // Still the default mode: the TRANSPARENT set while answering another message does not carry
  // over.
  EXPECT_EQ(answers[2].backgroundMode, OPAQUE);
  // The query makes a device context for the handler to set up, and none may be left once it
  // returns.
  EXPECT_EQ(platform::model::objectCounts().deviceContexts, 0);
  DeleteObject(dialogBrush);
}

TEST_F(CoreObjects, EachControlIsAskedWithTheMessageOfItsKind) {
  HINSTANCE m = module();
  HBRUSH iconBrush = CreateSolidBrush(RGB(10, 20, 30));
  std::vector<std::pair<UINT, HWND>> asked;
  Handler proc = [&](HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    // These messages have consecutive numbers, so one range check lets the whole family through
    // and nothing else.
    if (msg < WM_CTLCOLORMSGBOX || msg > WM_CTLCOLORSTATIC) return FALSE;
    asked.emplace_back(msg, reinterpret_cast<HWND>(lParam));
    // Answers by control and not by message, so another static control would go unanswered.
    if (reinterpret_cast<HWND>(lParam) != GetDlgItem(dlg, iconId)) return FALSE;
    SetTextColor(reinterpret_cast<HDC>(wParam), RGB(200, 0, 0));
    return reinterpret_cast<INT_PTR>(iconBrush);
  };
  HWND h = CreateDialogParam(m, MAKEINTRESOURCE(100), nullptr, handlerProc, param(proc));
  const auto icon = platform::queryControlColour(GetDlgItem(h, iconId));
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->message, WM_CTLCOLORSTATIC);
  EXPECT_TRUE(icon->answered);
  EXPECT_EQ(icon->brushColour, RGB(10, 20, 30));
  EXPECT_EQ(icon->textColour, RGB(200, 0, 0));
  const auto ok = platform::queryControlColour(GetDlgItem(h, IDOK));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->message, WM_CTLCOLORBTN);
  EXPECT_FALSE(ok->answered);
  // Two queries, two messages: creating the dialog asked for no colours, and each query asked
  // about its own control only.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1], std::make_pair(WM_CTLCOLORBTN, GetDlgItem(h, IDOK)));
  // The dialog itself is no control, so there is no answer at all, which differs from one marked
  // unanswered.
  EXPECT_FALSE(platform::queryControlColour(h));
  EXPECT_EQ(platform::model::objectCounts().deviceContexts, 0);
  DeleteObject(iconBrush);
}

TEST_F(CoreObjects, SetCursorReturnsThePreviousCursor) {
  // A null module asks for one of the system's own cursors, so nothing has to be registered first.
  HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  ASSERT_TRUE(wait && arrow && wait != arrow);
  // Read before any SetCursor call: the arrow is the cursor to begin with, which is why the next
  // call returns it.
  EXPECT_EQ(platform::model::cursorName(), "arrow");
  EXPECT_EQ(SetCursor(wait), arrow);
  EXPECT_EQ(platform::model::cursorName(), "wait");
  EXPECT_EQ(SetCursor(arrow), wait);
}

}  // namespace
