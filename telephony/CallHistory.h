#pragma once
// The phone's call log as list lines: number, the caller's name when the phone knows it, the
// kind of call and its start in local time.

#include <string>

#include "device/types.h"
#include "directory/NumberPlan.h"

struct CallLogEntry;

// "%s.(%s)%slúc %s" with number, name, kind word and time, or "%s.%slúc %s" without a name.
// Under today's numbering plan a number of Vietnam is written in today's form.
std::u16string callHistoryLine(const CallLogEntry& entry, NumberPlan plan = NumberPlan::directory);

// Appends a line for every logged call whose number has 6 or more characters, in the log's
// order. The lines added; 0 when the log cannot be opened.
int fillCallHistory(HWND listBox);
