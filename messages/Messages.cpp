#include "messages/Messages.h"

#include <libintl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace messages {
namespace {

constexpr const char* domain = "kestrelcallerbox";

// Installed, the catalogues lie in share/locale beside bin/; in the build, in its locale/.
std::string catalogueFolder() {
  std::error_code ec;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const auto installed = program.parent_path().parent_path() / "share" / "locale";
    if (std::filesystem::exists(installed / "vi" / "LC_MESSAGES" / (std::string(domain) + ".mo"), ec)) {
      return installed.string();
    }
  }
  return KCB_BUILD_LOCALE_DIR;
}

const char* firstSet(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return nullptr;
}

// The C locale (C, POSIX, C.UTF-8) with no LANGUAGE names no language: gettext answers every
// message, ours and the system's, with itself, and none of its catalogues need be sought.
bool namesNoLanguage() {
  const char* locale = firstSet({"LC_ALL", "LC_MESSAGES", "LANG"});
  if (!locale || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0) return true;
  return std::strncmp(locale, "C.", 2) == 0 && !firstSet({"LANGUAGE"});
}

bool translating = false;

void choose() {
  if (namesNoLanguage()) return;
  translating = true;
  // The system's own messages (strerror) come in the same language, in UTF-8 rather than
  // turned to question marks.
  chooseCharacterSet();
  if (!std::setlocale(LC_MESSAGES, "")) {
    // The locale is not installed (a container has C.UTF-8 alone): gettext still follows its
    // language through LANGUAGE, which it reads in any locale but C.
    std::setlocale(LC_MESSAGES, "C.UTF-8");
    const char* wanted = firstSet({"LC_ALL", "LC_MESSAGES", "LANG"});
    if (wanted && !firstSet({"LANGUAGE"})) {
      std::string language(wanted);
      language = language.substr(0, language.find_first_of(".@"));
      ::setenv("LANGUAGE", language.c_str(), 1);
    }
  }
  bindtextdomain(domain, catalogueFolder().c_str());
  bind_textdomain_codeset(domain, "UTF-8");
}

}  // namespace

// A message may be looked up between a failure and its strerror(errno).
void chooseLanguage() {
  const int error = errno;
  static const bool chosen = (choose(), true);
  (void)chosen;
  errno = error;
}

void chooseCharacterSet() {
  const int error = errno;
  static const bool chosen = std::setlocale(LC_CTYPE, "") || std::setlocale(LC_CTYPE, "C.UTF-8");
  (void)chosen;
  errno = error;
}

// An empty message is no key: the catalogue answers it with its header.
const char* tr(const char* message) {
  if (!*message) return message;
  chooseLanguage();
  return translating ? dgettext(domain, message) : message;
}

std::string fill(const char* message, std::initializer_list<std::string_view> values) {
  std::string out;
  for (const char* c = message; *c; ++c) {
    if (*c != '%' || !c[1]) {
      out += *c;
      continue;
    }
    const char next = *++c;
    const std::size_t k = static_cast<std::size_t>(next - '1');
    if (next == '%') {
      out += '%';
    } else if (next >= '1' && next <= '9' && k < values.size()) {
      out += values.begin()[k];
    } else {
      out += '%';
      out += next;
    }
  }
  return out;
}

}  // namespace messages
