#pragma once
// What the main window, the popup flow and the call history say about a number: its
// subscriber's name, address and province, or that nothing is known.

#include "device/types.h"

struct ReportedNumber;
struct SubscriberRecord;

// Units of a composed text, terminator included; a longer text is cut.
inline constexpr int SubscriberTextCapacity = 300;

// The number read by the numbering plan the program is set to.
ReportedNumber readProgramNumber(LPCWSTR number);

// Looks the parsed number up on the settings' data folder, private subscribers first.
// 1 with record filled, else 0.
int lookupSubscriber(INT areaCode, INT localNumber, SubscriberRecord& record);
// The same for a read number (a mobile only among the private subscribers).
int lookupSubscriber(const ReportedNumber& number, SubscriberRecord& record);

// The text for a number parsed to row: with a record its name, address and the row's
// province, else the local number and the province.
void composeSubscriberText(int row, const SubscriberRecord* record, INT localNumber,
                           WCHAR (&text)[SubscriberTextCapacity]);
// The same for a read number that is identifiable: a fixed line as above, in today's form
// where it has one; a mobile as such, with the network it was issued to when not found.
void composeSubscriberText(const ReportedNumber& number, const SubscriberRecord* record,
                           WCHAR (&text)[SubscriberTextCapacity]);
// lead, and for a mobile a second line naming it and the network it was issued to.
void composeUnidentifiedText(LPCWSTR lead, const ReportedNumber& number, WCHAR (&text)[SubscriberTextCapacity]);
// Where a subscriber of number is: its row's province, or that it is a mobile.
LPCWSTR placeOf(const ReportedNumber& number);

// Reads number, looks it up and composes its text; "Thuê bao không xác định" when it
// identifies nobody. Whether it could identify someone (an area code or a mobile).
bool describeNumber(LPCWSTR number, WCHAR (&text)[SubscriberTextCapacity]);
