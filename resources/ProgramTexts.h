#pragma once
// Texts that several windows of the program show.

#include "device/types.h"

namespace ProgramText {
// Caption of every box and dialog but the main window's.
inline constexpr const WCHAR* productName = u"KestrelCallerBox 2.0";
// The main window's caption, by which a second start finds the running instance.
inline constexpr const WCHAR* mainWindowTitle = u"KestrelCallerBox 2.0.";
inline constexpr const WCHAR* invalidNumber = u"Số máy không hợp lệ";
inline constexpr const WCHAR* subscriberUnknown = u"Thuê bao không xác định";
// Name, address and province of a found subscriber: the main window and the call history.
inline constexpr const WCHAR* subscriberFound = u"Tên thuê bao: %s \r\nĐịa chỉ thuê bao: %s - %s";
// The same with a hyphen without blanks: the popup and the search details.
inline constexpr const WCHAR* subscriberFoundTight = u"Tên thuê bao: %s \r\nĐịa chỉ thuê bao: %s-%s";
// Local number and province of a number the directory does not know.
inline constexpr const WCHAR* subscriberNotFound = u"Không có thông tin từ thuê bao %d - %s";
// A line of the call history: number, the name the phone knows, kind word and time; and the
// same without a name. The time is hour, minute, second, day and month in local time.
inline constexpr const WCHAR* callLineWithName = u"%s.(%s)%slúc %s";
inline constexpr const WCHAR* callLineWithoutName = u"%s.%slúc %s";
inline constexpr const WCHAR* callTimeFormat = u"%02d:%02d:%02d %02d/%02d";
// The kind words of the call log's kinds 0, 1 and 2, and of any other.
inline constexpr const WCHAR* callKindWord(long kind) {
  switch (kind) {
    case 0:
      return u" gọi nhỡ ";
    case 1:
      return u" gọi đến ";
    case 2:
      return u" gọi đi ";
    default:
      return u" ???? ";
  }
}
// Today's numbering plan: a number in today's form and its province, not known to the directory.
inline constexpr const WCHAR* subscriberNotFoundShown = u"Không có thông tin từ thuê bao %s - %s";
// Today's numbering plan: where a mobile subscriber is, and what is known of an unknown mobile.
inline constexpr const WCHAR* mobilePlace = u"di động";
inline constexpr const WCHAR* mobileNumber = u"Số di động %s";
inline constexpr const WCHAR* mobileIssuedBy = u"Số di động %s, cấp cho mạng %s (có thể đã chuyển mạng)";
// Caption of the search, private-subscriber and area messages.
inline constexpr const WCHAR* productShortName = u"KestrelCallerBox";
// Texts that several dialogs' controls carry.
inline constexpr const WCHAR* okButton = u"Đồng ý";
inline constexpr const WCHAR* cancelButton = u"Hủy bỏ";
inline constexpr const WCHAR* callButton = u"Gọi";
inline constexpr const WCHAR* provinceCity = u"Tỉnh/Thành phố";
inline constexpr const WCHAR* subscriberName = u"Tên thuê bao";
inline constexpr const WCHAR* subscriberAddress = u"Địa chỉ thuê bao";
inline constexpr const WCHAR* subscriberInformation = u"Thông tin thuê bao";
}  // namespace ProgramText
