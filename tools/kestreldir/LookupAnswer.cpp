#include "LookupAnswer.h"

#include <array>
#include <string_view>

#include "Output.h"
#include "directory/AreaCodeTable.h"
#include "messages/Messages.h"
#include "platform/Json.h"
#include "platform/Utf.h"

namespace {

using messages::fill;
using messages::tr;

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

void appendWhere(std::string& out, const LookupOutcome& o) {
  out += fill(tr("%1, area %2, local %3"),
              {provinces().utf8[static_cast<std::size_t>(o.row)], areaCodeText(o.areaCode), std::to_string(o.localNumber)});
}

}  // namespace

void appendLookupJson(std::string& out, const LookupOutcome& o) {
  out += "{\"number\": ";
  platform::appendJsonString(out, o.number);
  out += ", \"row\": ";
  out += std::to_string(o.row);
  if (o.row < 0) {
    out += ", \"found\": false, \"reason\": ";
    out += o.tooLarge ? "\"the local number does not fit in 32 bits\"" : "\"no known area code\"";
  } else {
    out += ", \"areaCode\": ";
    out += std::to_string(o.areaCode);
    out += ", \"code\": \"";
    out += areaCodeText(o.areaCode);
    out += "\", \"localNumber\": ";
    out += std::to_string(o.localNumber);
    out += ", \"province\": ";
    out += provinces().json[static_cast<std::size_t>(o.row)];
    out += o.found ? ", \"found\": true" : ", \"found\": false";
    out += o.isPrivate ? ", \"private\": true" : ", \"private\": false";
    if (!o.found) out += ", \"reason\": \"not in the directory\"";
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
    out += tr(": not found (the local number does not fit in 32 bits)");
    out += "\n";
    return;
  }
  if (o.row < 0) {
    out += tr(": not found (no known area code)");
    out += "\n";
    return;
  }
  if (!o.found) {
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
