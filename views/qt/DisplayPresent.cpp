// Apart from the view and free of Qt, so that a program asks it without loading the view.
#include "views/qt/QtView.h"

#include <cstdlib>

namespace views::qt {
namespace {

bool present(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

bool displayPresent() { return present("DISPLAY") || present("WAYLAND_DISPLAY") || present("QT_QPA_PLATFORM"); }

}  // namespace views::qt
