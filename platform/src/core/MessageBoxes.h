#pragma once
// Modal message boxes: the stack of boxes up and the log of boxes shown.

#include <string>

namespace platform::core {

bool messageBoxUp();
// Answers the box in front; an error text when there is none or it has no such button.
std::string answerMessageBox(int result);
// Closes the box in front as its Cancel (or its only button) would.
std::string dismissMessageBox();
void resetMessageBoxes();

}  // namespace platform::core
