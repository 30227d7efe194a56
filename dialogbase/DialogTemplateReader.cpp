/*
 * Turns the bytes of a dialog template into a list of items with a bounds-checked cursor. The
 * header is read first, for its item count and because its variable-length fields decide where the
 * first item starts; the items then follow one after another, each found only by reading the one
 * before it. A read past the end stops the walk and gives false, with the items completed so far
 * left in the output.
 */
#include "dialogbase/DialogTemplateReader.h"

#include <algorithm>
#include <cstring>

#include "device/winuser.h"

namespace {

constexpr WORD ordinalMarker = 0xFFFF;

// A read position over the template bytes; every read checks the end first.
class Cursor {
 public:
  Cursor(const BYTE* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

  bool readWord(WORD& value) { return readRaw(&value, sizeof value); }
  bool readDword(DWORD& value) { return readRaw(&value, sizeof value); }
  bool readShort(short& value) { return readRaw(&value, sizeof value); }
  bool skip(std::size_t count) {
    // offset_ never exceeds size_, so the subtraction cannot wrap; comparing offset_ + count with
    // size_ instead could overflow.
    if (count > size_ - offset_) return false;
    offset_ += count;
    return true;
  }
  // Offset 18 gives (4 - 2) % 4 = 2 bytes of padding; offset 20 gives 4 % 4 = 0, which is what the
  // outer remainder is for.
  bool alignToDword() { return skip((4 - offset_ % 4) % 4); }
  std::size_t offset() const { return offset_; }
  bool seek(std::size_t offset) {
    if (offset > size_) return false;
    offset_ = offset;
    return true;
  }

  bool readNameOrOrdinal(NameOrOrdinal& field) {
    // readHeader reuses one field for several reads, so the earlier content must go.
    field = NameOrOrdinal{};
    WORD first = 0;
    if (!readWord(first)) return false;
    if (first == 0) return true;
    if (first == ordinalMarker) {
      field.kind = NameOrOrdinal::Kind::Ordinal;
      return readWord(field.ordinal);
    }
    field.kind = NameOrOrdinal::Kind::Text;
    for (WORD unit = first; unit != 0;) {
      field.text.push_back(static_cast<char16_t>(unit));
      if (!readWord(unit)) return false;
    }
    return true;
  }

 private:
  bool readRaw(void* out, std::size_t count) {
    if (count > size_ - offset_) return false;
    std::memcpy(out, bytes_ + offset_, count);
    offset_ += count;
    return true;
  }

  const BYTE* bytes_;
  std::size_t size_;
  std::size_t offset_ = 0;
};

bool readHeader(Cursor& in, WORD& count) {
  DWORD style = 0;
  DWORD extendedStyle = 0;
  NameOrOrdinal skipped;
  if (!in.readDword(style) || !in.readDword(extendedStyle) || !in.readWord(count)) return false;
  if (!in.skip(4 * sizeof(short))) return false;
  if (!in.readNameOrOrdinal(skipped) || !in.readNameOrOrdinal(skipped) || !in.readNameOrOrdinal(skipped))
    return false;
  // The font fields are present only with this style; reading them without it would consume the
  // first item's bytes.
  if (style & DS_SETFONT) {
    WORD pointSize = 0;
    if (!in.readWord(pointSize) || !in.readNameOrOrdinal(skipped)) return false;
  }
  return true;
}

bool readItem(Cursor& in, DialogItem& item) {
  DWORD extendedStyle = 0;
  if (!in.alignToDword()) return false;
  if (!in.readDword(item.style) || !in.readDword(extendedStyle)) return false;
  if (!in.readShort(item.x) || !in.readShort(item.y) || !in.readShort(item.cx) || !in.readShort(item.cy))
    return false;
  if (!in.readWord(item.id)) return false;
  if (!in.readNameOrOrdinal(item.itemClass) || !in.readNameOrOrdinal(item.title)) return false;
  // A size of 6 ends the item at countAt + 6: the two-byte count word and four bytes of data.
  const std::size_t countAt = in.offset();
  WORD extra = 0;
  if (!in.readWord(extra)) return false;
  // The creation data's size includes its count word.
  return extra == 0 || (in.seek(countAt) && in.skip(extra));
}

}  // namespace

bool readDialogTemplate(const void* bytes, std::size_t size, DialogTemplateItems& out) {
  out = DialogTemplateItems{};
  if (!bytes) return false;
  Cursor in(static_cast<const BYTE*>(bytes), size);
  if (!readHeader(in, out.declaredCount)) return false;
  // No more items can follow than the bytes left could hold.
  out.items.reserve(std::min<std::size_t>(out.declaredCount, size / sizeof(DLGITEMTEMPLATE)));
  for (WORD i = 0; i < out.declaredCount; ++i) {
    DialogItem item;
    if (!readItem(in, item)) return false;
    out.items.push_back(std::move(item));
  }
  return true;
}
