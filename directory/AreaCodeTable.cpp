/*
 * Translates between a province's row, its area code and its name through one fixed table. A row
 * is a plain position in it, so inserting or moving an entry changes the meaning of every row
 * number after it.
 */
#include "directory/AreaCodeTable.h"

namespace {

struct AreaCodeRow {
  INT code;
  LPCWSTR name;
};

// Ordered by ascending code, without the trunk 0. Codes 23 and 71 have two rows each. The array
// size is fixed by rowCount: a missing entry would still compile and leave a last row with code 0
// and a null name.
constexpr AreaCodeRow rows[AreaCodeTable::rowCount] = {
    {4, u"Thành phố Hà Nội"},
    {8, u"TP Hồ Chí Minh"},
    {18, u"Hoà Bình"},
    {19, u"Hà Giang"},
    {20, u"Lào Cai"},
    {22, u"Sơn La"},
    {23, u"Điện Biên"},
    {23, u"Lai Châu"},
    {25, u"Lạng Sơn"},
    {26, u"Cao Bằng"},
    {27, u"Tuyên Quang"},
    {29, u"Yên Bái"},
    {30, u"Ninh Bình"},
    {31, u"Hải Phòng"},
    {33, u"Quảng Ninh"},
    {34, u"Hà Tây"},
    {36, u"Thái Bình"},
    {37, u"Thanh Hoá"},
    {38, u"Nghệ An"},
    {39, u"Hà Tĩnh"},
    {50, u"ĐắkLắk / Đắc Lắc"},
    {52, u"Quảng Bình"},
    {53, u"Quảng Trị"},
    {54, u"Thừa Thiên Huế/Huế"},
    {55, u"Quảng Ngãi"},
    {56, u"Bình Định"},
    {57, u"Phú Yên"},
    {58, u"Khánh Hoà"},
    {59, u"Gia Lai"},
    {60, u"Kon Tum"},
    {61, u"Đồng Nai"},
    {62, u"Bình Thuận"},
    {63, u"Lâm Đồng"},
    {64, u"Bà Rịa Vũng Tàu"},
    {66, u"Tây Ninh"},
    {67, u"Đồng Tháp"},
    {68, u"Ninh Thuận"},
    {70, u"Vĩnh Long"},
    {71, u"Cần Thơ"},
    {71, u"Hậu Giang"},
    {72, u"Long An"},
    {73, u"Tiền Giang"},
    {74, u"Trà Vinh"},
    {75, u"Bến Tre"},
    {76, u"An Giang"},
    {77, u"Kiên Giang"},
    {79, u"Sóc Trăng"},
    {210, u"Phú Thọ"},
    {211, u"Vi\u0303nh Phu\u0301c"},  // decomposed, as stored
    {240, u"Bắc Giang"},
    {241, u"Bắc Ninh"},
    {280, u"Thái Nguyên"},
    {281, u"Bắc Kạn / Bắc Cạn"},
    {320, u"Hải Dương"},
    {321, u"Hưng Yên"},
    {350, u"Nam Định"},
    {351, u"Hà Nam"},
    {510, u"Quảng Nam"},
    {511, u"TP. Đà Nẵng"},
    {650, u"Bình Dương"},
    {651, u"Bình Phước"},
    {780, u"Cà Mau"},
    {781, u"Bạc Liêu"},
};

}  // namespace

INT AreaCodeTable::code(int row) {
  // A combo box without a selection gives -1, which ends here as code 0.
  if (row < 0 || row >= rowCount) return 0;
  return rows[row].code;
}

LPCWSTR AreaCodeTable::name(int row) {
  if (row < 0 || row >= rowCount) return u"";
  return rows[row].name;
}

// Scans from the top, so for a shared code the upper row wins: 23 gives row 6, never row 7.
int AreaCodeTable::rowOf(INT areaCode) {
  for (int row = 0; row < rowCount; ++row) {
    if (rows[row].code == areaCode) return row;
  }
  return -1;
}
