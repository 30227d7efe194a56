#include "views/qt/Images.h"

namespace views::qt {

QImage deviceImage(std::uintptr_t) { return QImage(); }

}  // namespace views::qt
