#pragma once
// The tool's and the device's own messages in the language of the locale (LC_ALL, LC_MESSAGES,
// LANG, or LANGUAGE, as gettext takes them), from the catalogues built from po/: English and
// Vietnamese. The program's own texts are not among them: they are Vietnamese in every locale.

#include <initializer_list>
#include <string>
#include <string_view>

namespace messages {

// The catalogue of the locale's language, also where that locale is not installed. Made once
// per process: by the first message, or earlier by a start before anything of the system that
// speaks the language (strerror). A language other than the C locale's brings the character
// set with it, for the system's messages.
void chooseLanguage();
// The locale's character set (LC_CTYPE; C.UTF-8 where the locale is not installed), once per
// process, before anything that reads or writes text in it: the terminal's line editor, a
// converter named by no character set, the case of a byte.
void chooseCharacterSet();
// The message in the chosen language; the message itself where no catalogue has it.
const char* tr(const char* message);
// The message with %1, %2, ... replaced by the values in order (a language may put them in
// another order than English does); %% is a percent sign.
std::string fill(const char* message, std::initializer_list<std::string_view> values);

}  // namespace messages

// Marks a message for the catalogues where it is defined; it is translated where it is used.
#define N_(message) message
