/*
 * Writes a dialog template in the packed little-endian form that parseDialogTemplate reads.
 * TemplateWriter appends single fields to a byte vector, and writeDialogTemplate sets their order:
 * the header first, then each item on a 4-byte boundary. The builder collects values in template_
 * through chained calls, and build leaves that template unchanged, so it can be called again.
 */
#include "platform/DialogTemplate.h"

namespace platform {
namespace {

inline constexpr DWORD setFontStyle = 0x40;

class TemplateWriter {
 public:
  // Low byte first: 0x1234 is written as 34 12.
  void word(WORD w) {
    out_.push_back(static_cast<BYTE>(w & 0xFF));
    out_.push_back(static_cast<BYTE>(w >> 8));
  }
  void dword(DWORD d) {
    word(static_cast<WORD>(d & 0xFFFF));
    word(static_cast<WORD>(d >> 16));
  }
  void text(const std::u16string& s) {
    for (char16_t c : s) {
      // An embedded zero would be read as the terminator and the rest of the text as the next
      // fields, so the text ends here.
      if (c == 0) break;
      word(c);
    }
    word(0);
  }
  void name(const TemplateName& n) {
    switch (n.kind) {
      case TemplateName::Kind::empty:
        word(0);
        return;
      case TemplateName::Kind::ordinal:
        // 0xFFFF tells the reader that a number follows instead of text: ordinal 0x0080 becomes FF
        // FF 80 00.
        word(0xFFFF);
        word(n.ordinal);
        return;
      case TemplateName::Kind::text:
        // An empty text is the empty field; a text cannot start with 0xFFFF.
        if (n.text.empty() || n.text[0] == 0xFFFF) {
          word(0);
        } else {
          text(n.text);
        }
        return;
    }
  }
  // Pads by the offset from the start of the template: 30 bytes get two zeros, 32 get none.
  void alignTo4() {
    while (out_.size() % 4 != 0) out_.push_back(0);
  }
  void bytes(const std::vector<BYTE>& b) { out_.insert(out_.end(), b.begin(), b.end()); }
  std::vector<BYTE> take() { return std::move(out_); }

 private:
  std::vector<BYTE> out_;
};

}  // namespace

std::vector<BYTE> writeDialogTemplate(const DialogTemplate& t) {
  TemplateWriter w;
  w.dword(t.style);
  w.dword(t.exStyle);
  // The count field is one word, so it is capped at 65535; the loop below stops after the same
  // number of items to agree with it.
  w.word(static_cast<WORD>(std::min<std::size_t>(t.items.size(), 0xFFFF)));
  w.word(static_cast<WORD>(t.x));
  w.word(static_cast<WORD>(t.y));
  w.word(static_cast<WORD>(t.cx));
  w.word(static_cast<WORD>(t.cy));
  w.name(t.menu);
  w.name(t.windowClass);
  w.name(t.title);
  // The parser decides by this same bit whether these two fields are there, so they must be
  // written exactly when it is set.
  if (t.style & setFontStyle) {
    w.word(t.pointSize);
    w.text(t.typeface);
  }
  std::size_t written = 0;
  for (const DialogTemplateItem& item : t.items) {
    if (written++ == 0xFFFF) break;
    w.alignTo4();
    w.dword(item.style);
    w.dword(item.exStyle);
    w.word(static_cast<WORD>(item.x));
    w.word(static_cast<WORD>(item.y));
    w.word(static_cast<WORD>(item.cx));
    w.word(static_cast<WORD>(item.cy));
    w.word(item.id);
    w.name(item.itemClass);
    w.name(item.title);
    // The stored length includes its own 2 bytes, so 5 bytes of data are stored as 7. The cap
    // keeps that sum within a word, and no data is written as 0.
    const std::size_t data = std::min<std::size_t>(item.creationData.size(), 0xFFFF - 2);
    w.word(data == 0 ? 0 : static_cast<WORD>(data + 2));
    if (data > 0) w.bytes(std::vector<BYTE>(item.creationData.begin(), item.creationData.begin() + data));
  }
  return w.take();
}

DialogTemplateBuilder& DialogTemplateBuilder::style(DWORD value) {
  // Assigning the style would lose the bit set by an earlier font call, so it is added again and
  // the two calls can come in either order.
  template_.style = value | (hasFont_ ? setFontStyle : 0);
  return *this;
}

DialogTemplateBuilder& DialogTemplateBuilder::exStyle(DWORD value) {
  template_.exStyle = value;
  return *this;
}

DialogTemplateBuilder& DialogTemplateBuilder::rect(short x, short y, short cx, short cy) {
  template_.x = x;
  template_.y = y;
  template_.cx = cx;
  template_.cy = cy;
  return *this;
}

DialogTemplateBuilder& DialogTemplateBuilder::menu(TemplateName value) {
  template_.menu = std::move(value);
  return *this;
}

DialogTemplateBuilder& DialogTemplateBuilder::windowClass(TemplateName value) {
  template_.windowClass = std::move(value);
  return *this;
}

DialogTemplateBuilder& DialogTemplateBuilder::title(TemplateName value) {
  template_.title = std::move(value);
  return *this;
}

DialogTemplateBuilder& DialogTemplateBuilder::title(std::u16string value) {
  return title(TemplateName::named(std::move(value)));
}

DialogTemplateBuilder& DialogTemplateBuilder::font(WORD pointSize, std::u16string typeface) {
  hasFont_ = true;
  template_.style |= setFontStyle;
  template_.pointSize = pointSize;
  template_.typeface = std::move(typeface);
  return *this;
}

DialogTemplateBuilder& DialogTemplateBuilder::item(DialogTemplateItem value) {
  template_.items.push_back(std::move(value));
  return *this;
}

DialogTemplateBuilder& DialogTemplateBuilder::control(ControlClass cls, WORD id, DWORD style, short x, short y,
                                                      short cx, short cy, TemplateName title, DWORD exStyle) {
  DialogTemplateItem i;
  i.style = style;
  i.exStyle = exStyle;
  i.x = x;
  i.y = y;
  i.cx = cx;
  i.cy = cy;
  i.id = id;
  i.itemClass = TemplateName::number(static_cast<WORD>(cls));
  i.title = std::move(title);
  return item(std::move(i));
}

std::vector<BYTE> DialogTemplateBuilder::build() const { return writeDialogTemplate(template_); }

}  // namespace platform
