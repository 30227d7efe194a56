#pragma once
// How the data engine tells the user of a failure that they must see. The program connects
// its message box; without a handler (the command-line tool) the text goes to stderr.

#include <functional>

using UserMessageHandler = std::function<void(const char16_t* text, const char16_t* caption)>;

// An empty handler restores the default.
void setUserMessageHandler(UserMessageHandler handler);
void showUserMessage(const char16_t* text, const char16_t* caption);
