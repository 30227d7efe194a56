#include "Output.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "directory/ReportedNumber.h"
#include "directory/SubscriberRecord.h"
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

void appendRecordLine(std::string& out, const SubscriberRecord& record, bool todaysForm) {
  char number[32];
  char* p = number;
  if (record.areaCode > 0) *p++ = '0';
  p = std::to_chars(p, number + sizeof number, record.areaCode).ptr;
  *p++ = ' ';
  p = std::to_chars(p, number + sizeof number - 2, record.localNumber).ptr;
  *p++ = ' ';
  *p++ = ' ';
  out.append(number, static_cast<std::size_t>(p - number));
  appendPlainText(out, nameOf(record));
  out += "  |  ";
  appendPlainText(out, addressOf(record));
  if (!todaysForm) return;
  const std::u16string today = todaysFormOf(record.areaCode, record.localNumber);
  if (today.empty()) return;
  out += "  |  ";
  platform::appendUtf8(out, today);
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
