/*
 * Lists or clears a device's call log. runCalls settles the device root and checks that it exists,
 * then either clears the log and returns, or reads the records, drops those before --since, and
 * prints the rest as JSON, CSV or text. The three formats share view, which works out the times,
 * the history line and the subscriber once per call. An empty historyLine marks a call that the
 * history does not list, and the JSON and text printers branch on it.
 */
#include "CallsCommand.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "CommandLine.h"
#include "CsvReader.h"
#include "DataFolder.h"
#include "Output.h"
#include "directory/AreaCodeTable.h"
#include "directory/DirectoryStore.h"
#include "directory/NumberParser.h"
#include "directory/SubscriberRecord.h"
#include "messages/Messages.h"
#include "platform/CallLogStore.h"
#include "platform/Json.h"
#include "platform/Utf.h"
#include "resources/ProgramTexts.h"
#include "resources/TextFormat.h"

namespace {

using messages::fill;
using messages::tr;

using platform::phone::CallRecord;

// The call history lists a call whose number has this many characters or more.
constexpr std::size_t kListedNumber = 6;

// Without --device the root is derived from the default data folder by going up three levels, so
// that default has to keep its depth. A relative --device is resolved against the current
// directory. The result is empty when there is no default folder, and runCalls reports that.
std::optional<std::filesystem::path> deviceRoot(const CommandLine& line) {
  if (line.device) return std::filesystem::absolute(std::filesystem::path(*line.device));
  std::optional<std::filesystem::path> data = DataFolder::defaultPath();
  if (!data) return std::nullopt;
  // <root>/Storage Card/KestrelCallerBox/DB
  return data->parent_path().parent_path().parent_path();
}

std::string isoUtc(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  // gmtime_r gives null when the year does not fit into a tm; the plain count of seconds is
  // printed then.
  if (!::gmtime_r(&t, &tm)) return std::to_string(seconds);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

// Also hands the broken-down local time back through tm, from which view builds the time in the
// history line.
std::string isoLocal(std::int64_t seconds, std::tm& tm) {
  std::time_t t = static_cast<std::time_t>(seconds);
  if (!::localtime_r(&t, &tm)) return std::to_string(seconds);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &tm);
  // The colon goes in before the last two characters: 2026-12-24T18:30:00+0700 has 24 characters,
  // so it is inserted at 22.
  std::string out = text;
  // +0700 as +07:00
  if (out.size() >= 5) out.insert(out.size() - 2, ":");
  return out;
}

struct CallView {
  std::string startLocal, startUtc;
  std::u16string historyLine;  // empty for a call that the history does not list
  std::u16string subscriber;
};

// What the call history shows of a call: its line, and for the digits before the line's
// first '.' the subscriber's name, address and province, or that nothing is known.
CallView view(const CallRecord& call, const DataFolder* folder) {
  CallView v;
  std::tm tm{};
  v.startLocal = isoLocal(call.startUtc, tm);
  v.startUtc = isoUtc(call.startUtc);
  // Both texts stay empty on this return. The times are already set, so the call still appears in
  // the listing.
  if (!call.number || call.number->size() < kListedNumber) return v;
  const std::u16string time =
      formatText(ProgramText::callTimeFormat, {tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_mday, tm.tm_mon + 1});
  const WCHAR* kind = ProgramText::callKindWord(call.kind);
  v.historyLine = call.name ? formatText(ProgramText::callLineWithName,
                                         {call.number->c_str(), call.name->c_str(), kind, time.c_str()})
                            : formatText(ProgramText::callLineWithoutName, {call.number->c_str(), kind, time.c_str()});
  std::u16string digits;
  // The digits come from the finished line, not from call.number, so the line's format text
  // decides what is looked up. Without a '.', find gives npos and the whole line is used. Signs
  // and spaces drop out: "+84 4" gives "844".
  for (char16_t c : v.historyLine.substr(0, v.historyLine.find(u'.'))) {
    if (c >= u'0' && c <= u'9') digits.push_back(c);
  }
  INT areaCode = 0, localNumber = 0;
  int row = parseNumber(digits.c_str(), areaCode, localNumber);
  // row also indexes AreaCodeTable below, so a negative one has to leave here.
  if (row < 0) {
    v.subscriber = ProgramText::subscriberUnknown;
    return v;
  }
  SubscriberRecord record;
  record.clearTexts();
  bool found = false;
  if (folder) {
    DirectoryStore store(folder->engineFolder(), 0);
    // Only a result of 1 counts as found. Any other result, like a missing folder, ends in the
    // not-found text, which still names the area.
    found = store.lookup(areaCode, localNumber, record) == 1;
  }
  v.subscriber = found
                     ? formatText(ProgramText::subscriberFound, {record.name, record.address, AreaCodeTable::name(row)})
                     : formatText(ProgramText::subscriberNotFound, {localNumber, AreaCodeTable::name(row)});
  return v;
}

// A missing text becomes null and an empty one "", so JSON readers can tell them apart; callCsv
// writes an empty field for both.
std::string optionalJson(const std::optional<std::u16string>& text) {
  return text ? platform::jsonString(*text) : std::string("null");
}

// The times go in without escaping because they hold only digits, letters and punctuation from the
// formats above.
std::string callJson(const CallRecord& call, const CallView& v) {
  return "{\"startLocal\": \"" + v.startLocal + "\", \"startUtc\": \"" + v.startUtc +
         "\", \"kind\": " + std::to_string(call.kind) + ", \"number\": " + optionalJson(call.number) +
         ", \"name\": " + optionalJson(call.name) +
         ", \"historyLine\": " + (v.historyLine.empty() ? std::string("null") : platform::jsonString(v.historyLine)) +
         ", \"subscriber\": " + (v.historyLine.empty() ? std::string("null") : platform::jsonString(v.subscriber)) +
         "}";
}

// The order of the fields has to match the header line in runCalls.
std::string callCsv(const CallRecord& call, const CallView& v) {
  return v.startLocal + "," + v.startUtc + "," + std::to_string(call.kind) + "," +
         csvField(plainText(call.number.value_or(u""), u' ')) + "," +
         csvField(plainText(call.name.value_or(u""), u' ')) + "," + csvField(plainText(v.historyLine, u' ')) + "," +
         csvField(platform::toUtf8(v.subscriber)) + "\r\n";
}

std::string callText(const CallRecord& call, const CallView& v) {
  std::string out = v.startLocal + "  " + v.startUtc + "  " + plainText(ProgramText::callKindWord(call.kind)) + "  " +
                    (call.number ? plainText(*call.number) : std::string(tr("(no number)")));
  if (call.name) out += "  (" + plainText(*call.name) + ")";
  out += "\n";
  if (!v.historyLine.empty()) {
    std::u16string shown = v.subscriber;
    // The replacement holds no line break, so the loop ends. It runs before plainText so that a
    // subscriber of several lines reads as one line with slashes.
    for (std::size_t at; (at = shown.find(u"\r\n")) != std::u16string::npos;) shown.replace(at, 2, u" / ");
    out += "    " + plainText(shown) + "\n";
  }
  return out;
}

}  // namespace

int runCalls(const CommandLine& line) {
  std::optional<std::filesystem::path> root = deviceRoot(line);
  if (!root) return reportError(tr("no device: give --device DIR (neither XDG_DATA_HOME nor HOME is set)"));
  std::error_code ec;
  // The overload with an error code keeps an unreadable path from throwing; it counts as no
  // folder.
  if (!std::filesystem::is_directory(*root, ec))
    return reportError(fill(tr("device %1: no such folder (kestrelcallerbox makes it on its first start)"), {root->string()}));
  const std::filesystem::path file = platform::phone::callLogFile(*root);

  // Clearing returns before the data folder is opened, as it needs no subscribers.
  if (line.command == Command::callsClear) {
    std::optional<std::int64_t> removed = platform::phone::clearCallLogFile(file, line.beforeUtc);
    if (!removed) return reportError(fill(tr("%1: the call log cannot be written"), {file.string()}));
    writeOut(fill(*removed == 1 ? tr("removed %1 call from %2") : tr("removed %1 calls from %2"),
                  {std::to_string(*removed), file.string()}) +
             "\n");
    return exitSuccess;
  }

  std::optional<std::vector<CallRecord>> calls = platform::phone::readCallLogFile(file);
  if (!calls) return reportError(fill(tr("%1: the call log cannot be read"), {file.string()}));
  // The subscribers are looked up where the program finds them by default, unless --data.
  std::optional<std::string> dataPath = line.dataFolder;
  if (!dataPath) dataPath = (*root / "Storage Card" / "KestrelCallerBox" / "DB").string();
  DataFolder folder;
  std::string error;
  const bool withData = folder.open(dataPath, false, error) == 1;
  // Only a folder named with --data has to open. If the default one does not, the calls are still
  // listed and view gets a null folder.
  if (!withData && line.dataFolder) return reportError(error);

  std::string out = line.json  ? "["
                    : line.csv ? "start_local,start_utc,kind,number,name,history_line,subscriber\r\n"
                               : "";
  // Tells whether a call has been written yet, which places the commas and picks the ending: no
  // calls give "[]", one or more put the closing bracket on its own line.
  bool first = true;
  for (const CallRecord& call : *calls) {
    // A call that began exactly at the --since time is kept.
    if (line.sinceUtc && call.startUtc < *line.sinceUtc) continue;
    CallView v = view(call, withData ? &folder : nullptr);
    if (line.json) {
      out += (first ? "\n  " : ",\n  ") + callJson(call, v);
    } else if (line.csv) {
      out += callCsv(call, v);
    } else {
      out += callText(call, v);
    }
    first = false;
    writeOutWhenLarge(out);
  }
  if (line.json) out += first ? "]\n" : "\n]\n";
  writeOut(out);
  return exitSuccess;
}
