// What a person sees: each control's area in the colours its dialog answers, a disabled
// control greyed, the popup over the phone's call window, the wait cursor.

#include "QtViewFixture.h"
#include "device/aygshell.h"
#include "device/wingdi.h"
#include "device/winuser.h"
#include "platform/DialogTemplate.h"
#include "platform/Resources.h"
#include "platform/Telephony.h"
#include "views/qt/ControlPainter.h"
#include "views/qt/DeviceInput.h"

namespace {

using namespace qtviewtest;
using platform::ControlClass;
using platform::TemplateName;

// These ids are what the tests look controls up by. labelId is used in both dialogs, so a lookup
// needs the dialog as well as the id.
constexpr int labelId = 1;
constexpr int greyLabelId = 2;
constexpr int editId = 3;
constexpr int listId = 4;
constexpr int iconStatic = 5;
constexpr int comboId = 6;
constexpr int themedDialog = 100;
constexpr int popupDialog = 101;

// The tests write the same numbers again as QColor values, so a change here has to be made there
// too.
constexpr COLORREF dialogColour = RGB(140, 180, 225);
constexpr COLORREF labelColour = RGB(250, 240, 200);
constexpr COLORREF labelText = RGB(200, 0, 0);

// Two separate ids: the dialog and LoadIcon ask for the group, and the group's single entry points
// to the image.
constexpr WORD iconGroupId = 145;
constexpr WORD iconImageId = 1;

// Appends the lowest byte first, as resource data is stored: 40 in four bytes becomes 28 00 00 00.
void put(std::vector<BYTE>& out, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

// A 16 x 16 red icon whose left half is masked, stored as a module stores it.
std::vector<BYTE> halfRedIcon() {
  // The parts follow each other without gaps: a 40-byte header, 8 bytes of palette, 128 bytes of
  // colour rows and 64 bytes of mask, 240 in all.
  std::vector<BYTE> out;
  // Header size, width and height. The height is 32 for a 16-line icon because it counts the
  // colour rows and the mask rows together.
  for (std::uint32_t v : {40u, 16u, 32u}) put(out, v, 4);
  put(out, 1, 2);
  put(out, 4, 2);
  // Six header fields of four bytes. Only the fifth, the number of palette colours, is set: two
  // entries follow.
  for (int i = 0; i < 6; ++i) put(out, i == 4 ? 2 : 0, 4);
  put(out, 0x000000, 4);
  // Palette entries are stored as blue, green, red and a spare byte, so this value written lowest
  // byte first is 00 00 FF 00, pure red.
  put(out, 0xFF0000, 4);
  for (int row = 0; row < 16; ++row) put(out, 0x11111111, 4);  // 16 pixels of colour 1 in 8 bytes
  for (int row = 0; row < 16; ++row) put(out, 0x11111111, 4);
  for (int row = 0; row < 16; ++row) put(out, 0x0000FFu, 4);  // bytes FF 00: the left eight are clear
  return out;
}

// A 6-byte directory header (type 1 for icons, one entry) and one 14-byte entry, which ends with
// the id of the image it stands for.
std::vector<BYTE> iconGroup() {
  std::vector<BYTE> out;
  put(out, 0, 2);
  put(out, 1, 2);
  put(out, 1, 2);
  for (int v : {16, 16, 2, 0}) out.push_back(static_cast<BYTE>(v));
  put(out, 1, 2);
  put(out, 4, 2);
  put(out, 0, 4);
  put(out, iconImageId, 2);
  return out;
}

// Globals, because the dialog procedure has no access to the fixture. SetUp makes them before any
// dialog can ask for a colour.
HBRUSH dialogBrush = nullptr;
HBRUSH labelBrush = nullptr;

INT_PTR CALLBACK themedProc(HWND, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_CTLCOLORDLG:
      return reinterpret_cast<INT_PTR>(dialogBrush);
    // This answer goes to every static of the dialog: the label, the disabled label and the icon,
    // whose masked half therefore shows labelColour.
    case WM_CTLCOLORSTATIC:
      SetTextColor(reinterpret_cast<HDC>(wParam), labelText);
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<INT_PTR>(labelBrush);
    // Edits and lists get no brush from here and so keep their default colours.
    default:
      return FALSE;
  }
}

// Answers TRUE to WM_INITDIALOG and FALSE to everything else, colour questions included, so its
// dialog appears in the default colours.
INT_PTR CALLBACK plainProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

class QtViewPaint : public QtViewTest {
 protected:
  void SetUp() override {
    QtViewTest::SetUp();
    dialogBrush = CreateSolidBrush(dialogColour);
    labelBrush = CreateSolidBrush(labelColour);
    auto table = std::make_shared<platform::ResourceTable>();
    platform::DialogTemplateBuilder b;
    const DWORD child = WS_CHILD | WS_VISIBLE;
    b.style(WS_POPUP | WS_VISIBLE).rect(0, 20, 160, 180).title(u"Themed").font(8, u"Tahoma");
    b.control(ControlClass::staticText, labelId, child | SS_LEFT, 5, 5, 120, 20, TemplateName::named(u"Nguyễn Văn An"));
    // The text is the same as the first label's, so the two differ on the screen only by being
    // enabled or not.
    b.control(ControlClass::staticText, greyLabelId, child | SS_LEFT, 5, 30, 120, 20, TemplateName::named(u"Nguyễn Văn An"));
    // The edit has to stay the third control: the caret test reads it as controls[2].
    b.control(ControlClass::edit, editId, child | WS_BORDER | ES_MULTILINE | WS_VSCROLL, 5, 55, 120, 30);
    b.control(ControlClass::listBox, listId, child | WS_BORDER | WS_VSCROLL, 5, 90, 120, 40);
    b.control(ControlClass::comboBox, comboId, child | CBS_DROPDOWNLIST | WS_VSCROLL, 5, 135, 120, 60);
    b.control(ControlClass::staticText, iconStatic, child | SS_ICON, 130, 5, 20, 20, TemplateName::number(iconGroupId));
    table->dialogs[themedDialog] = b.build();
    platform::DialogTemplateBuilder popup;
    popup.style(WS_POPUP | WS_VISIBLE).rect(10, 40, 140, 60).title(u"Popup").font(8, u"Tahoma");
    popup.control(ControlClass::staticText, labelId, child | SS_CENTER, 5, 5, 130, 12, TemplateName::named(u"0438251234"));
    table->dialogs[popupDialog] = popup.build();
    table->iconGroups[iconGroupId] = {16, 16, iconGroup()};
    table->icons[iconImageId] = halfRedIcon();
    module = registerResources(table);
  }
  // The view and the device are stopped before the brushes are deleted, so nothing can still paint
  // with them.
  void TearDown() override {
    QtViewTest::TearDown();
    DeleteObject(dialogBrush);
    DeleteObject(labelBrush);
  }

  // Looks in the dialog it is given, whether or not that is in front. An unknown id fails the test
  // and gives an empty rectangle.
  QRect areaOf(HWND dialog, int id) {
    const auto w = platform::model::window(dialog);
    for (const auto& c : w->controls) {
      if (c.id == id) return views::qt::screenRect(*w, c);
    }
    ADD_FAILURE() << "no control " << id;
    return {};
  }

  HINSTANCE module = nullptr;
};

// Pixels of text in a colour near the given one (antialiased edges aside).
int inked(const QImage& image, const QRect& area, QColor ink) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // The three channel differences are added up. The label's background is 50 + 240 + 200 = 490
      // away from its red text and is not counted, while slightly blended pixels of a stroke still
      // are.
      if (std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) + std::abs(c.blue() - ink.blue()) < 120) ++n;
    }
  }
  return n;
}

TEST_F(QtViewPaint, ControlsInTheColoursTheDialogAnswersAndDisabledGreyed) {
  // A modeless dialog returns at once, so the test can go on and drive the device's loop itself
  // through settle.
  HWND dialog = CreateDialogParam(module, MAKEINTRESOURCE(themedDialog), nullptr, themedProc, 0);
  ASSERT_TRUE(dialog);
  SendDlgItemMessage(dialog, listId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Hà Nội"));
  EnableWindow(GetDlgItem(dialog, greyLabelId), FALSE);
  settle();
  const QImage image = shot();
  const auto w = platform::model::window(dialog);
  const QRect dialogArea = views::qt::toRect(w->rect);
  // Between the controls the dialog's own brush shows.
  const QRect below(dialogArea.left() + 2, areaOf(dialog, listId).bottom() + 2, dialogArea.width() - 4, 4);
  EXPECT_GT(share(image, below, QColor(140, 180, 225)), 0.99);

  const QRect label = areaOf(dialog, labelId);
  EXPECT_GT(share(image, label, QColor(250, 240, 200)), 0.6);
  EXPECT_GT(inked(image, label, QColor(200, 0, 0)), 10);

  const QRect grey = areaOf(dialog, greyLabelId);
  // The dialog answers red text for this static as well. Being disabled must override that, so not
  // one red pixel is allowed.
  EXPECT_EQ(inked(image, grey, QColor(200, 0, 0)), 0);
  EXPECT_GT(inked(image, grey, views::qt::disabledText()), 10);

  // Edits and lists keep their own window colour, the dialog did not answer for them.
  const QRect edit = areaOf(dialog, editId);
  // The 20 pixels cut off at the right leave out the scroll bar, and the 3 on the other sides the
  // border.
  EXPECT_GT(share(image, edit.adjusted(3, 3, -20, -3), Qt::white), 0.9);
  const QRect list = areaOf(dialog, listId);
  EXPECT_GT(inked(image, list, Qt::black), 10);
  DestroyWindow(dialog);
}

TEST_F(QtViewPaint, AMultiLineEditsCaretKeepsToItsLine) {
  HWND dialog = CreateDialogParam(module, MAKEINTRESOURCE(themedDialog), nullptr, themedProc, 0);
  ASSERT_TRUE(dialog);
  SetDlgItemText(dialog, editId, u"một\r\nhai ba");
  auto caret = [&] {
    const auto w = platform::model::window(dialog);
    return w ? w->controls[2].selectionEnd : -1;
  };
  namespace input = views::qt::input;
  // Positions count the line break as two characters: "một" is 0 to 2, the break 3 and 4, and "hai
  // ba" 5 to 10. Home and End on the second line must therefore give 5 and 11.
  ASSERT_EQ(platform::input::selectText(editId, 7, 7), "");  // "ha|i"
  settle();
  const QImage secondLine = shot();
  const struct {
    input::EditKey key;
    int at;
  } steps[] = {{input::EditKey::home, 5}, {input::EditKey::end, 11}, {input::EditKey::home, 5}};
  for (const auto& step : steps) {
    EXPECT_EQ(input::editKey(step.key), "");
    EXPECT_EQ(caret(), step.at);
  }
  ASSERT_EQ(platform::input::selectText(editId, 1, 1), "");
  settle();
  // The text has not changed since the first image, so only the caret's place can make the two
  // differ.
  EXPECT_NE(shot(), secondLine);  // the caret is drawn on the first line now
  EXPECT_EQ(input::editKey(input::EditKey::end), "");
  EXPECT_EQ(caret(), 3);  // before the line break
  EXPECT_EQ(input::editKey(input::EditKey::home), "");
  EXPECT_EQ(caret(), 0);
  // The "X" goes in at 0, End moves to 4, and one forward erase must take both characters of the
  // break to join the lines.
  EXPECT_EQ(input::typeText(u"X"), "");
  EXPECT_EQ(input::editKey(input::EditKey::end), "");
  EXPECT_EQ(input::editKey(input::EditKey::eraseForward), "");  // the line break as one character
  WCHAR text[32] = {};
  GetDlgItemText(dialog, editId, text, 32);
  EXPECT_EQ(std::u16string(text), u"Xmộthai ba");
  DestroyWindow(dialog);
}

TEST_F(QtViewPaint, IconsAreDrawnFromTheirResourceInTheDialogAndTheTray) {
  HWND dialog = CreateDialogParam(module, MAKEINTRESOURCE(themedDialog), nullptr, themedProc, 0);
  ASSERT_TRUE(dialog);
  NOTIFYICONDATA nid{};
  nid.cbSize = NOTIFYICONDATA_DEVICE_SIZE;
  nid.hWnd = dialog;
  // The window and this number together identify the icon, so the same structure serves to remove
  // it below.
  nid.uID = 9;
  nid.uFlags = NIF_ICON;
  nid.hIcon = LoadIcon(module, MAKEINTRESOURCE(iconGroupId));
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &nid));
  settle();
  const QImage image = shot();
  const QRect icon = areaOf(dialog, iconStatic);
  const QRect drawn(icon.topLeft(), QSize(16, 16));
  // Only the right eight columns are expected in red, as the mask clears the left eight.
  EXPECT_GT(share(image, drawn.adjusted(8, 0, 0, 0), Qt::red), 0.99);
  // The masked half shows what is under the icon: the static's answered colour.
  EXPECT_GT(share(image, drawn.adjusted(0, 0, -8, 0), QColor(250, 240, 200)), 0.99);
  ASSERT_EQ(screen()->layout().tray.size(), 1u);
  const QRect tray = screen()->layout().tray[0].second;
  // The halves are worked out from the rectangle's own width, so the check does not depend on the
  // size of the tray icon.
  EXPECT_GT(share(image, tray.adjusted(tray.width() / 2, 0, 0, 0), Qt::red), 0.99);
  EXPECT_EQ(share(image, tray.adjusted(0, 0, -tray.width() / 2, 0), Qt::red), 0);
  Shell_NotifyIcon(NIM_DELETE, &nid);
  DestroyIcon(nid.hIcon);
  DestroyWindow(dialog);
}

TEST_F(QtViewPaint, ADropDownListOpensAndALongListScrolls) {
  HWND dialog = CreateDialogParam(module, MAKEINTRESOURCE(themedDialog), nullptr, themedProc, 0);
  ASSERT_TRUE(dialog);
  for (const char16_t* line : {u"Hà Nội", u"Huế", u"Đà Nẵng"}) {
    SendDlgItemMessage(dialog, comboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
  }
  // Twelve lines, "line a" to "line l", are more than the list can show at once, which is what
  // brings up its scroll bar.
  for (int i = 0; i < 12; ++i) {
    const std::u16string line = u"line " + std::u16string(1, static_cast<char16_t>(u'a' + i));
    SendDlgItemMessage(dialog, listId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
  settle();
  const QRect list = areaOf(dialog, listId);
  const QImage scrolled = shot();
  // A strip four pixels wide inside the right edge, where the scroll bar is. Some of it must be
  // the bar's grey.
  EXPECT_GT(share(scrolled, QRect(list.right() - 8, list.top() + 2, 4, list.height() - 4), QColor(128, 128, 128)), 0.05);

  const QRect combo = areaOf(dialog, comboId);
  click(screen()->toWidget(QPoint(combo.center().x(), combo.top() + 5)));
  settle();
  ASSERT_NE(screen()->layout().comboBox, nullptr);
  ASSERT_EQ(screen()->layout().comboLines.size(), 3u);
  const QImage open = shot();
  EXPECT_GT(inked(open, screen()->layout().comboList, Qt::black), 10);
  // The second line is clicked, so the program must then read index 1, and the list must have
  // closed.
  click(devicePoint(screen()->layout().comboLines[1].rect));
  settle();
  EXPECT_EQ(screen()->layout().comboBox, nullptr);
  EXPECT_EQ(SendDlgItemMessage(dialog, comboId, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(control(comboId)->focused, true);
  DestroyWindow(dialog);
}

TEST_F(QtViewPaint, ThePopupShowsOverThePhonesCallWindow) {
  ASSERT_EQ(platform::telephony::ring(u"0438251234"), "");
  settle();
  HWND call = platform::telephony::callWindow();
  ASSERT_TRUE(call);
  EXPECT_EQ(screen()->scene().front, call);
  HWND popup = CreateDialogParam(module, MAKEINTRESOURCE(popupDialog), nullptr, plainProc, 0);
  ASSERT_TRUE(popup);
  settle();
  // The popup was created after the call window came up and takes the front from it without ending
  // the call.
  EXPECT_EQ(screen()->scene().front, popup);
  const QImage image = shot();
  const QRect area = views::qt::toRect(platform::model::window(popup)->rect);
  const QRect label = areaOf(popup, labelId);
  EXPECT_GT(inked(image, label, Qt::black), 10);
  // Measured from three pixels below the label, with the frame left out, so only the popup's empty
  // background is counted.
  EXPECT_GT(share(image, area.adjusted(2, label.bottom() - area.top() + 3, -2, -2), Qt::white), 0.99);
  // Around it, the call window.
  const QRect under(0, area.bottom() + 10, image.width(), 20);
  // A band across the whole screen, ten pixels under the popup, must still show the call window's
  // own background.
  EXPECT_GT(share(image, under, QColor(245, 245, 245)), 0.99);
  DestroyWindow(popup);
  platform::telephony::hangup();
}

TEST_F(QtViewPaint, TheWaitCursorShows) {
  HWND dialog = CreateDialogParam(module, MAKEINTRESOURCE(popupDialog), nullptr, plainProc, 0);
  ASSERT_TRUE(dialog);
  settle();
  const QImage before = shot();
  // SetCursor returns the cursor it replaces, which is put back at the end to see the arrow
  // return.
  HCURSOR arrow = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  // At once, before the device's loop runs again: the program may work on without pumping.
  EXPECT_EQ(screen()->cursor().shape(), Qt::WaitCursor);
  EXPECT_TRUE(screen()->scene().waitCursor);
  settle();
  const QImage waiting = shot();
  const QPoint middle = waiting.rect().center();
  // Only a 40 by 40 square in the middle of the screen is compared, so a change elsewhere, such as
  // in the bars, cannot make this pass.
  EXPECT_NE(waiting.copy(QRect(middle - QPoint(20, 20), QSize(40, 40))), before.copy(QRect(middle - QPoint(20, 20), QSize(40, 40))));
  SetCursor(arrow);
  settle();
  EXPECT_EQ(screen()->cursor().shape(), Qt::ArrowCursor);
  DestroyWindow(dialog);
}

}  // namespace
