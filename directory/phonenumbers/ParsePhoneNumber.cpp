// The phone-number module: the library's parse, type and national form of one number.

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <cstring>
#include <string>

#include "directory/PhoneNumberModule.h"

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

int typeOf(PhoneNumberUtil::PhoneNumberType type) {
  switch (type) {
    case PhoneNumberUtil::FIXED_LINE:
      return phoneNumberFixedLine;
    case PhoneNumberUtil::MOBILE:
      return phoneNumberMobile;
    case PhoneNumberUtil::FIXED_LINE_OR_MOBILE:
      return phoneNumberFixedOrMobile;
    case PhoneNumberUtil::UNKNOWN:
      return phoneNumberUnknown;
    default:
      return phoneNumberOther;
  }
}

// Text must fit with its terminator, so an array of N takes at most N - 1 characters; longer text
// is refused and out keeps what it held.
template <std::size_t N>
bool copyInto(char (&out)[N], const std::string& text) {
  if (text.size() >= N) return false;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int kcbParsePhoneNumber(const char* dial, ParsedPhoneNumber* out) {
  if (dial == nullptr || out == nullptr) return 0;
  const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
  PhoneNumber number;
  // VN is the region assumed for a number dialled without a country code; one that starts with +
  // and a country code keeps its own.
  if (util.Parse(dial, "VN", &number) != PhoneNumberUtil::NO_PARSING_ERROR) return 0;
  std::string national, formatted;
  util.GetNationalSignificantNumber(number, &national);
  // A number of no type is none of today's: the library's validity is the same test.
  const PhoneNumberUtil::PhoneNumberType type = util.GetNumberType(number);
  // An unknown type leaves formatted empty, yet the call still returns 1 with the national number
  // filled in.
  if (type != PhoneNumberUtil::UNKNOWN) util.Format(number, PhoneNumberUtil::NATIONAL, &formatted);
  out->countryCode = number.country_code();
  out->type = typeOf(type);
  // The code and type are already written when a copy fails, so out is complete only after a
  // return of 1.
  return copyInto(out->national, national) && copyInto(out->formatted, formatted) ? 1 : 0;
}
