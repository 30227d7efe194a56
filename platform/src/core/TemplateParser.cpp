#include "platform/DialogTemplate.h"

namespace platform {
namespace {

// Reads little-endian fields and never past the end; any short read leaves it failed.
class TemplateReader {
 public:
  explicit TemplateReader(std::span<const BYTE> bytes) : bytes_(bytes) {}

  bool failed() const { return failed_; }

  WORD word() {
    if (!need(2)) return 0;
    const WORD w = static_cast<WORD>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return w;
  }
  DWORD dword() {
    const DWORD lo = word();
    const DWORD hi = word();
    return lo | (hi << 16);
  }
  short signedWord() { return static_cast<short>(word()); }

  std::u16string text() {
    std::u16string out;
    for (;;) {
      const WORD c = word();
      if (failed_ || c == 0) return out;
      out.push_back(static_cast<char16_t>(c));
    }
  }

  TemplateName name() {
    const WORD first = word();
    if (failed_ || first == 0x0000) return {};
    if (first == 0xFFFF) return TemplateName::number(word());
    std::u16string rest = text();
    return TemplateName::named(static_cast<char16_t>(first) + rest);
  }

  void alignTo4() {
    const std::size_t aligned = (pos_ + 3) & ~std::size_t{3};
    if (aligned > bytes_.size()) {
      failed_ = true;
      return;
    }
    pos_ = aligned;
  }

  std::vector<BYTE> take(std::size_t n) {
    if (!need(n)) return {};
    std::vector<BYTE> out(bytes_.begin() + pos_, bytes_.begin() + pos_ + n);
    pos_ += n;
    return out;
  }

 private:
  bool need(std::size_t n) {
    if (failed_ || bytes_.size() - pos_ < n) {
      failed_ = true;
      return false;
    }
    return true;
  }

  std::span<const BYTE> bytes_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

inline constexpr DWORD setFontStyle = 0x40;
// The extended form opens with version 1 and the signature 0xFFFF; the device reads only the
// standard form, whose fields would be misread from those bytes.
inline constexpr DWORD extendedFormMark = 0xFFFF0001;

}  // namespace

std::optional<DialogTemplate> parseDialogTemplate(std::span<const BYTE> bytes) {
  TemplateReader r(bytes);
  DialogTemplate t;
  t.style = r.dword();
  if (t.style == extendedFormMark) return std::nullopt;
  t.exStyle = r.dword();
  const WORD count = r.word();
  t.x = r.signedWord();
  t.y = r.signedWord();
  t.cx = r.signedWord();
  t.cy = r.signedWord();
  t.menu = r.name();
  t.windowClass = r.name();
  t.title = r.name();
  if (t.style & setFontStyle) {
    t.pointSize = r.word();
    t.typeface = r.text();
  }
  if (r.failed()) return std::nullopt;
  for (WORD i = 0; i < count; ++i) {
    r.alignTo4();
    DialogTemplateItem item;
    item.style = r.dword();
    item.exStyle = r.dword();
    item.x = r.signedWord();
    item.y = r.signedWord();
    item.cx = r.signedWord();
    item.cy = r.signedWord();
    item.id = r.word();
    item.itemClass = r.name();
    item.title = r.name();
    const WORD extra = r.word();
    // The count includes its own word; a count of 1 cannot hold itself and is read as none.
    if (extra > 2) item.creationData = r.take(extra - 2u);
    if (r.failed()) return std::nullopt;
    t.items.push_back(std::move(item));
  }
  return t;
}

}  // namespace platform
