#include "LookupAnswer.h"

#include <array>
#include <string_view>

#include "Output.h"
#include "directory/AreaCodeTable.h"
#include "directory/MobileNetwork.h"
#include "directory/NumberParser.h"
#include "platform/Json.h"
#include "platform/Utf.h"

namespace {

// The provinces' names as UTF-8 and as JSON strings, made once: a list of numbers shows them
// over and over.
struct ProvinceTexts {
  std::array<std::string, AreaCodeTable::rowCount> utf8;
  std::array<std::string, AreaCodeTable::rowCount> json;
  ProvinceTexts() {
    for (int row = 0; row < AreaCodeTable::rowCount; ++row) {
      utf8[static_cast<std::size_t>(row)] = platform::toUtf8(AreaCodeTable::name(row));
      json[static_cast<std::size_t>(row)] = platform::jsonString(utf8[static_cast<std::size_t>(row)]);
    }
  }
};

const ProvinceTexts& provinces() {
  static const ProvinceTexts texts;
  return texts;
}

bool isMobile(const LookupOutcome& o) { return o.todaysPlan && o.read.kind == NumberKind::mobile; }

void appendWhere(std::string& out, const LookupOutcome& o) {
  if (isMobile(o)) {
    out += "mobile ";
    out += platform::toUtf8(o.read.shown);
    if (o.read.network >= 0 && !o.found) {
      out += ", issued to ";
      out += platform::toUtf8(mobileNetworkName(o.read.network));
      out += "; it may have moved network since";
    }
    return;
  }
  out += provinces().utf8[static_cast<std::size_t>(o.row)];
  if (!o.read.shown.empty()) {
    out += ", ";
    out += platform::toUtf8(o.read.shown);
    out += " (area ";
  } else {
    out += ", area ";
  }
  out += areaCodeText(o.areaCode);
  out += ", local ";
  out += std::to_string(o.localNumber);
  if (!o.read.shown.empty()) out += " of the directory)";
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

void readLookupNumber(LookupOutcome& o, const std::u16string& text, NumberPlan plan) {
  o.todaysPlan = plan == NumberPlan::today;
  o.areaCode = 0;
  o.localNumber = 0;
  if (!o.todaysPlan) {
    o.row = parseNumber(text.c_str(), o.areaCode, o.localNumber);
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

void appendLookupJson(std::string& out, const LookupOutcome& o) {
  out += "{\"number\": ";
  platform::appendJsonString(out, o.number);
  out += ", \"row\": ";
  out += std::to_string(o.row);
  appendTodaysJson(out, o);
  if (o.row >= 0 || isMobile(o)) {
    if (o.row >= 0) {
      out += ", \"areaCode\": ";
      out += std::to_string(o.areaCode);
      out += ", \"localNumber\": ";
      out += std::to_string(o.localNumber);
      out += ", \"province\": ";
      out += provinces().json[static_cast<std::size_t>(o.row)];
    }
    out += o.found ? ", \"found\": true" : ", \"found\": false";
    out += o.isPrivate ? ", \"private\": true" : ", \"private\": false";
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
  out += o.number;
  if (o.tooLarge) {
    out += ": not found (the local number does not fit in 32 bits)\n";
    return;
  }
  if (o.row < 0 && !isMobile(o)) {
    out += o.todaysPlan ? ": not found (no number of Vietnam that today's plan knows)\n"
                        : ": not found (no known area code)\n";
    return;
  }
  if (!o.found) {
    out += ": not found (";
    appendWhere(out, o);
    out += ")\n";
    return;
  }
  out += ": ";
  out += plainText(nameOf(o.record));
  out += "\n  ";
  out += plainText(addressOf(o.record));
  out += "\n  ";
  appendWhere(out, o);
  if (o.isPrivate) out += " (private subscriber)";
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
