/*
 * Describes the About box in two layouts and draws its picture in code, with no image file.
 * addAboutResources puts both into the resource table; the picture control's row and the bitmap
 * entry carry the same id, aboutBitmap, and must go on doing so. The picture is built as header,
 * palette and pixel rows, and pixelAt's values are indexes into the bands that putPalette lays
 * down.
 */
#include "resources/AboutResources.h"

#include <cstdint>

#include "platform/Resources.h"
#include "resources/DialogTable.h"
#include "resources/ResourceIds.h"

namespace {

using platform::ControlClass;
using namespace AboutControl;

// SS_NOPREFIX shows an '&' in the text as it is, where a static control would otherwise underline
// the next letter.
constexpr DWORD line = SS_LEFT | SS_NOPREFIX;

// Each row has a rectangle for either layout, in the order of the dialog's own: webLine reaches 74
// + 124 = 198 in the second, which fits the width of 210 but not 153.
constexpr DialogControlRow aboutControls[] = {
    {productLine, ControlClass::staticText, line, 0, u"KestrelCallerBox Version 2.0", {27, 9, 99, 8}, {55, 9, 99, 8}},
    {makerLine, ControlClass::staticText, line, 0, u"Nhóm phát triển KestrelCallerBox", {3, 19, 149, 8}, {26, 19, 157, 8}},
    {telephoneLine, ControlClass::staticText, line, 0, u"Điện thoại: (04) 3825 0000", {45, 41, 85, 9}, {74, 34, 117, 9}},
    {postalLine, ControlClass::staticText, line, 0, u"Số 1 Tràng Tiền, Hà Nội", {45, 53, 98, 9}, {74, 46, 115, 9}},
    {webLine, ControlClass::staticText, line, 0, u"Web: www.kestrelcallerbox.example", {16, 75, 118, 9}, {74, 58, 124, 9}},
    {picture, ControlClass::staticText, SS_BITMAP, 0, nullptr, {7, 32, 33, 37}, {31, 31, 33, 37}, ResourceId::aboutBitmap},
};

// No row is a button; WS_EX_CAPTIONOKBTN puts an OK button in the caption to close the box with.
constexpr DialogTable aboutDialog{
    LayoutTemplate::about, LayoutTemplate::aboutLandscape, secondaryDialogStyle, u"About KestrelCallerBox 2.0",
    {0, 0, 153, 129}, {0, 0, 210, 129}, {8, u"MS Shell Dlg"}, {8, u"MS Shell Dlg"}, aboutControls,
    WS_EX_CAPTIONOKBTN,
};

// Lowest byte first, as the bitmap format wants: 2835 in four bytes is 13 0B 00 00 in hex.
void putWord(std::vector<BYTE>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

// Palette: 0 to 127 a sky from deep to pale blue, 128 to 191 greys for the handset, 192 to
// 255 greens for its screen.
void putPalette(std::vector<BYTE>& out) {
  for (int i = 0; i < 256; ++i) {
    int r, g, b;
    if (i < 128) {
      r = 40 + i;
      g = 80 + i;
      // Runs from 160 to exactly 255 at i = 127, so the byte doesn't wrap.
      b = 160 + i * 95 / 127;
    } else if (i < 192) {
      r = g = b = (i - 128) * 4;
    } else {
      r = (i - 192) * 2;
      g = 120 + (i - 192) * 2;
      b = 60 + (i - 192);
    }
    // A palette entry is stored blue, green, red and a zero byte.
    out.push_back(static_cast<BYTE>(b));
    out.push_back(static_cast<BYTE>(g));
    out.push_back(static_cast<BYTE>(r));
    out.push_back(0);
  }
}

// A handset on a sky: the body, its screen and a keypad of three by four keys. y counts
// from the top.
BYTE pixelAt(int x, int y) {
  const bool body = x >= 10 && x <= 38 && y >= 4 && y <= 55;
  // Scales the row to the sky band: y = 0 gives 0, and the last row, 59, gives 127.
  if (!body) return static_cast<BYTE>(y * 127 / (aboutPictureHeight - 1));
  const bool edge = x == 10 || x == 38 || y == 4 || y == 55;
  if (edge) return 128;
  const bool screen = x >= 14 && x <= 34 && y >= 9 && y <= 24;
  // Rows 9 to 24 give 192 to 252, within the green band.
  if (screen) return static_cast<BYTE>(192 + (y - 9) * 4);
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 3; ++col) {
      // Keys start at x = 14, 22 and 30 and y = 29, 35, 41 and 47; the last ends at 34, 50, inside
      // the body's edge.
      const int kx = 14 + col * 8, ky = 29 + row * 6;
      if (x >= kx && x <= kx + 4 && y >= ky && y <= ky + 3) return 150;
    }
  return 180;
}

}  // namespace

std::vector<BYTE> aboutPictureBytes() {
  // Rows are padded to a multiple of four bytes: a width of 49 gives (49 + 3) / 4 * 4 = 52, three
  // of them zeros.
  const int stride = (aboutPictureWidth + 3) / 4 * 4;
  std::vector<BYTE> out;
  putWord(out, 40, 4);  // BITMAPINFOHEADER
  putWord(out, aboutPictureWidth, 4);
  putWord(out, aboutPictureHeight, 4);  // positive: rows stored bottom up
  putWord(out, 1, 2);
  putWord(out, 8, 2);
  putWord(out, 0, 4);  // BI_RGB
  putWord(out, static_cast<std::uint32_t>(stride * aboutPictureHeight), 4);
  putWord(out, 2835, 4);
  putWord(out, 2835, 4);
  putWord(out, 256, 4);
  putWord(out, 0, 4);
  putPalette(out);
  // Goes from the last row to the first, to match the positive height in the header.
  for (int y = aboutPictureHeight - 1; y >= 0; --y) {
    for (int x = 0; x < stride; ++x) out.push_back(x < aboutPictureWidth ? pixelAt(x, y) : 0);
  }
  return out;
}

void addAboutResources(platform::ResourceTable& table) {
  addDialogTemplates(table, aboutDialog);
  platform::ImageResource picture;
  picture.width = aboutPictureWidth;
  picture.height = aboutPictureHeight;
  picture.bytes = aboutPictureBytes();
  table.bitmaps[ResourceId::aboutBitmap] = std::move(picture);
}
