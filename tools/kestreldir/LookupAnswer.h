#pragma once
// One number's answer as lookup prints it, as text or as a JSON line.

#include <string>

#include "device/types.h"
#include "directory/NumberPlan.h"
#include "directory/ReportedNumber.h"
#include "directory/SubscriberRecord.h"

struct LookupOutcome {
  std::string number;
  int row = -1;
  bool tooLarge = false;  // a known area code, but a local number beyond 32 bits
  INT areaCode = 0;
  INT localNumber = 0;
  bool found = false;
  bool isPrivate = false;
  SubscriberRecord record{};
  // Today's numbering plan: the number as that plan read it (kind, today's form, E.164).
  bool todaysPlan = false;
  ReportedNumber read;
};

// Reads o.number by plan into o (row, area code, local number, and under today's plan o.read);
// text is o.number in UTF-16.
void readLookupNumber(LookupOutcome& o, const std::u16string& text, NumberPlan plan);

std::string lookupJson(const LookupOutcome& o);
std::string lookupText(const LookupOutcome& o);
// The same, added to out.
void appendLookupJson(std::string& out, const LookupOutcome& o);
void appendLookupText(std::string& out, const LookupOutcome& o);
