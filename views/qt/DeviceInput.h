#pragma once
// A person's input on the desktop window turned into the device's own input, by the same
// paths as the script's commands. Each runs when the device's loop gets to it (never inside
// a desktop event), reads the device afresh, and returns an empty text when it applied, else
// why not.

#include <string>
#include <string_view>

#include "device/types.h"
#include "platform/Input.h"

namespace views::qt::input {

std::string tapControl(int id);
std::string selectLine(int id, int index);
// Adds the typed text at the end of the focused edit of the front window, as typing there
// would; the text is brought to its composed form first.
std::string typeText(std::u16string_view typed);
// Removes the last character of the focused edit.
std::string eraseBack();
std::string pressKey(platform::input::Key key);
// The title bar's OK: the front dialog's, or the message box's OK while one is up.
std::string tapDone();
std::string answerBox(int result);
std::string chooseMenu(int id);
std::string tapTray(int id);
std::string rotate();
// The phone network, as the script's ring, dial, answer and hangup.
std::string ring(const std::string& number, const std::string& name);
std::string dial(const std::string& number);
std::string answerCall();
std::string hangUp();

}  // namespace views::qt::input
