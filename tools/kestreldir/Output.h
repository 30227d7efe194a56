#pragma once
// How the tool writes results: exit codes, record texts, JSON objects and error lines.

#include <string>
#include <string_view>

#include "device/types.h"

struct SubscriberRecord;

inline constexpr int exitSuccess = 0;
inline constexpr int exitNotFound = 1;
inline constexpr int exitError = 2;

// A file damaged throughout is named in this many lines, not one for each of its entries.
inline constexpr INT kDamageLinesShown = 10;

// Long listings go out in pieces of about this many bytes.
inline constexpr std::size_t kOutputChunk = 1 << 16;

// A zero-terminated text field of capacity units, up to its terminator (or capacity).
std::u16string_view fieldText(const WCHAR* field, int capacity);
std::u16string_view nameOf(const SubscriberRecord& record);
std::u16string_view addressOf(const SubscriberRecord& record);

// Text from a data file as UTF-8 for a terminal or a TSV line: control characters (which
// could move the cursor, recolour the terminal or split a field), direction controls and
// line and paragraph separators become replacement.
std::string plainText(std::u16string_view text, char16_t replacement = u'\uFFFD');
void appendPlainText(std::string& out, std::u16string_view text, char16_t replacement = u'\uFFFD');

// An area code as written with its trunk prefix: 4 gives "04"; a value no area code has
// (read from a damaged file) is written as it is.
std::string areaCodeText(INT areaCode);

// {"areaCode", "localNumber", "name", "address"}; under today's numbering plan also "e164" where
// the number has a form of today.
std::string recordJson(const SubscriberRecord& record, bool todaysForm = false);
// "04 38251234  name  address" for a human; under today's numbering plan followed by
// "  |  (024) 3825 1234", the number in today's form, where it has one.
std::string recordLine(const SubscriberRecord& record, bool todaysForm = false);
void appendRecordLine(std::string& out, const SubscriberRecord& record, bool todaysForm = false);
// The same line for a directory record given as length bytes of its deciphered TCVN3 text (name,
// separator, address), as appendRecordLine writes the record that decodePlainRecord makes of
// them: a long listing writes its lines without making the records.
void appendRecordLine(std::string& out, const BYTE* plain, int length, INT areaCode, INT localNumber,
                      bool todaysForm = false);

// One line on stderr: "kestreldir: " and the text.
int reportError(std::string_view text, int status = exitError);
// The data files of an area do not open; file names the first that does not.
int reportMissingDirectory(INT areaCode, const std::string& file);
void writeOut(std::string_view text);
// Writes out and empties it once it holds kOutputChunk bytes or more: a long listing goes
// out in pieces.
void writeOutWhenLarge(std::string& out);
