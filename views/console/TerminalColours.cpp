/*
 * Turns the colours a dialog answered into escape sequences around the window's text lines.
 * colourDepth picks what the terminal can show, paintsFrom gathers a paint for each role the
 * dialog answered, and paintLines joins the two into the finished text. A role without an answer
 * stays unpainted, and its lines go out as they are.
 */
#include "views/console/TerminalColours.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "device/wingdi.h"
#include "device/winuser.h"
#include "platform/Input.h"

namespace views::console {
namespace {

constexpr const char* resetEscape = "\033[0m";

// The levels of each channel in the colour cube of 256-colour terminals.
constexpr int cubeLevels[] = {0, 95, 135, 175, 215, 255};

// A tie keeps the lower level, as the comparison is strict: 115 is 20 away from both 95 and 135
// and gives step 1.
int cubeStep(int channel) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (std::abs(cubeLevels[i] - channel) < std::abs(cubeLevels[best] - channel)) best = i;
  }
  return best;
}

std::string channels(COLORREF c) {
  return std::to_string(GetRValue(c)) + ";" + std::to_string(GetGValue(c)) + ";" + std::to_string(GetBValue(c));
}

const LinePaint& paintOf(const WindowPaints& paints, LineRole role) {
  static const LinePaint none;
  switch (role) {
    case LineRole::dialog:
      return paints.dialog;
    case LineRole::staticText:
      return paints.staticText;
    case LineRole::button:
      return paints.button;
    case LineRole::plain:
      break;
  }
  return none;
}

}  // namespace

// An empty NO_COLOR counts as unset. COLORTERM is looked at before TERM, so xterm-256color with
// truecolor gives true colour.
ColourDepth colourDepth(bool isTerminal, const char* term, const char* colorTerm, const char* noColor) {
  if (!isTerminal || (noColor && *noColor) || !term || !*term || std::string_view(term) == "dumb")
    return ColourDepth::none;
  if (colorTerm && (std::string_view(colorTerm) == "truecolor" || std::string_view(colorTerm) == "24bit"))
    return ColourDepth::trueColour;
  if (std::string_view(term).find("256color") != std::string_view::npos) return ColourDepth::palette256;
  return ColourDepth::none;
}

// RGB 255, 128, 0 gives the steps 5, 2 and 0, so 16 + 180 + 12 + 0 = 208.
int paletteIndex(COLORREF c) {
  return 16 + 36 * cubeStep(GetRValue(c)) + 6 * cubeStep(GetGValue(c)) + cubeStep(GetBValue(c));
}

std::string colourEscape(COLORREF text, COLORREF background, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::trueColour:
      return "\033[38;2;" + channels(text) + ";48;2;" + channels(background) + "m";
    case ColourDepth::palette256:
      return "\033[38;5;" + std::to_string(paletteIndex(text)) + ";48;5;" + std::to_string(paletteIndex(background)) +
             "m";
    case ColourDepth::none:
      break;
  }
  return {};
}

WindowPaints paintsFrom(const std::vector<platform::ColourAnswer>& answers) {
  WindowPaints paints;
  for (const platform::ColourAnswer& a : answers) {
    // An unanswered message leaves its role unpainted; of several answers to one message the last
    // one counts.
    if (!a.answered) continue;
    LinePaint paint{true, a.textColour, a.brushColour};
    if (a.message == WM_CTLCOLORDLG) paints.dialog = paint;
    if (a.message == WM_CTLCOLORSTATIC) paints.staticText = paint;
    if (a.message == WM_CTLCOLORBTN) paints.button = paint;
  }
  return paints;
}

// Counts the bytes that start a character: UTF-8 continuation bytes are 10xxxxxx in binary and are
// passed over, so a two-byte é counts as 1.
std::size_t displayWidth(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string paintLines(const std::vector<RenderedLine>& lines, const WindowPaints& paints, ColourDepth depth) {
  std::size_t width = 0;
  for (const RenderedLine& line : lines) {
    if (paintOf(paints, line.role).painted) width = std::max(width, displayWidth(line.text));
  }
  std::string out;
  for (const RenderedLine& line : lines) {
    const LinePaint& paint = paintOf(paints, line.role);
    if (depth == ColourDepth::none || !paint.painted) {
      out += line.text + "\n";
      continue;
    }
    // width is at least the width of each painted line, so the subtraction cannot wrap around. The
    // reset comes before the line break, which keeps the background from running on into the next
    // line.
    out += colourEscape(paint.text, paint.background, depth) + line.text +
           std::string(width - displayWidth(line.text), ' ') + resetEscape + "\n";
  }
  return out;
}

}  // namespace views::console
