/*
 * Encodes square palette images as 4-bit icon bitmaps and builds the directory that lists them.
 * Both writers append little-endian fields to a byte vector through put16 and put32, so the order
 * of the calls is the file layout and must not change.
 */
#include "resources/IconImage.h"

namespace {

constexpr DWORD headerSize = 40;
constexpr WORD bitsPerPixel = 4;

void put16(std::vector<BYTE>& out, unsigned value) {
  out.push_back(static_cast<BYTE>(value & 0xFF));
  out.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
}

void put32(std::vector<BYTE>& out, unsigned value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// Rows are padded to whole 32-bit words.
std::size_t rowBytes(int width, int bits) { return static_cast<std::size_t>((width * bits + 31) / 32) * 4; }

// A pixel vector that is too short reads as transparent at its missing end; negative coordinates
// are not handled.
int pixelAt(const IconPixels& image, int x, int y) {
  const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.size) + static_cast<std::size_t>(x);
  return at < image.pixels.size() ? image.pixels[at] : transparentPixel;
}

}  // namespace

std::vector<BYTE> writeIconImage(const IconPixels& image, std::span<const COLORREF, iconPaletteSize> palette) {
  const int n = image.size;
  // At size 16 a colour row takes 8 bytes and a mask row 2, padded to 4; at size 32 they take 16
  // and 4.
  const std::size_t colourRow = rowBytes(n, bitsPerPixel);
  const std::size_t maskRow = rowBytes(n, 1);
  std::vector<BYTE> out;
  put32(out, headerSize);
  put32(out, static_cast<unsigned>(n));
  put32(out, static_cast<unsigned>(2 * n));  // colours and mask together
  put16(out, 1);
  put16(out, bitsPerPixel);
  put32(out, 0);  // uncompressed
  // For size 16 this is (8 + 4) * 16 = 192 bytes, and the whole image is 40 + 64 + 192 = 296.
  put32(out, static_cast<unsigned>((colourRow + maskRow) * static_cast<std::size_t>(n)));
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  for (COLORREF c : palette) {
    // Palette entries are stored blue first, then green, red and a zero byte.
    out.push_back(GetBValue(c));
    out.push_back(GetGValue(c));
    out.push_back(GetRValue(c));
    out.push_back(0);
  }
  for (int y = n - 1; y >= 0; --y) {
    std::vector<BYTE> row(colourRow, 0);
    for (int x = 0; x < n; ++x) {
      const int p = pixelAt(image, x, y);
      // Transparent pixels take index 0, as does any index out of range. Entry 0 should be black,
      // because icon drawing combines the colours with the masked background by XOR.
      const BYTE index = p < 0 || p >= iconPaletteSize ? 0 : static_cast<BYTE>(p);
      // The left pixel of a pair fills the high half: indexes 1 and 2 give 0x12.
      row[static_cast<std::size_t>(x / 2)] |= x % 2 == 0 ? static_cast<BYTE>(index << 4) : index;
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  // A set mask bit lets the background through, leftmost pixel in the highest bit: x = 9 sets 0x40
  // in byte 1.
  for (int y = n - 1; y >= 0; --y) {
    std::vector<BYTE> row(maskRow, 0);
    for (int x = 0; x < n; ++x)
      if (pixelAt(image, x, y) == transparentPixel) row[static_cast<std::size_t>(x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

std::vector<BYTE> writeIconGroup(std::span<const IconGroupImage> images) {
  std::vector<BYTE> out;
  put16(out, 0);
  put16(out, 1);
  put16(out, static_cast<unsigned>(images.size()));
  for (const IconGroupImage& image : images) {
    // The size field is a single byte, in which 0 stands for 256.
    out.push_back(static_cast<BYTE>(image.size >= 256 ? 0 : image.size));
    out.push_back(static_cast<BYTE>(image.size >= 256 ? 0 : image.size));
    out.push_back(iconPaletteSize);
    out.push_back(0);
    put16(out, 1);
    put16(out, bitsPerPixel);
    put32(out, static_cast<unsigned>(image.byteCount));
    put16(out, image.imageId);
  }
  return out;
}
