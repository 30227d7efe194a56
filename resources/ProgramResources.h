#pragma once
// The program's resources as one table: every dialog's templates, the menu bar and its menu,
// the strings, the icon and the bitmap.

#include <memory>

namespace platform {
class ResourceTable;
}

std::shared_ptr<const platform::ResourceTable> buildProgramResources();
