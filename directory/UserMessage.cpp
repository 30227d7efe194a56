/*
 * Passes a message to the handler that was set, or without one writes it to stderr as UTF-8,
 * caption first.
 */
#include "directory/UserMessage.h"

#include <cstdio>
#include <string>
#include <utility>

#include "platform/Utf.h"

namespace {

UserMessageHandler& handler() {
  static UserMessageHandler current;
  return current;
}

// Null becomes empty text for stderr; a handler gets the pointers as they came.
std::u16string_view viewOf(const char16_t* text) { return text == nullptr ? std::u16string_view() : text; }

}  // namespace

void setUserMessageHandler(UserMessageHandler next) { handler() = std::move(next); }

void showUserMessage(const char16_t* text, const char16_t* caption) {
  if (handler()) {
    handler()(text, caption);
    return;
  }
  std::string line = platform::toUtf8(viewOf(caption)) + ": " + platform::toUtf8(viewOf(text)) + "\n";
  std::fputs(line.c_str(), stderr);
}
