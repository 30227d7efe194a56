#pragma once
// The texts the results dialog makes of one result: its list line and its details.

#include <string>

#include "device/types.h"
#include "directory/NumberPlan.h"

struct SubscriberRecord;

// "0" + area code + local number + ".-" + name, e.g. 0438251234.-Nguyễn Văn An. Under today's
// numbering plan the number is in its form of today where it has one, (024) 3825 1234.-...,
// whose digits before the '.' still dial it.
std::u16string resultListLine(const SubscriberRecord& record, NumberPlan plan = NumberPlan::directory);
// Name and address, then the province: that of row provinceIndex (the request's) for a result
// of the searched area, else that of the result's own area code (a private result of another
// area). Formatted whole.
std::u16string resultDetails(const SubscriberRecord& record, int provinceIndex);
