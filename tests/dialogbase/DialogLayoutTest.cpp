/*
 * Tests how a live dialog is moved to the places of another template. Apart from the check of the
 * pair table, each test puts templates into resources, creates a dialog from one, applies another
 * by applyDialogLayout or by a new screen size, and looks at the controls afterwards. In these
 * tests the result is 1 when each template item has a control of its own, and 0 when the template
 * is absent or cut, or when an item has no control or shares one. The resources are filled before
 * createDialog, which registers the module.
 */
#include "dialogbase/DialogLayout.h"

#include <gtest/gtest.h>

#include "LayoutDevice.h"
#include "dialogbase/LayoutTemplates.h"
#include "device/winuser.h"
#include "platform/Input.h"

namespace {

using platform::ControlClass;
using platform::TemplateName;

constexpr WORD portraitId = LayoutTemplate::options;
constexpr WORD landscapeId = LayoutTemplate::optionsLandscape;
constexpr int buttonId = 1;
constexpr int editId = 1015;

class DialogLayoutTest : public LayoutDevice {
 protected:
  // The options pair: a button and an edit, at other places in each orientation.
  void addOptionsPair() {
    resources->dialogs[portraitId] = dialogTemplate()
                                         .control(ControlClass::button, buttonId, WS_CHILD | WS_VISIBLE, 5, 5, 50, 14,
                                                  TemplateName::named(u"OK"))
                                         .control(ControlClass::edit, editId, WS_CHILD | WS_VISIBLE, 5, 30, 100, 12)
                                         .build();
    resources->dialogs[landscapeId] = dialogTemplate()
                                          .control(ControlClass::button, buttonId, WS_CHILD | WS_VISIBLE, 90, 8, 40,
                                                   16, TemplateName::named(u"OK"))
                                          .control(ControlClass::edit, editId, WS_CHILD | WS_VISIBLE, 10, 8, 70, 12)
                                          .build();
  }
};

TEST_F(DialogLayoutTest, ScreenShapeChoosesTheTemplate) {
  addOptionsPair();
  const HWND dialog = createDialog(portraitId);
  ASSERT_NE(dialog, nullptr);
  // Equal sides are not portrait, so 240x240 expects the landscape places. The last case returns
  // to 240x320, which checks the way back on the same dialog.
  const struct {
    int width;
    int height;
    bool portrait;
  } cases[] = {{240, 320, true}, {320, 240, false}, {240, 240, false}, {240, 320, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    // No layout call is made here: the new screen size has to reach the dialog as WM_SIZE, whose
    // handler in the fixture lays it out.
    platform::setScreenSize(c.width, c.height);
    EXPECT_EQ(screenIsPortrait(), c.portrait);
    const RECT button = c.portrait ? pixels(dialog, 5, 5, 50, 14) : pixels(dialog, 90, 8, 40, 16);
    const RECT edit = c.portrait ? pixels(dialog, 5, 30, 100, 12) : pixels(dialog, 10, 8, 70, 12);
    EXPECT_EQ(control(dialog, buttonId).rect, button);
    EXPECT_EQ(control(dialog, editId).rect, edit);
  }
}

TEST_F(DialogLayoutTest, EveryDialogHasItsPair) {
  const struct {
    WORD portrait;
    WORD landscape;
  } pairs[] = {{129, 132}, {130, 131}, {105, 106}, {136, 137}, {142, 141},
               {146, 143}, {144, 145}, {140, 147}, {148, 149}, {150, 151}};
  for (const auto& p : pairs) {
    // The pair is found by its portrait id, which need not be the lower one: 142 is the portrait
    // partner of 141.
    const LayoutTemplatePair* pair = findLayoutTemplatePair(p.portrait);
    ASSERT_NE(pair, nullptr) << p.portrait;
    EXPECT_EQ(pair->landscape, p.landscape);
  }
  // 137 is the landscape side of 136, so a landscape id must not find a pair.
  EXPECT_EQ(findLayoutTemplatePair(137), nullptr);
}

TEST_F(DialogLayoutTest, MissingTemplatesChangeNothing) {
  addOptionsPair();
  // Cut inside the last item: the walk must stop at the end of the bytes.
  std::vector<BYTE> cut = resources->dialogs[landscapeId];
  cut.resize(cut.size() - 3);
  // Template 200 is the landscape one without its last three bytes, so its first item, the button
  // at 90, 8, is still whole. The button staying put shows that a cut template moves nothing, not
  // even the controls of its whole items.
  resources->dialogs[200] = cut;
  const HWND dialog = createDialog(portraitId);
  ASSERT_NE(dialog, nullptr);
  const RECT before = control(dialog, buttonId).rect;
  EXPECT_EQ(applyDialogLayout(module(), dialog, 999), 0);
  EXPECT_EQ(applyDialogLayout(module(), dialog, 200), 0);
  EXPECT_EQ(control(dialog, buttonId).rect, before);
  EXPECT_EQ(layoutForScreen(module(), dialog, 200), 0);
}

TEST_F(DialogLayoutTest, ItemWithoutControlLeavesTheOthersMoving) {
  addOptionsPair();
  // The dialog made from the portrait template has no control 77. That item comes first, so the
  // edit after it moves only if the walk goes on past the missing control.
  resources->dialogs[300] = dialogTemplate()
                                .control(ControlClass::button, 77, WS_CHILD | WS_VISIBLE, 1, 1, 10, 10)
                                .control(ControlClass::edit, editId, WS_CHILD | WS_VISIBLE, 20, 40, 60, 12)
                                .build();
  const HWND dialog = createDialog(portraitId);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(applyDialogLayout(module(), dialog, 300), 0);
  EXPECT_EQ(control(dialog, editId).rect, pixels(dialog, 20, 40, 60, 12));
  // The miss leaves nothing behind: a template whose items all have controls gives 1 again on the
  // same dialog.
  EXPECT_EQ(applyDialogLayout(module(), dialog, landscapeId), 1);
}

TEST_F(DialogLayoutTest, UnnamedItemsShareTheOneControl) {
  const DWORD text = WS_CHILD | WS_VISIBLE | SS_LEFT;
  resources->dialogs[400] = dialogTemplate()
                                .control(ControlClass::staticText, unnamedItemId, text, 5, 5, 40, 10,
                                         TemplateName::named(u"Tên"))
                                .build();
  resources->dialogs[401] = dialogTemplate()
                                .control(ControlClass::staticText, unnamedItemId, text, 6, 60, 40, 10,
                                         TemplateName::named(u"Tên"))
                                .build();
  // Both items of 402 carry the same id, and the dialog has one control with it. The control must
  // end at the second item's place, 8, 80, 30, 10, and the result is 0 although the template was
  // applied.
  resources->dialogs[402] = dialogTemplate()
                                .control(ControlClass::staticText, unnamedItemId, text, 7, 70, 40, 10,
                                         TemplateName::named(u"Tên"))
                                .control(ControlClass::staticText, unnamedItemId, text, 8, 80, 30, 10,
                                         TemplateName::named(u"Địa chỉ"))
                                .build();
  const HWND dialog = createDialog(400);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(applyDialogLayout(module(), dialog, 401), 1);
  EXPECT_EQ(control(dialog, unnamedItemId).rect, pixels(dialog, 6, 60, 40, 10));
  EXPECT_EQ(applyDialogLayout(module(), dialog, 402), 0);
  EXPECT_EQ(control(dialog, unnamedItemId).rect, pixels(dialog, 8, 80, 30, 10));
}

TEST_F(DialogLayoutTest, SelectionsAreKeptAndBroughtIntoView) {
  constexpr int listId = 1043;
  constexpr int comboId = 1018;
  constexpr int emptyListId = 1044;
  // 500 and 501 differ only in the y of the first list, 5 against 9; the other two controls keep
  // their places and must keep their state too.
  for (WORD id : {WORD(500), WORD(501)}) {
    const short y = id == 500 ? 5 : 9;
    resources->dialogs[id] =
        dialogTemplate()
            .control(ControlClass::listBox, listId, WS_CHILD | WS_VISIBLE | WS_VSCROLL, 5, y, 100, 40)
            .control(ControlClass::comboBox, comboId, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 5, 60, 100, 50)
            .control(ControlClass::listBox, emptyListId, WS_CHILD | WS_VISIBLE, 5, 120, 100, 30)
            .build();
  }
  const HWND dialog = createDialog(500);
  ASSERT_NE(dialog, nullptr);
  for (int i = 0; i < 40; ++i) {
    const std::u16string line = u"line " + std::u16string(1, char16_t(u'A' + i % 26));
    SendDlgItemMessage(dialog, listId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    // This list is filled as well and lacks only a selection, so the test can tell a kept
    // selection from one the layout makes up.
    SendDlgItemMessage(dialog, emptyListId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    if (i < 5) SendDlgItemMessage(dialog, comboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
  SendDlgItemMessage(dialog, listId, LB_SETCURSEL, 2, 0);
  SendDlgItemMessage(dialog, listId, LB_SETTOPINDEX, 30, 0);
  SendDlgItemMessage(dialog, comboId, CB_SETCURSEL, 4, 0);
  // With a lower top index the selection might be in view already, and the check after the layout
  // would prove nothing.
  ASSERT_EQ(control(dialog, listId).topIndex, 30);

  EXPECT_EQ(applyDialogLayout(module(), dialog, 501), 1);
  const auto list = control(dialog, listId);
  EXPECT_EQ(list.selected, 2);
  EXPECT_LE(list.topIndex, 2);
  EXPECT_EQ(control(dialog, comboId).selected, 4);
  EXPECT_EQ(control(dialog, emptyListId).selected, -1);
}

TEST_F(DialogLayoutTest, TextsAreTheTemplatesAndEditsKeepTheirs) {
  constexpr int labelId = 1010;
  for (WORD id : {WORD(600), WORD(601)}) {
    const short y = id == 600 ? 5 : 50;
    resources->dialogs[id] = dialogTemplate()
                                 .control(ControlClass::staticText, labelId, WS_CHILD | WS_VISIBLE, 5, y, 60, 10,
                                          TemplateName::named(u"Số máy:"))
                                 .control(ControlClass::edit, editId, WS_CHILD | WS_VISIBLE, 70, y, 60, 12,
                                          TemplateName::named(u""))
                                 .control(ControlClass::button, buttonId, WS_CHILD | WS_VISIBLE, 5, y + 20, 40,
                                          14, TemplateName::named(u"Tìm"))
                                 .build();
  }
  const HWND dialog = createDialog(600);
  ASSERT_NE(dialog, nullptr);
  // All three texts are made to differ from the template's first. The label and button must then
  // return to the texts of 601, while the edit holds what was typed although the template gives it
  // an empty title.
  SetDlgItemText(dialog, labelId, u"changed");
  SetDlgItemText(dialog, buttonId, u"changed too");
  SetDlgItemText(dialog, editId, u"0912345678");
  EXPECT_EQ(applyDialogLayout(module(), dialog, 601), 1);
  EXPECT_EQ(control(dialog, labelId).text, u"Số máy:");
  EXPECT_EQ(control(dialog, buttonId).text, u"Tìm");
  EXPECT_EQ(control(dialog, editId).text, u"0912345678");
}

TEST_F(DialogLayoutTest, ImagesAreReloadedAndTheOldOnesFreed) {
  constexpr int iconId = 1050;
  constexpr int bitmapId = 1051;
  // Its title is ordinal 145 like the icon's, but the style is SS_LEFT, so the number must not be
  // loaded as a picture.
  constexpr int plainId = 1052;
  resources->iconGroups[145] = {};
  resources->bitmaps[149] = {};
  for (WORD id : {WORD(105), WORD(106)}) {
    const short x = id == 105 ? 5 : 90;
    resources->dialogs[id] =
        dialogTemplate()
            .control(ControlClass::staticText, iconId, WS_CHILD | WS_VISIBLE | SS_ICON, x, 5, 20, 20,
                     TemplateName::number(145))
            .control(ControlClass::staticText, bitmapId, WS_CHILD | WS_VISIBLE | SS_BITMAP, x, 30, 60, 40,
                     TemplateName::number(149))
            .control(ControlClass::staticText, plainId, WS_CHILD | WS_VISIBLE | SS_LEFT, x, 80, 60, 10,
                     TemplateName::number(145))
            .build();
  }
  const HWND dialog = createDialog(105);
  ASSERT_NE(dialog, nullptr);
  // Counted once the dialog holds its first images, so equal counts after a layout mean that each
  // new bitmap replaced one that was freed.
  const platform::ObjectCounts before = platform::model::objectCounts();
  std::uintptr_t icon = control(dialog, iconId).image;
  std::uintptr_t bitmap = control(dialog, bitmapId).image;
  // The dialog starts as 105, so the rounds go there, back and there again; each compares with the
  // handles of the round before, saved in icon and bitmap.
  for (WORD id : {WORD(106), WORD(105), WORD(106)}) {
    EXPECT_EQ(applyDialogLayout(module(), dialog, id), 1);
    const auto iconView = control(dialog, iconId);
    const auto bitmapView = control(dialog, bitmapId);
    EXPECT_NE(iconView.image, 0u);
    EXPECT_EQ(iconView.image, icon);  // a resource's icon is the one shared icon, however often loaded
    EXPECT_EQ(iconView.imageType, IMAGE_ICON);
    EXPECT_NE(bitmapView.image, 0u);
    // A bitmap isn't shared as the icon is: each layout loads a new one, so the handle changes
    // while the count stays.
    EXPECT_NE(bitmapView.image, bitmap);
    EXPECT_EQ(bitmapView.imageType, IMAGE_BITMAP);
    EXPECT_EQ(control(dialog, plainId).image, 0u);
    icon = iconView.image;
    bitmap = bitmapView.image;
    const platform::ObjectCounts after = platform::model::objectCounts();
    EXPECT_EQ(after.icons, before.icons);
    EXPECT_EQ(after.bitmaps, before.bitmaps);
  }
}

// The label's text is refreshed after the button's move was deferred: the button must not
// have moved by then, and must have moved once the layout is done.
TEST_F(DialogLayoutTest, MovesWaitForTheEndOfTheBatch) {
  constexpr int labelId = 1010;
  for (WORD id : {portraitId, landscapeId}) {
    const short x = id == portraitId ? 5 : 90;
    resources->dialogs[id] = dialogTemplate()
                                 .control(ControlClass::button, buttonId, WS_CHILD | WS_VISIBLE, x, 5, 40, 14,
                                          TemplateName::named(u"OK"))
                                 .control(ControlClass::staticText, labelId, WS_CHILD | WS_VISIBLE, x, 30, 60, 10,
                                          TemplateName::named(u"Tên"))
                                 .build();
  }
  const HWND dialog = createDialog(portraitId);
  ASSERT_NE(dialog, nullptr);
  // Without this the label would already hold the template's text, and the listener couldn't tell
  // the refresh from another change.
  SetDlgItemText(dialog, labelId, u"changed");
  const RECT before = control(dialog, buttonId).rect;
  const HWND label = GetDlgItem(dialog, labelId);
  int refreshes = 0;  // the first change that shows the template's text is the refresh
  bool movedEarly = false;
  const int token = platform::addChangeListener([&](const platform::Change& change) {
    if (change.kind != platform::ChangeKind::controlChanged || change.control != label) return;
    // Changes that come while the label still reads "changed" are passed over. After the first
    // refresh movedEarly is left as it is, since the button is allowed to move later.
    if (refreshes > 0 || control(dialog, labelId).text != u"Tên") return;
    ++refreshes;
    movedEarly = !(control(dialog, buttonId).rect == before);
  });
  EXPECT_EQ(applyDialogLayout(module(), dialog, landscapeId), 1);
  // Removed before the test ends, since the listener captures the test's locals by reference.
  platform::removeChangeListener(token);
  // If no refresh were seen, movedEarly would be false for want of a look, so the count is checked
  // as well.
  EXPECT_GT(refreshes, 0);
  EXPECT_FALSE(movedEarly);
  EXPECT_EQ(control(dialog, buttonId).rect, pixels(dialog, 90, 5, 40, 14));
}

}  // namespace
