#include "Output.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "directory/DirectoryRecord.h"
#include "directory/FieldSplitter.h"
#include "directory/ReportedNumber.h"
#include "directory/SubscriberRecord.h"
#include "directory/Tcvn3Decoder.h"
#include "messages/Messages.h"
#include "platform/Json.h"
#include "platform/Utf.h"

std::u16string_view fieldText(const WCHAR* field, int capacity) {
  int n = 0;
  while (n < capacity && field[n] != 0) ++n;
  return {field, static_cast<std::size_t>(n)};
}

std::u16string_view nameOf(const SubscriberRecord& record) {
  return fieldText(record.name, SubscriberRecord::textCapacity);
}

std::u16string_view addressOf(const SubscriberRecord& record) {
  return fieldText(record.address, SubscriberRecord::textCapacity);
}

namespace {

using messages::fill;
using messages::tr;

// C0 and C1 controls, and the characters that turn the direction of the text after them or
// break its line: either would let a file's text disguise what follows it.
inline bool unsafeOnTerminal(char16_t c) {
  if (c < 0x7F) return c < 0x20;  // most units of a record: one test each
  return c < 0xA0 || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029;
}

}  // namespace

void appendPlainText(std::string& out, std::u16string_view text, char16_t replacement) {
  // Safe stretches go out as they are; no unsafe unit is half of a pair.
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = i;
    while (j < text.size() && !unsafeOnTerminal(text[j])) ++j;
    platform::appendUtf8(out, text.substr(i, j - i));
    if (j < text.size()) {
      platform::appendUtf8(out, {&replacement, 1});
      ++j;
    }
    i = j;
  }
}

std::string plainText(std::u16string_view text, char16_t replacement) {
  std::string out;
  appendPlainText(out, text, replacement);
  return out;
}

std::string areaCodeText(INT areaCode) {
  return areaCode > 0 ? "0" + std::to_string(areaCode) : std::to_string(areaCode);
}

std::string recordJson(const SubscriberRecord& record, bool todaysForm) {
  std::string out = "{\"areaCode\": " + std::to_string(record.areaCode) + ", \"code\": \"" +
                    areaCodeText(record.areaCode) + "\", \"localNumber\": " + std::to_string(record.localNumber) + ", \"name\": ";
  platform::appendJsonString(out, nameOf(record));
  out += ", \"address\": ";
  platform::appendJsonString(out, addressOf(record));
  if (todaysForm) {
    const std::u16string e164 = todaysReadingOf(record.areaCode, record.localNumber).e164;
    if (!e164.empty()) {
      out += ", \"e164\": ";
      platform::appendJsonString(out, platform::toUtf8(e164));
    }
  }
  out += "}";
  return out;
}

namespace {

constexpr std::size_t numberTextSize = 32;

// "04 38251234  " into numberTextSize bytes at p; the end of what was written.
char* writeNumberText(char* p, INT areaCode, INT localNumber) {
  char* const start = p;
  if (areaCode > 0) *p++ = '0';
  p = std::to_chars(p, start + numberTextSize, areaCode).ptr;
  *p++ = ' ';
  p = std::to_chars(p, start + numberTextSize - 2, localNumber).ptr;
  *p++ = ' ';
  *p++ = ' ';
  return p;
}

void appendTodaysForm(std::string& out, INT areaCode, INT localNumber) {
  const std::u16string today = todaysFormOf(areaCode, localNumber);
  if (today.empty()) return;
  out += "  |  ";
  platform::appendUtf8(out, today);
}

// What appendPlainText writes for the unit of each TCVN3 byte: at most three bytes of UTF-8
// (every unit of the map lies below U+10000), their count in the fourth.
struct ByteTexts {
  std::array<std::array<char, 4>, 256> text{};
  int separator = -1;  // the byte of the name's end, -1 when no byte decodes to it
};

ByteTexts makeByteTexts() {
  ByteTexts t;
  for (int b = 0; b < 256; ++b) {
    const char16_t unit = Tcvn3Decoder::unitOf(static_cast<BYTE>(b));
    if (unit == directorySeparator && t.separator < 0) t.separator = b;
    const std::string utf8 = plainText({&unit, 1});
    std::copy(utf8.begin(), utf8.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(utf8.size(), 3)),
              t.text[static_cast<std::size_t>(b)].begin());
    t.text[static_cast<std::size_t>(b)][3] = static_cast<char>(std::min<std::size_t>(utf8.size(), 3));
  }
  return t;
}

const ByteTexts& byteTexts() {
  static const ByteTexts texts = makeByteTexts();
  return texts;
}

// The text of the bytes [from, to) up to the first zero byte, whose unit ends a record's field,
// at p (three bytes a byte and one more); the end of what was written.
char* writeFieldText(char* p, const BYTE* from, const BYTE* to, const ByteTexts& t) {
  for (; from < to && *from != 0; ++from) {
    const std::array<char, 4>& text = t.text[*from];
    std::memcpy(p, text.data(), 4);
    p += static_cast<unsigned char>(text[3]);
  }
  return p;
}

}  // namespace

void appendRecordLine(std::string& out, const SubscriberRecord& record, bool todaysForm) {
  char number[numberTextSize];
  out.append(number, static_cast<std::size_t>(writeNumberText(number, record.areaCode, record.localNumber) - number));
  appendPlainText(out, nameOf(record));
  out += "  |  ";
  appendPlainText(out, addressOf(record));
  if (todaysForm) appendTodaysForm(out, record.areaCode, record.localNumber);
}

void appendRecordLine(std::string& out, const BYTE* plain, int length, INT areaCode, INT localNumber,
                      bool todaysForm) {
  const ByteTexts& t = byteTexts();
  length = std::clamp(length, 0, maxRecordLength);
  const BYTE* end = plain + length;
  const BYTE* separator =
      t.separator < 0 ? nullptr
                      : static_cast<const BYTE*>(std::memchr(plain, t.separator, static_cast<std::size_t>(length)));
  char line[numberTextSize + 5 + 3 * maxRecordLength + 4];
  char* p = writeNumberText(line, areaCode, localNumber);
  p = writeFieldText(p, plain, separator ? separator : end, t);
  std::memcpy(p, "  |  ", 5);
  p += 5;
  if (separator) p = writeFieldText(p, separator + 1, end, t);
  out.append(line, static_cast<std::size_t>(p - line));
  if (todaysForm) appendTodaysForm(out, areaCode, localNumber);
}

std::string recordLine(const SubscriberRecord& record, bool todaysForm) {
  std::string out;
  appendRecordLine(out, record, todaysForm);
  return out;
}

int reportError(std::string_view text, int status) {
  std::fprintf(stderr, "kestreldir: %.*s\n", static_cast<int>(text.size()), text.data());
  return status;
}

int reportMissingDirectory(INT areaCode, const std::string& file) {
  return reportError(fill(tr("no directory for area %1: %2 (kestreldir build --area %3 FILE writes one)"),
                          {areaCodeText(areaCode), file, std::to_string(areaCode)}));
}

void writeOut(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void writeOutWhenLarge(std::string& out) {
  if (out.size() < kOutputChunk) return;
  writeOut(out);
  out.clear();
}
