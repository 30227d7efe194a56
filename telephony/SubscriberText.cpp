#include "telephony/SubscriberText.h"

#include "directory/AreaCodeTable.h"
#include "directory/DirectoryStore.h"
#include "directory/NumberParser.h"
#include "directory/SubscriberRecord.h"
#include "resources/ProgramTexts.h"
#include "resources/TextFormat.h"
#include "settings/Settings.h"

int lookupSubscriber(INT areaCode, INT localNumber, SubscriberRecord& record) {
  record.clearTexts();
  DirectoryStore store(settings.Path, 0);
  return store.lookup(areaCode, localNumber, record);
}

void composeSubscriberText(int row, const SubscriberRecord* record, INT localNumber,
                           WCHAR (&text)[SubscriberTextCapacity]) {
  if (record)
    formatInto(text, ProgramText::subscriberFound, {record->name, record->address, AreaCodeTable::name(row)});
  else
    formatInto(text, ProgramText::subscriberNotFound, {localNumber, AreaCodeTable::name(row)});
}

int describeNumber(LPCWSTR number, WCHAR (&text)[SubscriberTextCapacity]) {
  INT areaCode = 0;
  INT localNumber = 0;
  const int row = parseNumber(number, areaCode, localNumber);
  if (row < 0) {
    formatInto(text, ProgramText::subscriberUnknown, {});
    return row;
  }
  SubscriberRecord record;
  const bool found = lookupSubscriber(areaCode, localNumber, record) == 1;
  composeSubscriberText(row, found ? &record : nullptr, localNumber, text);
  return row;
}
