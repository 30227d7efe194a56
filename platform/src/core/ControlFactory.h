#pragma once
// Makes the live control that a template item declares.

#include <memory>

#include "core/Window.h"
#include "platform/DialogTemplate.h"

namespace platform::core {

class DialogWindow;

// The control, not yet registered; null for nothing.
std::shared_ptr<Window> makeControl(const DialogTemplateItem& item, const DialogWindow& dialog);

}  // namespace platform::core
