#pragma once
// Where a contact's number goes in the private store: an area code and a local number, as
// the private editor admits them (6 or more digits, a value of 99999 or more).

#include <string>
#include <string_view>

#include "device/types.h"

// 1 with the pair, or 0 with why the number cannot be stored.
int storableNumber(std::u16string_view text, INT& areaCode, INT& localNumber, std::string& why);

// A stored pair as a full number that storableNumber reads back: "0438251234".
std::string fullNumberText(INT areaCode, INT localNumber);
