/*
 * Computes the whole layout afresh from a scene and the opened part, so nothing carries over from
 * one call to the next. Each helper fills its own fields of one ScreenLayout and leaves them empty
 * when its part is not shown. The menu bar, menu entries and drop-down list box are kept as
 * pointers into the scene, so that scene must outlive the layout. While a message box is up,
 * neither a menu nor a list is laid out.
 */
#include "views/qt/ScreenLayout.h"

#include <QFontMetrics>
#include <algorithm>

#include "device/winuser.h"

namespace views::qt {
namespace {

// Standard pixels; the screen's density multiplies them.
constexpr int topBarHeight = 26;
constexpr int trayIconSize = 16;
constexpr int gap = 4;
constexpr int doneWidth = 26;
constexpr int menuItemHeight = 18;
constexpr int boxMargin = 8;
constexpr int boxButtonWidth = 60;
constexpr int boxButtonHeight = 20;
constexpr int comboField = 18;
constexpr int comboLinesShown = 8;

// Searches from the end of the window list, so the last matching bar wins, which is also the one
// painted on top. Null when the owner has none.
const SceneWindow* menuBarOf(const Scene& scene, HWND owner) {
  for (auto it = scene.windows.rbegin(); it != scene.windows.rend(); ++it) {
    if (it->kind == SceneWindowKind::menuBar && it->menuOwner == owner) return &*it;
  }
  return nullptr;
}

// Flattens nested pop-ups depth first: a pop-up's own entry comes right before its items, which
// get one more depth.
void addItems(ScreenLayout& l, const std::vector<platform::MenuEntry>& items, int depth) {
  for (const platform::MenuEntry& item : items) {
    l.menuItems.push_back({QRect(), &item, depth});
    if (!item.popup.empty()) addItems(l, item.popup, depth + 1);
  }
}

void layoutMenu(ScreenLayout& l, const SceneMenuButton& button, const QRect& buttonRect, int d, const QFont& font) {
  addItems(l, button.items, 0);
  if (l.menuItems.empty()) return;
  const QFontMetrics metrics(font);
  int width = 0;
  for (const LaidMenuItem& item : l.menuItems) {
    // The extra room covers the painter's indent: at density 1 a top-level item gets 16 pixels, 8
    // of them before its text.
    width = std::max(width, metrics.horizontalAdvance(QString::fromStdU16String(item.entry->text)) + (item.depth + 2) * 8 * d);
  }
  width = std::min(width, l.screen.width());
  const int itemHeight = menuItemHeight * d;
  const int height = itemHeight * static_cast<int>(l.menuItems.size()) + 2 * d;
  // QRect::right() is inclusive, hence the + 1. On a 240 pixel screen a menu 100 wide for a button
  // at 180 moves left to 140.
  int left = std::min(buttonRect.left(), l.screen.right() + 1 - width);
  left = std::max(0, left);
  // The menu opens upwards, its bottom edge meeting the button's top; one too tall for that starts
  // at the screen's top.
  l.menu = QRect(left, std::max(0, buttonRect.top() - height), width, height);
  int y = l.menu.top() + d;
  for (LaidMenuItem& item : l.menuItems) {
    item.rect = QRect(l.menu.left(), y, width, itemHeight);
    y += itemHeight;
  }
}

void layoutMenuBar(ScreenLayout& l, const Scene& scene, const OpenedPart& opened, const QFont& font) {
  const int d = scene.density;
  l.menuBar = menuBarOf(scene, scene.front);
  if (!l.menuBar) return;
  const QRect bar = toRect(l.menuBar->view.rect);
  const int count = static_cast<int>(l.menuBar->buttons.size());
  if (count == 0) return;
  const int width = bar.width() / count;
  for (int i = 0; i < count; ++i) {
    // The last button takes what the division leaves over: 7 buttons on 240 pixels are 34 wide,
    // the last one 36.
    const int right = i + 1 == count ? bar.right() + 1 : bar.left() + (i + 1) * width;
    l.menuButtons.push_back(QRect(QPoint(bar.left() + i * width, bar.top()), QPoint(right - 1, bar.bottom())));
  }
  // The index may stem from an earlier scene, so it is checked against the present buttons.
  if (opened.menuButton >= 0 && opened.menuButton < count && !scene.messageBox) {
    const SceneMenuButton& button = l.menuBar->buttons[static_cast<std::size_t>(opened.menuButton)];
    if (button.dropDown) layoutMenu(l, button, l.menuButtons[static_cast<std::size_t>(opened.menuButton)], d, font);
  }
}

// Places parts from the right edge inwards, with right as the moving limit; the title gets what
// remains.
void layoutTopBar(ScreenLayout& l, const Scene& scene) {
  const int d = scene.density;
  l.topBar = QRect(0, 0, l.screen.width(), topBarHeight * d);
  int right = l.topBar.right() + 1;
  if (scene.doneButton || scene.messageBox) {
    l.done = QRect(right - doneWidth * d, 0, doneWidth * d, l.topBar.height());
    right = l.done.left();
  }
  const int iconTop = (l.topBar.height() - trayIconSize * d) / 2;
  // Walking backwards puts the last icon nearest the OK, and inserting at the front keeps the
  // scene's order in the result.
  for (auto it = scene.tray.rbegin(); it != scene.tray.rend(); ++it) {
    const int left = right - gap * d - trayIconSize * d;
    l.tray.insert(l.tray.begin(), {it->id, QRect(left, iconTop, trayIconSize * d, trayIconSize * d)});
    right = left;
  }
  // When the icons leave no room, the right edge falls just before the left one and the title is
  // empty, not negative.
  l.title = QRect(QPoint(gap * d, 0), QPoint(std::max(gap * d, right - gap * d) - 1, l.topBar.bottom()));
}

void layoutMessageBox(ScreenLayout& l, const Scene& scene, const QFont& font) {
  if (!scene.messageBox) return;
  const int d = scene.density;
  const QFontMetrics metrics(font);
  const int width = l.screen.width() - 2 * boxMargin * d;
  const int textWidth = width - 2 * boxMargin * d;
  // The height of 10000 only leaves room for wrapping; the height that counts is the one measured.
  const QRect text = metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap,
                                          QString::fromStdU16String(scene.messageBox->text));
  const int caption = menuItemHeight * d;
  // Of the four margins one lies above the text, two between text and buttons, and one below the
  // buttons.
  const int height = caption + text.height() + boxButtonHeight * d + 4 * boxMargin * d;
  const int top = std::max(l.topBar.bottom() + 1, (l.screen.height() - height) / 2);
  l.box = QRect(boxMargin * d, top, width, height);
  l.boxCaption = QRect(l.box.left(), l.box.top(), width, caption);
  l.boxText = QRect(l.box.left() + boxMargin * d, l.boxCaption.bottom() + 1 + boxMargin * d, textWidth, text.height());
  std::vector<int> ids = {IDOK};
  if ((scene.messageBox->type & MB_TYPEMASK) == MB_OKCANCEL) ids.push_back(IDCANCEL);
  const int n = static_cast<int>(ids.size());
  // Two buttons at density 1 take 2 * 60 + 8 = 128 pixels; in a box 224 wide the row starts 48
  // from its left.
  const int rowWidth = n * boxButtonWidth * d + (n - 1) * boxMargin * d;
  int x = l.box.left() + (width - rowWidth) / 2;
  const int y = l.box.bottom() + 1 - boxMargin * d - boxButtonHeight * d;
  for (int id : ids) {
    l.boxButtons.push_back({id, QRect(x, y, boxButtonWidth * d, boxButtonHeight * d)});
    x += (boxButtonWidth + boxMargin) * d;
  }
}

void layoutComboList(ScreenLayout& l, const Scene& scene, const OpenedPart& opened) {
  if (!opened.comboBox || scene.messageBox) return;
  const SceneWindow* front = scene.frontWindow();
  if (!front) return;
  for (const auto& c : front->view.controls) {
    if (c.handle != opened.comboBox || !c.visible || !c.enabled) continue;
    const int d = scene.density;
    const QRect field = screenRect(front->view, c);
    const int fieldHeight = comboFieldHeight(field, d);
    // An empty list still gets the height of one line, though no line is added for it.
    const int shown = std::clamp(static_cast<int>(c.items.size()), 1, comboLinesShown);
    const int line = l.lineHeight;
    int top = field.top() + fieldHeight;
    // Without room below, the list goes above the field: 8 lines of 14 for a field at 250 on a 320
    // pixel screen start at 138.
    if (top + shown * line > l.screen.height()) top = std::max(0, field.top() - shown * line);
    l.comboBox = &c;
    l.comboList = QRect(field.left(), top, field.width(), shown * line + 2);
    // Scrolls to the selected item but not past the last full page: of 20 items with 15 selected,
    // 12 to 19 show. No selection (-1) starts at 0.
    const int first = std::clamp(c.selected, 0, std::max(0, static_cast<int>(c.items.size()) - shown));
    for (int i = 0; i < shown && first + i < static_cast<int>(c.items.size()); ++i) {
      l.comboLines.push_back({QRect(field.left(), top + 1 + i * line, field.width(), line), first + i});
    }
  }
}

}  // namespace

QFont deviceFont(int density, bool bold) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setStyleHint(QFont::SansSerif);
  // The device's dialog font is narrow; the condensed face comes closest.
  font.setStretch(QFont::Condensed);
  // A size in pixels, not points, keeps the text independent of the desktop's resolution setting.
  font.setPixelSize(10 * std::max(1, density));
  font.setBold(bold);
  return font;
}

// RECT excludes its right and bottom edges while QRect's corner is inclusive: 0 to 240 gives
// right() 239 and width 240.
QRect toRect(const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

QRect screenRect(const platform::WindowView& window, const platform::ControlView& control) {
  return toRect(control.rect).translated(window.rect.left, window.rect.top);
}

int comboFieldHeight(const QRect& rect, int density) { return std::min(rect.height(), comboField * density); }

// The order matters: the helpers read the screen and line height, and the message box reads the
// top bar to stay below it.
ScreenLayout layoutScreen(const Scene& scene, const OpenedPart& opened) {
  ScreenLayout l;
  const QFont font = deviceFont(scene.density);
  l.screen = QRect(0, 0, scene.screen.width, scene.screen.height);
  l.lineHeight = QFontMetrics(font).height() + 2 * scene.density;
  layoutTopBar(l, scene);
  layoutMenuBar(l, scene, opened, font);
  layoutMessageBox(l, scene, font);
  layoutComboList(l, scene, opened);
  return l;
}

}  // namespace views::qt
