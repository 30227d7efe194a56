#pragma once
// Modules and their resource tables.

#include <optional>
#include <span>

#include "platform/Resources.h"

namespace platform::core {

// The template bytes of a dialog resource, or nullopt.
std::optional<std::span<const BYTE>> dialogResource(HINSTANCE module, LPCWSTR name);
// The bytes of a template whose start is known to some module, with their exact size.
std::optional<std::span<const BYTE>> knownTemplate(const void* bytes);
// Whether the program (the main module) declared itself aware of high-resolution screens.
bool mainModuleHighResolutionAware();
void resetModules();

}  // namespace platform::core
