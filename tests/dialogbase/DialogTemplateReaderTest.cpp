/*
 * Checks that the template reader returns each item of a well-formed template and refuses one
 * whose bytes end too soon. The tests all start from the bytes of sampleTemplate: read whole, cut
 * at each shorter length, or given a false item count.
 */
#include "dialogbase/DialogTemplateReader.h"

#include <gtest/gtest.h>

#include <memory>

#include "LayoutDevice.h"

namespace {

using platform::ControlClass;
using platform::TemplateName;

std::vector<BYTE> sampleTemplate() {
  platform::DialogTemplateItem withData;
  withData.style = 0x50000000;
  withData.id = 1200;
  withData.x = 3;
  withData.cx = 30;
  withData.itemClass = TemplateName::named(u"custom");
  withData.title = TemplateName::named(u"Tra cứu");
  // An odd number of data bytes ends off the four-byte boundary where the next item starts, so
  // reading item 1015 right shows that both the data and the padding are stepped over.
  withData.creationData = {1, 2, 3, 4, 5};
  return dialogTemplate()
      .menu(TemplateName::number(102))
      .control(ControlClass::staticText, 1010, 0x3, 5, 6, 20, 21, TemplateName::number(145))
      .item(withData)
      .control(ControlClass::edit, 1015, 0, -4, 7, 80, 12)
      .build();
}

TEST(DialogTemplateReaderTest, ReadsEveryItem) {
  const std::vector<BYTE> bytes = sampleTemplate();
  DialogTemplateItems read;
  ASSERT_TRUE(readDialogTemplate(bytes.data(), bytes.size(), read));
  ASSERT_EQ(read.declaredCount, 3);
  ASSERT_EQ(read.items.size(), 3u);
  EXPECT_EQ(read.items[0].id, 1010);
  EXPECT_EQ(read.items[0].style, 0x3u);
  EXPECT_EQ(read.items[0].itemClass.ordinal, 0x0082);
  EXPECT_EQ(read.items[0].title.kind, NameOrOrdinal::Kind::Ordinal);
  EXPECT_EQ(read.items[0].title.ordinal, 145);
  EXPECT_EQ(read.items[1].itemClass.text, u"custom");
  EXPECT_EQ(read.items[1].title.text, u"Tra cứu");
  EXPECT_EQ(read.items[2].id, 1015);
  // A negative x shows that coordinates are read as signed; unsigned, -4 would come out as 65532.
  EXPECT_EQ(read.items[2].x, -4);
  EXPECT_EQ(read.items[2].cx, 80);
  EXPECT_EQ(read.items[2].title.kind, NameOrOrdinal::Kind::Empty);
}

// Each cut copy lives in a buffer of exactly its size, so a read past the end is caught by
// the address sanitizer as well as by the result.
TEST(DialogTemplateReaderTest, RefusesEveryCutShortCopy) {
  const std::vector<BYTE> bytes = sampleTemplate();
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    auto copy = std::make_unique<BYTE[]>(size ? size : 1);
    std::copy(bytes.begin(), bytes.begin() + size, copy.get());
    DialogTemplateItems read;
    EXPECT_FALSE(readDialogTemplate(copy.get(), size, read)) << size;
  }
}

TEST(DialogTemplateReaderTest, RefusesMoreItemsThanPresent) {
  std::vector<BYTE> bytes = sampleTemplate();
  // The sample holds three items; with 4 declared, the reader must run out of bytes looking for
  // the fourth and refuse.
  bytes[8] = 4;  // item count, after style and extended style
  DialogTemplateItems read;
  EXPECT_FALSE(readDialogTemplate(bytes.data(), bytes.size(), read));
}

}  // namespace
