// Dialog templates: written by the builder, read back by the parser, malformed ones refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "device/winuser.h"
#include "platform/DialogTemplate.h"

namespace {

using platform::ControlClass;
using platform::DialogTemplateBuilder;
using platform::parseDialogTemplate;
using platform::TemplateName;

// Writes dialog templates with DialogTemplateBuilder and reads them back with parseDialogTemplate,
// which gives no result for data it cannot accept. richTemplate() uses a menu, a title, a font and
// three items, the last with a named class and three bytes of creation data. One test compares the
// parsed result with the builder's description and another checks single bytes of the layout. The
// rest cut or alter valid bytes and expect a refusal. Because the creation data ends the template,
// its position can be counted from the end.
DialogTemplateBuilder richTemplate() {
  DialogTemplateBuilder b;
  b.style(WS_POPUP | WS_CAPTION).exStyle(WS_EX_CAPTIONOKBTN).rect(1, -2, 160, 180).menu(TemplateName::number(102));
  b.title(u"Tiêu đề").font(9, u"Tahoma");
  b.control(ControlClass::staticText, 0xFFFF, WS_CHILD | SS_ICON, 4, 4, 21, 20, TemplateName::number(145));
  b.control(ControlClass::edit, 1014, WS_CHILD | ES_MULTILINE, 4, 30, 150, 40);
  platform::DialogTemplateItem named;
  named.style = WS_CHILD;
  named.x = 3;
  named.cx = 7;
  named.id = 77;
  named.itemClass = TemplateName::named(u"MyClass");
  named.title = TemplateName::named(u"x");
  named.creationData = {1, 2, 3};
  b.item(named);
  return b;
}

TEST(CoreTemplate, BuiltTemplatesReadBackAsDescribed) {
  const DialogTemplateBuilder rich = richTemplate();
  const std::vector<BYTE> bytes = rich.build();
  auto parsed = parseDialogTemplate(bytes);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, rich.description());
  // richTemplate() never sets this style itself; giving a font sets it, and it tells a reader that
  // the font fields are there.
  EXPECT_TRUE(parsed->style & DS_SETFONT);
  EXPECT_EQ(parsed->pointSize, 9);
  EXPECT_EQ(parsed->items.at(0).title, TemplateName::number(145));
  EXPECT_EQ(parsed->items.at(2).creationData, (std::vector<BYTE>{1, 2, 3}));
}

TEST(CoreTemplate, LayoutIsTheStandardForm) {
  // Has no font, so no size or face name stands between the title and the first item.
  DialogTemplateBuilder b;
  b.style(WS_POPUP).rect(0, 0, 10, 10).title(u"T");
  b.control(ControlClass::button, 5, WS_CHILD, 1, 2, 3, 4, TemplateName::number(7));
  const std::vector<BYTE> bytes = b.build();
  // Header 18 bytes, menu 2, class 2, title "T" 4: the item starts at 26, aligned to 28.
  ASSERT_EQ(bytes.size(), 28u + 18 + 4 + 4 + 2);
  EXPECT_EQ(bytes[8], 1);  // item count
  // The title follows the 18-byte header and the two empty words for menu and class: 18 + 2 + 2 =
  // 22.
  EXPECT_EQ(bytes[22], 'T');
  // The title's terminator takes bytes 24 and 25; this is padding up to the boundary at 28.
  EXPECT_EQ(bytes[26], 0);
  EXPECT_EQ(bytes[28 + 16], 5);                         // id
  // An ordinal is written as 0xFFFF and then the number, which puts 0x80 at 20 and the title's 7
  // at 24.
  EXPECT_EQ(bytes[28 + 18], 0xFF);                      // class by ordinal
  EXPECT_EQ(bytes[28 + 20], 0x80);                      // button
  EXPECT_EQ(bytes[28 + 24], 7);                         // title ordinal
}

TEST(CoreTemplate, EveryTruncationIsRefused) {
  const std::vector<BYTE> bytes = richTemplate().build();
  ASSERT_TRUE(parseDialogTemplate(bytes));
  // Stops one byte short of the full length, as the whole template is valid. Every shorter length
  // is tried, so a cut inside any field is covered.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    std::vector<BYTE> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(parseDialogTemplate(cut)) << "prefix of " << n << " bytes";
  }
}

TEST(CoreTemplate, MalformedTemplatesAreRefused) {
  std::vector<BYTE> tooManyItems = richTemplate().build();
  tooManyItems[8] = 4;  // declares one item more than the data holds
  EXPECT_FALSE(parseDialogTemplate(tooManyItems));

  DialogTemplateBuilder b;
  b.style(WS_POPUP).title(u"never ends");
  std::vector<BYTE> unterminated = b.build();
  unterminated.resize(unterminated.size() - 2);  // drop the title's terminator
  EXPECT_FALSE(parseDialogTemplate(unterminated));

  std::vector<BYTE> dataBeyondEnd = richTemplate().build();
  // The last five bytes are a two-byte count and three data bytes, so this raises the count from 3
  // to 64, far past the end.
  dataBeyondEnd[dataBeyondEnd.size() - 5] = 0x40;  // creation-data count of the last item
  EXPECT_FALSE(parseDialogTemplate(dataBeyondEnd));

  std::vector<BYTE> extendedForm = richTemplate().build();
  const BYTE extendedMark[] = {0x01, 0x00, 0xFF, 0xFF};  // version 1, signature 0xFFFF
  // Overwrites the four bytes of the style, the first field of the standard form.
  std::copy(std::begin(extendedMark), std::end(extendedMark), extendedForm.begin());
  EXPECT_FALSE(parseDialogTemplate(extendedForm));
}

}  // namespace
