/*
 * Reads a number into the fields of a LookupOutcome and turns a finished outcome into one JSON
 * line or a few lines of text. readLookupNumber goes first; the caller then searches the stores
 * and sets found, isPrivate and record, which the append functions only read. Both forms sort
 * outcomes alike: a number that was not read (negative row, no mobile), one read but not found,
 * and one found.
 */
#include "LookupAnswer.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "Output.h"
#include "directory/AreaCodeTable.h"
#include "directory/MobileNetwork.h"
#include "directory/NumberParser.h"
#include "messages/Messages.h"
#include "platform/Json.h"
#include "platform/Utf.h"

namespace {

using messages::fill;
using messages::tr;

// The provinces' names as UTF-8 and as JSON strings, each made once, when first asked for: a
// list of numbers shows them over and over, a single number needs one of them.
using ProvinceTexts = std::array<std::string, AreaCodeTable::rowCount>;

const ProvinceTexts& provinceNames() {
  static const ProvinceTexts texts = [] {
    ProvinceTexts t;
    for (int row = 0; row < AreaCodeTable::rowCount; ++row)
      t[static_cast<std::size_t>(row)] = platform::toUtf8(AreaCodeTable::name(row));
    return t;
  }();
  return texts;
}

// Rows stand in the order of provinceNames, so one o.row indexes both tables.
const ProvinceTexts& provinceJson() {
  static const ProvinceTexts texts = [] {
    ProvinceTexts t;
    for (std::size_t row = 0; row < t.size(); ++row) t[row] = platform::jsonString(provinceNames()[row]);
    return t;
  }();
  return texts;
}

// A mobile counts as read even when its row is negative, so this is asked before the row serves as
// an index or as a sign of failure.
bool isMobile(const LookupOutcome& o) { return o.todaysPlan && o.read.kind == NumberKind::mobile; }

// Unless o is a mobile, o.row must be 0 or more, since it indexes the names unchecked;
// appendLookupText returns before this for other outcomes.
void appendWhere(std::string& out, const LookupOutcome& o) {
  if (isMobile(o)) {
    out += fill(tr("mobile %1"), {platform::toUtf8(o.read.shown)});
    if (o.read.network >= 0 && !o.found)
      out += fill(tr(", issued to %1; it may have moved network since"), {platform::toUtf8(mobileNetworkName(o.read.network))});
    return;
  }
  const std::string& province = provinceNames()[static_cast<std::size_t>(o.row)];
  // readLookupNumber fills o.read under today's plan alone, so otherwise the place is told by area
  // and local number: area code 4 shows as "04".
  if (o.read.shown.empty()) {
    out += fill(tr("%1, area %2, local %3"), {province, areaCodeText(o.areaCode), std::to_string(o.localNumber)});
  } else {
    out += fill(tr("%1, %2 (area %3, local %4 of the directory)"),
                {province, platform::toUtf8(o.read.shown), areaCodeText(o.areaCode), std::to_string(o.localNumber)});
  }
}

// Why a number has no entry, for JSON: in English whatever the locale, for the programs that
// read it.
const char* notFoundReason(const LookupOutcome& o) {
  // Asked first because a number too large also has a negative row and would pass for an unknown
  // area code.
  if (o.tooLarge) return "the local number does not fit in 32 bits";
  if (o.row < 0 && !isMobile(o)) return o.todaysPlan ? "no number of Vietnam that today's plan knows" : "no known area code";
  return "not in the directory";
}

void appendTodaysJson(std::string& out, const LookupOutcome& o) {
  if (o.read.e164.empty()) return;
  out += ", \"e164\": ";
  platform::appendJsonString(out, platform::toUtf8(o.read.e164));
  if (o.read.kind != NumberKind::mobile) return;
  out += ", \"mobile\": true, \"network\": ";
  if (o.read.network < 0) {
    out += "null";
  } else {
    platform::appendJsonString(out, platform::toUtf8(mobileNetworkName(o.read.network)));
  }
}

}  // namespace

// Both codes are reset first, so a number that cannot be read leaves them at 0. found, isPrivate
// and record are not touched here.
void readLookupNumber(LookupOutcome& o, const std::u16string& text, NumberPlan plan) {
  o.todaysPlan = plan == NumberPlan::today;
  o.areaCode = 0;
  o.localNumber = 0;
  if (!o.todaysPlan) {
    o.row = parseNumber(text.c_str(), o.areaCode, o.localNumber);
    // parseNumber gives a negative row for an oversized local number too; the second call tells
    // that case from an unknown area code, and runs only after a failure.
    o.tooLarge = o.row < 0 && localNumberTooLarge(text.c_str());
    return;
  }
  o.read = readReportedNumber(text.c_str(), plan);
  o.row = o.read.row;
  o.tooLarge = false;
  if (o.read.identifiable()) {
    o.areaCode = o.read.areaCode;
    o.localNumber = o.read.localNumber;
  }
}

// Keys depend on the outcome: a number not read has neither area keys nor "private", and a mobile
// without a row has "private" but no area keys. "row" is written even when negative.
void appendLookupJson(std::string& out, const LookupOutcome& o) {
  out += "{\"number\": ";
  platform::appendJsonString(out, o.number);
  out += ", \"row\": ";
  out += std::to_string(o.row);
  appendTodaysJson(out, o);
  if (o.row < 0 && !isMobile(o)) {
    out += ", \"found\": false, \"reason\": ";
    platform::appendJsonString(out, notFoundReason(o));
  } else {
    if (o.row >= 0) {
      out += ", \"areaCode\": ";
      out += std::to_string(o.areaCode);
      // Written between quotes without escaping, as areaCodeText yields only digits and perhaps a
      // minus sign. Code 4 gives "areaCode": 4 and "code": "04".
      out += ", \"code\": \"";
      out += areaCodeText(o.areaCode);
      out += "\", \"localNumber\": ";
      out += std::to_string(o.localNumber);
      out += ", \"province\": ";
      // The text carries its own quotes already.
      out += provinceJson()[static_cast<std::size_t>(o.row)];
    }
    out += o.found ? ", \"found\": true" : ", \"found\": false";
    out += o.isPrivate ? ", \"private\": true" : ", \"private\": false";
    if (!o.found) {
      out += ", \"reason\": ";
      platform::appendJsonString(out, notFoundReason(o));
    }
    if (o.found) {
      out += ", \"name\": ";
      platform::appendJsonString(out, nameOf(o.record));
      out += ", \"address\": ";
      platform::appendJsonString(out, addressOf(o.record));
    }
  }
  out += "}\n";
}

void appendLookupText(std::string& out, const LookupOutcome& o) {
  // The number as given, which a file of numbers may fill with controls as it may a name.
  const bool plain = std::all_of(o.number.begin(), o.number.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x20 && b < 0x7F;
  });
  // Printable ASCII goes out unchanged; only other input takes the way through UTF-16, where
  // plainText replaces the controls.
  out += plain ? o.number : plainText(platform::toUtf16(o.number));
  if (o.tooLarge) {
    out += tr(": not found (the local number does not fit in 32 bits)");
    out += "\n";
    return;
  }
  if (o.row < 0 && !isMobile(o)) {
    out += o.todaysPlan ? tr(": not found (no number of Vietnam that today's plan knows)") : tr(": not found (no known area code)");
    out += "\n";
    return;
  }
  if (!o.found) {
    // Made apart from out because the translated sentence takes it as an argument and may place it
    // anywhere.
    std::string where;
    appendWhere(where, o);
    out += fill(tr(": not found (%1)"), {where});
    out += "\n";
    return;
  }
  out += ": ";
  out += plainText(nameOf(o.record));
  out += "\n  ";
  out += plainText(addressOf(o.record));
  out += "\n  ";
  appendWhere(out, o);
  if (o.isPrivate) out += tr(" (private subscriber)");
  out += "\n";
}

std::string lookupJson(const LookupOutcome& o) {
  std::string out;
  appendLookupJson(out, o);
  return out;
}

std::string lookupText(const LookupOutcome& o) {
  std::string out;
  appendLookupText(out, o);
  return out;
}
