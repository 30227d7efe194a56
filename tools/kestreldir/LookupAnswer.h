#pragma once
// One number's answer as lookup prints it, as text or as a JSON line.

#include <string>

#include "device/types.h"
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
};

std::string lookupJson(const LookupOutcome& o);
std::string lookupText(const LookupOutcome& o);
// The same, added to out.
void appendLookupJson(std::string& out, const LookupOutcome& o);
void appendLookupText(std::string& out, const LookupOutcome& o);
