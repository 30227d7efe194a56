#pragma once
// The 2017 fixed-line area codes against the rows of the area-code table whose files hold
// each province's subscribers, and the 2018 renumbering of the eleven-digit mobile numbers.
// Facts that no numbering library holds.

#include <string>

namespace TodaysAreaCodes {

// The row of the area-code table for today's area code (without the trunk 0), or -1.
int rowOf(int todaysCode);
// Today's area code of a row's subscribers, or 0 where a row has none that is sure: Hà Tây,
// whose numbers changed with its merger, and the rows whose files hold two of today's codes
// (Điện Biên and Lai Châu, Cần Thơ and Hậu Giang, Đắk Lắk with Đắk Nông).
int todaysCode(int row);

// An eleven-digit mobile number of before 2018, given as its ten-digit national number
// ("1623456789"), becomes its nine-digit national number of today ("323456789"): true.
// Any other number is left as it is: false.
bool renumberOldMobile(std::string& nationalNumber);

}  // namespace TodaysAreaCodes
