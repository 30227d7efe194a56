/*
 * Turns a phone number into the text shown for it. describeNumber runs the whole path: the number
 * is read by the plan setting, looked up in a store opened for that one lookup, and composed into
 * the caller's fixed buffer. A number that isn't identifiable gets its fixed text before a store
 * is opened. The composers take a null record as not found.
 */
#include "telephony/SubscriberText.h"

#include "directory/AreaCodeTable.h"
#include "directory/DirectoryStore.h"
#include "directory/MobileNetwork.h"
#include "directory/ReportedNumber.h"
#include "directory/SubscriberRecord.h"
#include "resources/ProgramTexts.h"
#include "resources/TextFormat.h"
#include "settings/NumberPlanSetting.h"
#include "settings/Settings.h"

ReportedNumber readProgramNumber(LPCWSTR number) { return readReportedNumber(number, readNumberPlanSetting()); }

int lookupSubscriber(INT areaCode, INT localNumber, SubscriberRecord& record) {
  // Cleared before the store is opened, so a record used again doesn't bring an earlier
  // subscriber's texts into this lookup.
  record.clearTexts();
  DirectoryStore store(settings.Path, 0);
  return store.lookup(areaCode, localNumber, record);
}

int lookupSubscriber(const ReportedNumber& number, SubscriberRecord& record) {
  record.clearTexts();
  DirectoryStore store(settings.Path, 0);
  return lookupReportedNumber(store, number, record);
}

void composeSubscriberText(int row, const SubscriberRecord* record, INT localNumber,
                           WCHAR (&text)[SubscriberTextCapacity]) {
  if (record)
    formatInto(text, ProgramText::subscriberFound, {record->name, record->address, AreaCodeTable::name(row)});
  else
    formatInto(text, ProgramText::subscriberNotFound, {localNumber, AreaCodeTable::name(row)});
}

LPCWSTR placeOf(const ReportedNumber& number) {
  return number.kind == NumberKind::mobile ? ProgramText::mobilePlace : AreaCodeTable::name(number.row);
}

void composeUnidentifiedText(LPCWSTR lead, const ReportedNumber& number, WCHAR (&text)[SubscriberTextCapacity]) {
  if (number.kind != NumberKind::mobile) {
    formatInto(text, lead, {});
    return;
  }
  // Both lines are joined at full length first, so the capacity applies to the two together when
  // copyTextCut copies them.
  std::u16string whole = lead;
  whole += u"\r\n";
  // A network below 0 has no name to look up, so the line then gives the number alone.
  if (number.network < 0)
    whole += formatText(ProgramText::mobileNumber, {number.shown.c_str()});
  else
    whole += formatText(ProgramText::mobileIssuedBy, {number.shown.c_str(), mobileNetworkName(number.network)});
  copyTextCut(whole, text, SubscriberTextCapacity);
}

// Without a record a mobile is handled first, even when number.shown is filled; a fixed line with
// an empty shown falls back to its row and local number.
void composeSubscriberText(const ReportedNumber& number, const SubscriberRecord* record,
                           WCHAR (&text)[SubscriberTextCapacity]) {
  if (record)
    formatInto(text, ProgramText::subscriberFound, {record->name, record->address, placeOf(number)});
  else if (number.kind == NumberKind::mobile)
    composeUnidentifiedText(ProgramText::subscriberUnknown, number, text);
  else if (!number.shown.empty())
    formatInto(text, ProgramText::subscriberNotFoundShown, {number.shown.c_str(), placeOf(number)});
  else
    composeSubscriberText(number.row, nullptr, number.localNumber, text);
}

bool describeNumber(LPCWSTR number, WCHAR (&text)[SubscriberTextCapacity]) {
  const ReportedNumber read = readProgramNumber(number);
  if (!read.identifiable()) {
    formatInto(text, ProgramText::subscriberUnknown, {});
    return false;
  }
  SubscriberRecord record;
  const bool found = lookupSubscriber(read, record) == 1;
  composeSubscriberText(read, found ? &record : nullptr, text);
  return true;
}
