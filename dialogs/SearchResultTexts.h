#pragma once
// The texts the results dialog makes of one result: its list line and its details.

#include <string>

#include "device/types.h"

struct SubscriberRecord;

// "0" + area code + local number + ".-" + name, e.g. 0438251234.-Nguyễn Văn An.
std::u16string resultListLine(const SubscriberRecord& record);
// Name and address, then the province of row provinceIndex (the request's, whatever the
// record's own area code), formatted whole.
std::u16string resultDetails(const SubscriberRecord& record, int provinceIndex);
