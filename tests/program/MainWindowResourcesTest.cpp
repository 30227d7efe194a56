/*
 * Checks the table that buildProgramResources makes against fixed ids, texts, places and bytes,
 * without running the program. Each test builds its own table, so none depends on another. Dialogs
 * are read through platform::parseDialogTemplate, while the icon bytes are taken apart here by
 * hand. The main window has two templates, 129 for portrait and 132 for landscape; their controls
 * are compared by index, so both must list them in the same order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <span>

#include "device/winuser.h"
#include "platform/DialogTemplate.h"
#include "platform/Resources.h"
#include "resources/ProgramResources.h"

namespace {

// Reads a little-endian value: the bytes 28 00 give 40. There is no bounds check, so at + 1 must
// lie inside the span.
unsigned word(std::span<const BYTE> b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
// The low word comes first, so the four bytes from at to at + 3 must exist.
unsigned dword(std::span<const BYTE> b, std::size_t at) { return word(b, at) | (word(b, at + 2) << 16); }

TEST(MainWindowResources, BothTemplatesCarryTheSameControlsInTheMainWindowsFont) {
  const auto table = buildProgramResources();
  const auto portrait = platform::parseDialogTemplate(table->dialogs.at(129));
  const auto landscape = platform::parseDialogTemplate(table->dialogs.at(132));
  ASSERT_TRUE(portrait && landscape);
  EXPECT_EQ(portrait->cx, 163);
  EXPECT_EQ(portrait->cy, 167);
  EXPECT_EQ(landscape->cx, 220);
  EXPECT_EQ(landscape->cy, 119);
  // The order counts: the checks by index below take items 1 and 5 for the edits 1012 and 1014,
  // and item 2 for the button 1013.
  const WORD ids[] = {1024, 1012, 1013, 1, 1025, 1014, 1016, 1055, 2};
  for (const auto* t : {&*portrait, &*landscape}) {
    EXPECT_EQ(t->title, platform::TemplateName::named(u"KestrelCallerBox 2.0."));
    EXPECT_TRUE(t->style & DS_SETFONT);
    EXPECT_EQ(t->pointSize, 8);
    EXPECT_EQ(t->typeface, u"MS Shell Dlg");
    ASSERT_EQ(t->items.size(), std::size(ids));
    for (std::size_t i = 0; i < std::size(ids); ++i) {
      EXPECT_EQ(t->items[i].id, ids[i]);
      EXPECT_EQ(t->items[i].style & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
    }
    // ES_MULTILINE is in the mask but not in the expected value, so the number edit must be a
    // single line.
    EXPECT_EQ(t->items[1].style & (ES_MULTILINE | ES_AUTOHSCROLL | ES_WANTRETURN), ES_AUTOHSCROLL | ES_WANTRETURN);
    EXPECT_EQ(t->items[1].exStyle, WS_EX_STATICEDGE);
    EXPECT_EQ(t->items[2].style & (BS_TYPEMASK | WS_GROUP), BS_DEFPUSHBUTTON | WS_GROUP);
    EXPECT_EQ(t->items[2].title, platform::TemplateName::named(u"Tìm kiếm "));
    EXPECT_EQ(t->items[5].style & (ES_MULTILINE | ES_READONLY), ES_MULTILINE | ES_READONLY);
    EXPECT_EQ(t->items[5].exStyle, WS_EX_CLIENTEDGE);
  }
  EXPECT_EQ(landscape->items[1].cx, 122);
  EXPECT_EQ(portrait->items[1].cx, 63);
}

// Every control of both templates: its class, its button or static kind, its text and its
// place in each orientation.
TEST(MainWindowResources, EveryControlHasItsKindTextAndPlaces) {
  using platform::ControlClass;
  // A place is x, y, width and height in dialog units. A null text stands for a control without a
  // title.
  struct Row {
    WORD id;
    ControlClass cls;
    DWORD kind;  // the low style bits that make a button or static what it is
    const char16_t* text;
    short portrait[4];
    short landscape[4];
  };
  const Row rows[] = {
      {1024, ControlClass::staticText, SS_LEFT, u"Số máy", {10, 10, 26, 11}, {11, 10, 26, 11}},
      {1012, ControlClass::edit, 0, nullptr, {38, 8, 63, 14}, {39, 8, 122, 14}},
      {1013, ControlClass::button, BS_DEFPUSHBUTTON, u"Tìm kiếm ", {104, 8, 50, 14}, {166, 8, 44, 14}},
      {1, ControlClass::button, BS_DEFPUSHBUTTON, u"Ẩn", {104, 25, 50, 14}, {165, 48, 45, 14}},
      {1025, ControlClass::staticText, SS_LEFT, u"Thông tin thuê bao", {9, 28, 84, 9}, {10, 25, 84, 9}},
      {1014, ControlClass::edit, 0, nullptr, {7, 43, 146, 89}, {9, 35, 152, 77}},
      {1016, ControlClass::button, BS_PUSHBUTTON, u"Gọi", {10, 140, 45, 14}, {165, 78, 45, 14}},
      {1055, ControlClass::button, BS_PUSHBUTTON, u"Nhật ký", {59, 140, 45, 14}, {165, 63, 45, 14}},
      {2, ControlClass::button, BS_PUSHBUTTON, u"Thoát", {108, 140, 45, 14}, {165, 93, 45, 14}},
  };
  const auto table = buildProgramResources();
  for (const WORD templateId : {129, 132}) {
    const auto t = platform::parseDialogTemplate(table->dialogs.at(templateId));
    ASSERT_TRUE(t);
    ASSERT_EQ(t->items.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
      const Row& row = rows[i];
      const platform::DialogTemplateItem& item = t->items[i];
      SCOPED_TRACE(testing::Message() << templateId << " " << row.id);
      EXPECT_EQ(item.id, row.id);
      EXPECT_EQ(item.itemClass, platform::TemplateName::number(static_cast<WORD>(row.cls)));
      // The low four bits hold the type of a button or static. In an edit they carry other flags,
      // so the 0 in those rows is not compared.
      if (row.cls != ControlClass::edit) EXPECT_EQ(item.style & 0xF, row.kind);
      EXPECT_EQ(item.title, row.text ? platform::TemplateName::named(row.text) : platform::TemplateName::none());
      const short* place = templateId == 129 ? row.portrait : row.landscape;
      EXPECT_EQ(item.x, place[0]);
      EXPECT_EQ(item.y, place[1]);
      EXPECT_EQ(item.cx, place[2]);
      EXPECT_EQ(item.cy, place[3]);
    }
  }
}

// A second start finds the running program by the main window's caption with its full stop:
// no other dialog may carry it.
TEST(MainWindowResources, OnlyTheMainWindowIsCaptionedWithTheFullStop) {
  const auto table = buildProgramResources();
  // Templates 129 and 132 alone would leave nothing to prove about other dialogs, so there must be
  // more than two.
  ASSERT_GT(table->dialogs.size(), 2u);
  for (const auto& [id, bytes] : table->dialogs) {
    const auto t = platform::parseDialogTemplate(bytes);
    ASSERT_TRUE(t) << id;
    const bool main = id == 129 || id == 132;
    // Comparing two booleans checks both directions: 129 and 132 must have the caption, and the
    // rest must not contain it anywhere in their titles.
    EXPECT_EQ(t->title.text.find(u"KestrelCallerBox 2.0.") != std::u16string::npos, main) << id;
  }
}

TEST(MainWindowResources, TheMenuBarOpensTheFirstPopUpOfItsMenu) {
  const auto table = buildProgramResources();
  const platform::MenuBarResource& bar = table->menuBars.at(102);
  EXPECT_EQ(bar.menuId, 102);
  ASSERT_EQ(bar.buttons.size(), 2u);
  EXPECT_EQ(table->strings.at(bar.buttons[0].stringId), u"Main");
  EXPECT_EQ(bar.buttons[0].subMenu, 0);
  EXPECT_EQ(table->strings.at(bar.buttons[1].stringId), u"About");
  // A button's subMenu is an index into the menu's entries: "Main" has 0, the entry whose pop-up
  // is measured below, and -1 can index none.
  EXPECT_EQ(bar.buttons[1].subMenu, -1);
  EXPECT_EQ(table->menus.at(102).entries.at(0).popup.size(), 4u);
}

// The group directory and each image it names, as a module stores them.
TEST(MainWindowResources, TheIconGroupNamesA16AndA32PixelImageWithTheirMasks) {
  const auto table = buildProgramResources();
  const std::vector<BYTE>& group = table->iconGroups.at(145).bytes;
  ASSERT_GE(group.size(), 6u);
  EXPECT_EQ(word(group, 0), 0u);
  EXPECT_EQ(word(group, 2), 1u);
  ASSERT_EQ(word(group, 4), 2u);
  // A 6-byte header and two 14-byte entries make 34 bytes, which keeps the reads in the loop
  // within the group.
  ASSERT_EQ(group.size(), 6u + 2 * 14);
  for (std::size_t e = 0; e < 2; ++e) {
    const std::size_t at = 6 + e * 14;
    const unsigned size = group[at];
    EXPECT_EQ(size, e == 0 ? 16u : 32u);
    EXPECT_EQ(group[at + 1], size);
    EXPECT_EQ(word(group, at + 6), 4u);  // bits per pixel
    // The entry's last word is the id under which the image is stored, and the dword at its offset
    // 8 must equal that image's length.
    const std::vector<BYTE>& image = table->icons.at(static_cast<WORD>(word(group, at + 12)));
    ASSERT_EQ(dword(group, at + 8), image.size());
    EXPECT_EQ(dword(image, 0), 40u);
    EXPECT_EQ(dword(image, 4), size);
    // An icon's header counts the colour rows and the mask rows together, so a 16-pixel image
    // states a height of 32.
    EXPECT_EQ(dword(image, 8), 2 * size);
    // Rows are padded to 4 bytes. At 16 pixels a colour row takes 8 bytes and a mask row 4, so the
    // image has 40 + 64 + 12 * 16 = 296 bytes; at 32 pixels they take 16 and 4, which makes 744.
    const std::size_t colourRow = (size * 4 + 31) / 32 * 4, maskRow = (size + 31) / 32 * 4;
    ASSERT_EQ(image.size(), 40 + 16 * 4 + (colourRow + maskRow) * size);
    // The mask (bottom row first) leaves the corners transparent and the handset opaque, and
    // every transparent pixel has colour 0.
    const std::size_t mask = 40 + 16 * 4 + colourRow * size;
    std::size_t opaque = 0;
    for (unsigned y = 0; y < size; ++y)
      for (unsigned x = 0; x < size; ++x) {
        // The highest bit is the leftmost pixel: x = 9 is bit 0x40 of the row's second byte.
        const bool clear = image[mask + y * maskRow + x / 8] & (0x80 >> (x % 8));
        const BYTE pair = image[40 + 64 + y * colourRow + x / 2];
        // One byte holds two pixels, the left one in the high half.
        const unsigned colour = x % 2 == 0 ? pair >> 4 : pair & 0x0F;
        if (clear) EXPECT_EQ(colour, 0u);
        opaque += clear ? 0 : 1;
      }
    EXPECT_TRUE(image[mask] & 0x80);
    // Bounds rather than an exact count: at 16 pixels, more than 51 and fewer than 192 of the 256
    // must be opaque.
    EXPECT_GT(opaque, size * size / 5);
    EXPECT_LT(opaque, size * size * 3 / 4);
  }
}

}  // namespace
