#include "directory/TodaysAreaCodes.h"

#include <algorithm>
#include <iterator>

#include "directory/AreaCodeTable.h"

namespace {

struct TodaysCode {
  int code;
  int row;
};

// Decision of 2017 (three phases, subscriber numbers unchanged), each new code against the
// row whose files hold the province's subscribers. Rows 6 and 7 (Điện Biên, Lai Châu) share
// the files of 023, rows 38 and 39 (Cần Thơ, Hậu Giang) those of 071; Đắk Nông, split from
// Đắk Lắk, is still in Đắk Lắk's files; Hà Tây (row 15) has no code of its own today.
constexpr TodaysCode codes[] = {
    {203, 14}, {204, 49}, {205, 8},  {206, 9},  {207, 10}, {208, 51}, {209, 52}, {210, 47}, {211, 48},
    {212, 5},  {213, 7},  {214, 4},  {215, 6},  {216, 11}, {218, 2},  {219, 3},  {220, 53}, {221, 54},
    {222, 50}, {225, 13}, {226, 56}, {227, 16}, {228, 55}, {229, 12}, {232, 21}, {233, 22}, {234, 23},
    {235, 57}, {236, 58}, {237, 17}, {238, 18}, {239, 19}, {24, 0},   {251, 30}, {252, 31}, {254, 33},
    {255, 24}, {256, 25}, {257, 26}, {258, 27}, {259, 36}, {260, 29}, {261, 20}, {262, 20}, {263, 32},
    {269, 28}, {270, 37}, {271, 60}, {272, 40}, {273, 41}, {274, 59}, {275, 43}, {276, 34}, {277, 35},
    {28, 1},   {290, 61}, {291, 62}, {292, 38}, {293, 39}, {294, 42}, {296, 44}, {297, 45}, {299, 46},
};

// The announced conversion of 2018: the first three digits of the old national number
// against the first two of the new one.
struct Renumbering {
  char from[4];
  char to[3];
};

constexpr Renumbering mobiles[] = {
    {"120", "70"}, {"121", "79"}, {"122", "77"}, {"126", "76"}, {"128", "78"}, {"123", "83"},
    {"124", "84"}, {"125", "85"}, {"127", "81"}, {"129", "82"}, {"162", "32"}, {"163", "33"},
    {"164", "34"}, {"165", "35"}, {"166", "36"}, {"167", "37"}, {"168", "38"}, {"169", "39"},
    {"186", "56"}, {"188", "58"}, {"199", "59"},
};

constexpr std::size_t oldMobileLength = 10;

}  // namespace

namespace TodaysAreaCodes {

int rowOf(int todaysCode) {
  auto it = std::find_if(std::begin(codes), std::end(codes), [&](const TodaysCode& c) { return c.code == todaysCode; });
  return it == std::end(codes) ? -1 : it->row;
}

int todaysCode(int row) {
  const INT oldCode = AreaCodeTable::code(row);
  int found = 0;
  for (const TodaysCode& c : codes) {
    if (AreaCodeTable::code(c.row) != oldCode) continue;
    if (found != 0) return 0;
    found = c.code;
  }
  return found;
}

bool renumberOldMobile(std::string& nationalNumber) {
  if (nationalNumber.size() != oldMobileLength) return false;
  for (const Renumbering& r : mobiles) {
    if (nationalNumber.compare(0, 3, r.from) != 0) continue;
    nationalNumber = std::string(r.to) + nationalNumber.substr(3);
    return true;
  }
  return false;
}

}  // namespace TodaysAreaCodes
