#pragma once
// Where a contact's number goes in the private store: a fixed line's area code and local
// number, as the private editor admits them (a value of 99999 or more), or with today's plan
// a mobile number under its private key; read through the one place that reads numbers.

#include <string>
#include <string_view>

#include "device/types.h"
#include "directory/NumberPlan.h"

// 1 with the pair, or 0 with why the number cannot be stored.
int storableNumber(std::u16string_view text, NumberPlan plan, INT& areaCode, INT& localNumber, std::string& why);

// A stored pair as the full number that storableNumber reads back under plan: "0438251234",
// with today's plan "02438251234"; a mobile's "0912345678" under both.
std::string fullNumberText(INT areaCode, INT localNumber, NumberPlan plan);
