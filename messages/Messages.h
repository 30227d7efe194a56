#pragma once
// The tool's and the device's own messages in the language of the locale (LC_ALL, LC_MESSAGES,
// LANG, or LANGUAGE, as gettext takes them), from the catalogues built from po/: English and
// Vietnamese. The program's own texts are not among them: they are Vietnamese in every locale.

#include <initializer_list>
#include <string>
#include <string_view>

namespace messages {

// The catalogue of the locale's language, also where that locale is not installed, and the
// locale's character set for the system's own messages. Made once per process: by the first
// message, or earlier by a start before anything of the system that speaks the language
// (strerror) or reads the character set (the terminal's line editor).
void chooseLanguage();
// The message in the chosen language; the message itself where no catalogue has it.
const char* tr(const char* message);
// The message with %1, %2, ... replaced by the values in order (a language may put them in
// another order than English does); %% is a percent sign.
std::string fill(const char* message, std::initializer_list<std::string_view> values);

}  // namespace messages

// Marks a message for the catalogues where it is defined; it is translated where it is used.
#define N_(message) message
