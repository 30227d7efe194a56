#pragma once
// The texts the results dialog makes of one result: its list line and its details.

#include <string>

#include "device/types.h"

struct SubscriberRecord;

// "0" + area code + local number + ".-" + name, e.g. 0438251234.-Nguyễn Văn An.
std::u16string resultListLine(const SubscriberRecord& record);
// Name and address, then the province: that of row provinceIndex (the request's) for a result
// of the searched area, else that of the result's own area code (a private result of another
// area). Formatted whole.
std::u16string resultDetails(const SubscriberRecord& record, int provinceIndex);
