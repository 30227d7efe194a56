/*
 * Hands the caller a started view, to be given back once for stopping and deletion.
 */
#include "views/qt/module/ViewModule.h"

#include "views/qt/QtView.h"

platform::EventSource* kcbStartDesktopView() {
  auto* view = new views::qt::QtView();
  view->start();
  return view;
}

void kcbStopDesktopView(platform::EventSource* view) {
  // Valid only for a pointer that kcbStartDesktopView returned.
  auto* desktop = static_cast<views::qt::QtView*>(view);
  desktop->stop();
  delete desktop;
}
