#pragma once
// Where the shell's parts sit on the screen, in screen pixels: the top bar with its title,
// tray icons and OK; the front window's menu bar with its buttons and the drop-down menu a
// person opened; the message box and its buttons; a drop-down list that is open. The painter
// draws these rectangles and the window hit-tests them, so both always agree.

#include <QFont>
#include <QRect>
#include <vector>

#include "views/qt/Scene.h"

namespace views::qt {

// What a person opened on the screen that the device does not keep: a drop-down menu of the
// menu bar, or the list of a drop-down list box.
struct OpenedPart {
  int menuButton = -1;          // index in the front menu bar's buttons, -1 for none
  HWND comboBox = nullptr;      // the drop-down list box whose list is open
};

struct LaidMenuItem {
  QRect rect;
  const platform::MenuEntry* entry = nullptr;
  int depth = 0;                // items of a nested pop-up are indented
};

struct LaidLine {
  QRect rect;
  int index = 0;
};

struct ScreenLayout {
  QRect screen;
  QRect topBar;
  QRect title;
  QRect done;                                  // empty without the OK
  std::vector<std::pair<UINT, QRect>> tray;    // icon id, place
  const SceneWindow* menuBar = nullptr;        // the front window's bar
  std::vector<QRect> menuButtons;              // one per button of menuBar
  QRect menu;                                  // the open drop-down menu, empty for none
  std::vector<LaidMenuItem> menuItems;
  QRect box;                                   // the message box, empty for none
  QRect boxCaption;
  QRect boxText;
  std::vector<std::pair<int, QRect>> boxButtons;  // IDOK / IDCANCEL, place
  const platform::ControlView* comboBox = nullptr;  // the open drop-down list box
  QRect comboList;
  std::vector<LaidLine> comboLines;

  int lineHeight = 13;
};

// The device's dialog font at the screen's density.
QFont deviceFont(int density, bool bold = false);
// A control's or window's rectangle as a Qt rectangle (right and bottom exclusive).
QRect toRect(const RECT& r);
// A control's rectangle on the screen.
QRect screenRect(const platform::WindowView& window, const platform::ControlView& control);
// The height of a drop-down list box's own field (the rest of its rectangle is its list).
int comboFieldHeight(const QRect& rect, int density);

ScreenLayout layoutScreen(const Scene& scene, const OpenedPart& opened);

}  // namespace views::qt
