// The pixels of icons and bitmaps as a module stores them, read back through the handles the
// program loads; damaged bytes decode to nothing and are never read beyond.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "CoreFixture.h"
#include "core/ImageDecoding.h"
#include "device/wingdi.h"
#include "platform/Model.h"

namespace {

using Bytes = std::vector<BYTE>;

void put(Bytes& out, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

// An information header, a colour table and rows as given (stored bottom row first unless
// the height is negative).
Bytes dib(int width, int height, int bits, const std::vector<std::uint32_t>& palette, const Bytes& rows) {
  Bytes out;
  put(out, 40, 4);
  put(out, static_cast<std::uint32_t>(width), 4);
  put(out, static_cast<std::uint32_t>(height), 4);
  put(out, 1, 2);
  put(out, static_cast<std::uint32_t>(bits), 2);
  put(out, 0, 4);
  put(out, static_cast<std::uint32_t>(rows.size()), 4);
  put(out, 0, 4);
  put(out, 0, 4);
  put(out, static_cast<std::uint32_t>(palette.size()), 4);
  put(out, 0, 4);
  for (std::uint32_t colour : palette) put(out, colour, 4);  // 0x00RRGGBB stored as B, G, R, 0
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

// A 2 x 2 icon in 4 bits: top row red, green; bottom row blue, red; the top-left pixel masked.
Bytes iconImage() {
  const Bytes colours = {0x31, 0, 0, 0,   // bottom row: blue (3), red (1)
                         0x12, 0, 0, 0};  // top row: red (1), green (2)
  const Bytes mask = {0x00, 0, 0, 0,      // bottom row: both shown
                      0x80, 0, 0, 0};     // top row: the first is transparent
  Bytes rows = colours;
  rows.insert(rows.end(), mask.begin(), mask.end());
  return dib(2, 4, 4, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}, rows);
}

Bytes iconGroup(std::vector<std::pair<int, int>> entries) {  // (size, id)
  Bytes out;
  put(out, 0, 2);
  put(out, 1, 2);
  put(out, static_cast<std::uint32_t>(entries.size()), 2);
  for (auto [size, id] : entries) {
    out.push_back(static_cast<BYTE>(size));
    out.push_back(static_cast<BYTE>(size));
    out.push_back(16);
    out.push_back(0);
    put(out, 1, 2);
    put(out, 4, 2);
    put(out, 0, 4);
    put(out, static_cast<std::uint32_t>(id), 2);
  }
  return out;
}

class ImageDecoding : public coretest::CoreTest {};

TEST_F(ImageDecoding, LoadedIconsAndBitmapsShowTheirPixels) {
  auto table = std::make_shared<platform::ResourceTable>();
  table->iconGroups[145] = {16, 16, iconGroup({{32, 2}, {16, 1}})};
  table->icons[1] = iconImage();
  table->icons[2] = Bytes{1, 2, 3};  // the 32-pixel image is not the one asked for
  const Bytes bitmapRows = {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0};  // one row: white, black, padding
  table->bitmaps[149] = {2, 1, dib(2, 1, 24, {}, bitmapRows)};
  table->bitmaps[150] = {2, 1, {}};
  HINSTANCE module = platform::registerModule(table);

  HICON icon = LoadIcon(module, MAKEINTRESOURCE(145));
  const auto pixels = platform::model::imagePixels(reinterpret_cast<std::uintptr_t>(icon));
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->width, 2);
  EXPECT_EQ(pixels->height, 2);
  EXPECT_EQ(pixels->argb, (std::vector<std::uint32_t>{0x00000000, 0xFF00FF00, 0xFF0000FF, 0xFFFF0000}));

  HBITMAP bitmap = LoadBitmap(module, MAKEINTRESOURCE(149));
  const auto picture = platform::model::imagePixels(reinterpret_cast<std::uintptr_t>(bitmap));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->argb, (std::vector<std::uint32_t>{0xFFFFFFFF, 0xFF000000}));

  HBITMAP sizeOnly = LoadBitmap(module, MAKEINTRESOURCE(150));
  ASSERT_TRUE(sizeOnly);
  EXPECT_FALSE(platform::model::imagePixels(reinterpret_cast<std::uintptr_t>(sizeOnly)));
  DestroyIcon(icon);  // a resource's icon is shared: it stays for the next load
  EXPECT_TRUE(platform::model::imagePixels(reinterpret_cast<std::uintptr_t>(icon)));
  DeleteObject(bitmap);
  EXPECT_FALSE(platform::model::imagePixels(reinterpret_cast<std::uintptr_t>(bitmap)));
  DeleteObject(sizeOnly);
}

TEST(ImageBytes, EveryDepthAndBothRowOrders) {
  using platform::core::decodeBitmap;
  const struct {
    const char* name;
    Bytes bytes;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {"1 bit", dib(3, 1, 1, {0x000000, 0xFFFFFF}, {0xA0, 0, 0, 0}), {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}},
      {"8 bit", dib(1, 2, 8, {0x112233, 0x445566}, {1, 0, 0, 0, 0, 0, 0, 0}), {0xFF112233, 0xFF445566}},
      {"top-down", dib(1, -2, 8, {0x112233, 0x445566}, {1, 0, 0, 0, 0, 0, 0, 0}), {0xFF445566, 0xFF112233}},
      {"32 bit, fourth byte unused", dib(1, 1, 32, {}, {0x30, 0x20, 0x10, 0}), {0xFF102030}},
      {"index past the table", dib(1, 1, 8, {0x112233}, {5, 0, 0, 0}), {0xFF000000}},
  };
  for (const auto& c : cases) {
    const auto pixels = decodeBitmap(c.bytes);
    ASSERT_TRUE(pixels) << c.name;
    EXPECT_EQ(pixels->argb, c.expected) << c.name;
  }
}

TEST(ImageBytes, DamagedBytesDecodeToNothing) {
  using platform::core::decodeBitmap;
  const Bytes good = dib(2, 2, 24, {}, Bytes(16, 0x7F));
  ASSERT_TRUE(decodeBitmap(good));
  // Every shorter prefix, read within its own length.
  for (std::size_t n = 0; n < good.size(); ++n) {
    const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(decodeBitmap(cut)) << n;
  }
  const Bytes cases[] = {
      dib(0, 2, 24, {}, Bytes(16, 0)),        // no width
      dib(100000, 1, 24, {}, Bytes(16, 0)),   // absurd width
      dib(2, 2, 16, {}, Bytes(16, 0)),        // a depth not stored here
      dib(1 << 20, 1 << 20, 32, {}, Bytes(16, 0)),
  };
  for (const Bytes& bytes : cases) EXPECT_FALSE(decodeBitmap(bytes));
  Bytes compressed = good;
  compressed[16] = 1;
  EXPECT_FALSE(decodeBitmap(compressed));

  platform::ResourceTable table;
  table.icons[1] = iconImage();
  EXPECT_TRUE(platform::core::decodeIconGroup(table, iconGroup({{16, 1}}), 16));
  EXPECT_FALSE(platform::core::decodeIconGroup(table, iconGroup({{16, 9}}), 16));  // names no image
  Bytes group = iconGroup({{16, 1}});
  group.resize(group.size() - 3);
  EXPECT_FALSE(platform::core::decodeIconGroup(table, group, 16));
  EXPECT_FALSE(platform::core::decodeIconImage(dib(2, 3, 4, {0}, Bytes(16, 0))));  // odd height
}

}  // namespace
