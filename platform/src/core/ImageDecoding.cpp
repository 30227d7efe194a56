/*
 * Turns the stored bytes of bitmaps, icon images and icon groups into 32-bit ARGB pixels, top line
 * first. readHeader checks the header and works out where the palette and rows lie, and rowsFit
 * confirms that the rows end within the bytes. Only then may pixelAt index them, as it does no
 * range checks of its own. decodeIconGroup picks one image for decodeIconImage, which shares
 * readColours with decodeBitmap and then applies the mask. imagePixels begins with a handle, finds
 * its module's resources and chooses the decoder.
 */
#include "core/ImageDecoding.h"

#include <cstdlib>
#include <limits>

#include "core/Gdi.h"

namespace platform::core {
namespace {

constexpr std::size_t infoHeaderSize = 40;
constexpr int largestSide = 4096;
constexpr std::uint32_t opaque = 0xFF000000u;

struct Reader {
  std::span<const BYTE> bytes;
  // Compares by subtraction, after making sure it cannot go below zero, because at + n could wrap
  // around for huge values. The read methods below do not check, so callers ask here first.
  bool has(std::size_t at, std::size_t n) const { return at <= bytes.size() && n <= bytes.size() - at; }
  std::uint32_t u16(std::size_t at) const { return bytes[at] | (bytes[at + 1] << 8); }
  std::uint32_t u32(std::size_t at) const {
    return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
  }
  std::int32_t s32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }
};

struct Header {
  int width = 0;
  int height = 0;       // of the stored rows
  bool bottomUp = true;
  int bits = 0;
  std::size_t palette = 0;   // offset of the colour table
  std::size_t colours = 0;   // entries in it
  std::size_t rows = 0;      // offset of the first stored row
};

// Rows are padded to whole groups of four bytes. Ten pixels of 24 bits make 240 bits: (240 + 31) /
// 32 is 8, times 4 is 32 bytes, of which the pixels fill 30.
std::size_t stride(int width, int bits) { return (static_cast<std::size_t>(width) * bits + 31) / 32 * 4; }

std::optional<Header> readHeader(const Reader& r) {
  if (!r.has(0, infoHeaderSize)) return std::nullopt;
  const std::uint32_t size = r.u32(0);
  if (size < infoHeaderSize || !r.has(0, size)) return std::nullopt;
  Header h;
  h.width = r.s32(4);
  const std::int32_t height = r.s32(8);
  h.bits = static_cast<int>(r.u16(14));
  const std::uint32_t compression = r.u32(16);
  const std::uint32_t used = r.u32(32);
  // The smallest 32-bit value is refused before std::abs sees it, as it has no positive
  // counterpart. Heights up to twice the largest side pass, because an icon image counts its
  // colours and mask together; decodeBitmap applies the tighter limit itself.
  if (h.width <= 0 || h.width > largestSide || height == 0 || height == std::numeric_limits<std::int32_t>::min() ||
      std::abs(height) > 2 * largestSide || compression != 0) {
    return std::nullopt;
  }
  if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 24 && h.bits != 32) return std::nullopt;
  h.bottomUp = height > 0;
  h.height = std::abs(height);
  h.palette = size;
  if (h.bits <= 8) {
    const std::size_t most = std::size_t{1} << h.bits;
    // A count of 0 means a full table, and a larger count than the depth can address is cut to
    // that: at 4 bits, both 0 and 20 give 16 entries.
    h.colours = used == 0 || used > most ? most : used;
  }
  h.rows = h.palette + h.colours * 4;
  return h;
}

// Divides the bytes left by the row size instead of multiplying, so nothing can overflow; a start
// beyond the end leaves 0 bytes. With 100 bytes left and 32-byte rows, three rows fit. As the
// palette lies before the colour rows, a pass for those covers it too.
bool rowsFit(const Reader& r, std::size_t at, int width, int bits, int rows) {
  const std::size_t s = stride(width, bits);
  return s != 0 && static_cast<std::size_t>(rows) <= (r.bytes.size() - std::min(r.bytes.size(), at)) / s && r.has(at, 0);
}

// The stored row that shows as line y from the top.
std::size_t rowAt(const Header& h, std::size_t first, int storedRows, int y, int bits) {
  const int stored = h.bottomUp ? storedRows - 1 - y : y;
  return first + static_cast<std::size_t>(stored) * stride(h.width, bits);
}

std::uint32_t pixelAt(const Reader& r, const Header& h, std::size_t row, int x) {
  switch (h.bits) {
    case 32: {
      const std::size_t at = row + static_cast<std::size_t>(x) * 4;
      return (r.bytes[at + 3] << 24) | (r.bytes[at + 2] << 16) | (r.bytes[at + 1] << 8) | r.bytes[at];
    }
    case 24: {
      const std::size_t at = row + static_cast<std::size_t>(x) * 3;
      return opaque | (r.bytes[at + 2] << 16) | (r.bytes[at + 1] << 8) | r.bytes[at];
    }
    default: {
      // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 3 starts at bit
      // 12, which is byte 1 with a shift of 8 - 4 - 4 = 0, so the low half.
      const std::size_t bit = static_cast<std::size_t>(x) * h.bits;
      const BYTE byte = r.bytes[row + bit / 8];
      const unsigned index = (byte >> (8 - h.bits - bit % 8)) & ((1u << h.bits) - 1);
      // A short palette leaves some indexes without an entry; these show as opaque black instead
      // of taking row bytes for a colour.
      if (index >= h.colours) return opaque;
      const std::size_t at = h.palette + index * 4;
      return opaque | (r.bytes[at + 2] << 16) | (r.bytes[at + 1] << 8) | r.bytes[at];
    }
  }
}

// With keepAlpha, a single non-zero alpha anywhere keeps the alpha of every pixel as stored;
// without it, the result is opaque throughout.
std::optional<ImagePixels> readColours(const Reader& r, const Header& h, int lines, int storedRows, bool keepAlpha) {
  if (!rowsFit(r, h.rows, h.width, h.bits, storedRows)) return std::nullopt;
  ImagePixels out;
  out.width = h.width;
  out.height = lines;
  out.argb.resize(static_cast<std::size_t>(h.width) * lines);
  bool anyAlpha = false;
  for (int y = 0; y < lines; ++y) {
    const std::size_t row = rowAt(h, h.rows, storedRows, y, h.bits);
    for (int x = 0; x < h.width; ++x) {
      const std::uint32_t p = pixelAt(r, h, row, x);
      anyAlpha = anyAlpha || (p >> 24) != 0;
      out.argb[static_cast<std::size_t>(y) * h.width + x] = p;
    }
  }
  // 32-bit rows whose fourth byte is unused throughout are opaque.
  if (h.bits == 32 && (!keepAlpha || !anyAlpha)) {
    for (auto& p : out.argb) p |= opaque;
  }
  return out;
}

}  // namespace

std::optional<ImagePixels> decodeBitmap(std::span<const BYTE> bytes) {
  const Reader r{bytes};
  const auto h = readHeader(r);
  if (!h || h->height > largestSide) return std::nullopt;
  return readColours(r, *h, h->height, h->height, false);
}

std::optional<ImagePixels> decodeIconImage(std::span<const BYTE> bytes) {
  const Reader r{bytes};
  auto h = readHeader(r);
  // The stored height covers colours and mask, so it must be even: 64 means an icon of 32 lines.
  if (!h || h->height < 2 || h->height % 2 != 0 || !h->bottomUp) return std::nullopt;
  const int lines = h->height / 2;
  // The colour rows are those of an image of the icon's own height, the mask follows them.
  h->height = lines;
  auto out = readColours(r, *h, lines, lines, true);
  if (!out) return std::nullopt;
  // For 32 by 32 pixels at 4 bits a row takes 16 bytes, so the mask starts 512 bytes after the
  // first colour row.
  const std::size_t mask = h->rows + stride(h->width, h->bits) * lines;
  // Alpha that is 0xFF everywhere does not count as the image's own, since readColours also
  // produces that when the stored alpha was all zero. The mask then decides.
  const bool ownAlpha = h->bits == 32 && [&] {
    for (auto p : out->argb) {
      if ((p >> 24) != 0xFF) return true;
    }
    return false;
  }();
  // A mask that is cut short is tolerated only when the alpha already says what is transparent.
  if (!rowsFit(r, mask, h->width, 1, lines)) return ownAlpha ? out : std::nullopt;
  if (ownAlpha) return out;
  for (int y = 0; y < lines; ++y) {
    const std::size_t row = rowAt(*h, mask, lines, y, 1);
    for (int x = 0; x < h->width; ++x) {
      // Mask bits also run from the highest down: x = 10 is bit 5 of byte 1.
      const bool clear = (bytes[row + x / 8] >> (7 - x % 8)) & 1;
      auto& p = out->argb[static_cast<std::size_t>(y) * h->width + x];
      p = clear ? 0 : (p | opaque);
    }
  }
  return out;
}

std::optional<ImagePixels> decodeIconGroup(const ResourceTable& table, std::span<const BYTE> group, int size) {
  constexpr std::size_t dirSize = 6;
  constexpr std::size_t entrySize = 14;
  const Reader r{group};
  if (!r.has(0, dirSize) || r.u16(0) != 0 || r.u16(2) != 1) return std::nullopt;
  const std::size_t count = r.u16(4);
  int best = -1;
  int bestDistance = 0;
  int bestBits = 0;
  // When the count promises more entries than the bytes hold, reading stops at the last whole
  // entry.
  for (std::size_t i = 0; i < count && r.has(dirSize + i * entrySize, entrySize); ++i) {
    const std::size_t at = dirSize + i * entrySize;
    // The width is a single byte, in which 0 stands for 256.
    const int width = r.bytes[at] == 0 ? 256 : r.bytes[at];
    const int bits = static_cast<int>(r.u16(at + 6));
    const int distance = std::abs(width - size);
    // For size 20, widths 16 and 24 are both 4 away, so the greater depth wins; at equal depth the
    // earlier entry stays.
    if (best < 0 || distance < bestDistance || (distance == bestDistance && bits > bestBits)) {
      best = static_cast<int>(r.u16(at + 12));
      bestDistance = distance;
      bestBits = bits;
    }
  }
  if (best < 0) return std::nullopt;
  auto image = table.icons.find(static_cast<WORD>(best));
  if (image == table.icons.end()) return std::nullopt;
  return decodeIconImage(image->second);
}

}  // namespace platform::core

namespace platform::model {

std::optional<ImagePixels> imagePixels(std::uintptr_t image) {
  const auto source = core::imageSource(image);
  if (!source) return std::nullopt;
  const ResourceTable* table = moduleResources(source->module);
  if (!table) return std::nullopt;
  if (core::isIcon(image)) {
    auto group = table->iconGroups.find(source->resource);
    if (group == table->iconGroups.end()) return std::nullopt;
    // The width recorded with the icon only picks the nearest image; the pixels come back at that
    // image's stored size, unscaled.
    return core::decodeIconGroup(*table, group->second.bytes, source->width);
  }
  auto bitmap = table->bitmaps.find(source->resource);
  if (bitmap == table->bitmaps.end()) return std::nullopt;
  return core::decodeBitmap(bitmap->second.bytes);
}

}  // namespace platform::model
