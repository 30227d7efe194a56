#pragma once
// The one place where a number as a line reports it or a person types it is put in the
// directory's terms. Under the directory's own plan it is parseNumber's reading, unchanged.
// Under today's plan "+84 24 3825 1234", "842438251234", "0084…", "tel:+84-24-…",
// "sip:+842438251234@host", separators and the trunk 0 are understood; a 2017 area code is
// read as the row and files of its province; mobile numbers (also the eleven-digit forms of
// before 2018) are recognised. Any other text, of any length, identifies nobody.

#include <string>

#include "device/types.h"
#include "directory/NumberPlan.h"

class DirectoryStore;
struct SubscriberRecord;

enum class NumberKind { unknown, fixedLine, mobile };

struct ReportedNumber {
  NumberKind kind = NumberKind::unknown;
  // The area-code table's row of a fixed line, else -1.
  int row = -1;
  // A fixed line: the directory's area code and local number. A mobile: the key of its
  // private entry (see mobilePrivateKey).
  INT areaCode = 0;
  INT localNumber = 0;
  // The directory's plan: a known area code whose local number does not fit in 32 bits.
  bool tooLarge = false;
  // A mobile: the network it was issued to (MobileNetwork.h), or -1.
  int network = -1;
  // Today's plan, a Vietnamese number: its form of today ("(024) 3825 1234", "091 234 56 78")
  // and its E.164 form ("+842438251234"). Empty otherwise.
  std::u16string shown;
  std::u16string e164;

  // Whether a lookup can tell who holds the number.
  bool identifiable() const { return row >= 0 || kind == NumberKind::mobile; }
};

// text may be null. Under today's plan the numbering library is loaded at the first call;
// where it cannot be loaded every number is unknown.
ReportedNumber readReportedNumber(LPCWSTR text, NumberPlan plan);
// Whether today's plan can read numbers here (its library loads), else false with why.
bool todaysPlanReadable(std::string& why);

// 1 with record filled, else 0: a fixed line as DirectoryStore::lookup (private entries
// first, then its area's files); a mobile from the private entries only.
int lookupReportedNumber(DirectoryStore& store, const ReportedNumber& number, SubscriberRecord& record);

// A stored number (a directory's area code and local number, or a mobile's private key) in
// today's form, "(024) 3825 1234"; empty where it has none that is sure (see TodaysAreaCodes).
std::u16string todaysFormOf(INT areaCode, INT localNumber);
// The same number read by today's plan (its today's and E.164 forms), or unknown where it
// has no form of today that is sure.
ReportedNumber todaysReadingOf(INT areaCode, INT localNumber);

// A mobile's private entry: an area code of four digits or more, which no fixed line has, and a
// local number, whose decimal forms written one after the other behind a "0" give the
// ten-digit number ("0912345678" is 9123 and 45678, "0912305678" is 91230 and 5678), so that
// every list shows and dials it as it is. nationalNumber holds the nine digits after the
// trunk 0; false when it is no such number.
bool mobilePrivateKey(std::u16string_view nationalNumber, INT& areaCode, INT& localNumber);
