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
// Types the text at the caret of the focused edit of the front window, in place of its
// selection, as typing there would (also a paste); what comes before the caret is brought to
// its composed form with it.
std::string typeText(std::u16string_view typed);
enum class EditKey { home, end, selectAll, eraseBack, eraseForward };
// Home and End place the caret at the start and end of its line, select all selects the text; the two erasing keys remove the
// selection, else the character before or after the caret.
std::string editKey(EditKey key);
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
