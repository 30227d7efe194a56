#include "settings/Theme.h"

#include "device/wingdi.h"
#include "device/winuser.h"
#include "settings/Settings.h"

Theme theme{};

namespace {

struct HotkeyChoice {
  LPCWSTR name;
  UINT key;
};

// The last row also stands for any index outside the table.
constexpr HotkeyChoice hotkeyChoices[hotkeyChoiceCount] = {
    {u"CENTER", VK_RETURN}, {u"LEFT", VK_LEFT}, {u"RIGHT", VK_RIGHT}, {u"UP", VK_UP}, {u"DOWN", VK_DOWN},
};

struct ColourChoice {
  LPCWSTR name;
  COLORREF background;
  COLORREF text;
};

// The first row also stands for any index outside the table.
constexpr ColourChoice colourChoices[colourChoiceCount] = {
    {u"DEFAULT", RGB(140, 180, 225), RGB(128, 0, 0)},
    {u"BLACK", RGB(0, 0, 0), RGB(255, 255, 255)},
    {u"WHITE", RGB(255, 255, 255), RGB(0, 0, 0)},
    {u"PINK", RGB(252, 128, 192), RGB(128, 0, 0)},
    {u"SKY", RGB(125, 125, 255), RGB(145, 15, 0)},
    {u"BROWN", RGB(128, 0, 0), RGB(180, 245, 245)},
    {u"RED", RGB(221, 0, 0), RGB(41, 239, 190)},
};

constexpr COLORREF buttonColour = RGB(255, 255, 225);
constexpr COLORREF buttonTextColour = RGB(0, 0, 0);

const HotkeyChoice& hotkeyChoice(INT index) {
  return index >= 0 && index < hotkeyChoiceCount ? hotkeyChoices[index] : hotkeyChoices[hotkeyChoiceCount - 1];
}

const ColourChoice& colourChoice(INT index) {
  return index >= 0 && index < colourChoiceCount ? colourChoices[index] : colourChoices[0];
}

void deleteBrush(HBRUSH brush) {
  if (brush) DeleteObject(brush);
}

}  // namespace

const LPCWSTR hotkeyChoiceNames[hotkeyChoiceCount] = {
    hotkeyChoices[0].name, hotkeyChoices[1].name, hotkeyChoices[2].name, hotkeyChoices[3].name,
    hotkeyChoices[4].name,
};
const LPCWSTR colourChoiceNames[colourChoiceCount] = {
    colourChoices[0].name, colourChoices[1].name, colourChoices[2].name, colourChoices[3].name,
    colourChoices[4].name, colourChoices[5].name, colourChoices[6].name,
};

// The replaced brushes are deleted at once: a colour answer is used by the paint that asked
// for it and by nothing later, and no paint is under way while a command handler runs, so no
// window can paint with them any more.
void applyTheme() {
  theme.callHotkeyKey = hotkeyChoice(settings.HotKey).key;
  const ColourChoice& colours = colourChoice(settings.SkinID);
  theme.backgroundColor = colours.background;
  theme.textColor = colours.text;
  const HBRUSH oldBackground = theme.backgroundBrush;
  const HBRUSH oldButton = theme.buttonBrush;
  theme.backgroundBrush = CreateSolidBrush(theme.backgroundColor);
  theme.buttonBrush = CreateSolidBrush(buttonColour);
  deleteBrush(oldBackground);
  deleteBrush(oldButton);
}

HBRUSH themeCtlColor(UINT message, HDC dc) {
  switch (message) {
    case WM_CTLCOLORBTN:
      SetTextColor(dc, buttonTextColour);
      SetBkMode(dc, TRANSPARENT);
      return theme.buttonBrush;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      SetTextColor(dc, theme.textColor);
      SetBkMode(dc, TRANSPARENT);
      return theme.backgroundBrush;
    default:
      return nullptr;
  }
}

void releaseTheme() {
  deleteBrush(theme.backgroundBrush);
  deleteBrush(theme.buttonBrush);
  theme.backgroundBrush = nullptr;
  theme.buttonBrush = nullptr;
}
