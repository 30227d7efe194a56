#pragma once
// What the main window, the popup flow and the call history say about a number: its
// subscriber's name, address and province, or that nothing is known.

#include "device/types.h"

struct SubscriberRecord;

// Units of a composed text, terminator included; a longer text is cut.
inline constexpr int SubscriberTextCapacity = 300;

// Looks the parsed number up on the settings' data folder, private subscribers first.
// 1 with record filled, else 0.
int lookupSubscriber(INT areaCode, INT localNumber, SubscriberRecord& record);

// The text for a number parsed to row: with a record its name, address and the row's
// province, else the local number and the province.
void composeSubscriberText(int row, const SubscriberRecord* record, INT localNumber,
                           WCHAR (&text)[SubscriberTextCapacity]);

// Parses number, looks it up and composes its text; "Thuê bao không xác định" when it does
// not parse. The row, or -1.
int describeNumber(LPCWSTR number, WCHAR (&text)[SubscriberTextCapacity]);
