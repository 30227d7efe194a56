#pragma once
// What today's numbering plan asks of the phone-number library, behind a module of its own
// that is loaded at the first number that plan reads: a process that never reads one never
// loads the library and the protocol-buffer and Abseil libraries it needs (about 5 ms at every
// start). The module's one function and its result are plain C, so that nothing of the
// library's types crosses into the engine.

#include <string>

extern "C" {

enum PhoneNumberType { phoneNumberUnknown, phoneNumberFixedLine, phoneNumberMobile, phoneNumberFixedOrMobile,
                       phoneNumberOther };

struct ParsedPhoneNumber {
  int countryCode;
  int type;             // a PhoneNumberType
  char national[24];    // the national significant number, terminated
  char formatted[48];   // the national form as the library groups it ("024 3825 1234"), terminated
};

// dial: "+" and digits, or digits of a national number of Vietnam, terminated. 1 with out
// filled when the library parses it, else 0.
typedef int (*ParsePhoneNumberFunction)(const char* dial, ParsedPhoneNumber* out);

}  // extern "C"

inline constexpr const char* parsePhoneNumberSymbol = "kcbParsePhoneNumber";

// The module's function, loaded at the first call (any thread); null when it cannot be loaded,
// with why in loadError.
ParsePhoneNumberFunction phoneNumberParser();
const std::string& phoneNumberModuleError();
