#pragma once
// The theme's colours on a terminal: how many colours the terminal shows, and the window's
// lines painted in the colours its dialog answers for them.

#include <string>
#include <vector>

#include "device/types.h"
#include "views/console/ConsoleRender.h"

namespace platform {
struct ColourAnswer;
}

namespace views::console {

enum class ColourDepth { none, palette256, trueColour };

// From the environment as terminals announce themselves: NO_COLOR set, no terminal or a dumb
// one: none; COLORTERM truecolor or 24bit: true colour; a TERM naming 256 colours: the palette.
// Null pointers are unset variables.
ColourDepth colourDepth(bool isTerminal, const char* term, const char* colorTerm, const char* noColor);

// The nearest entry of the 6x6x6 colour cube of a 256-colour terminal (16 to 231).
int paletteIndex(COLORREF colour);

// The select-graphic-rendition sequence for text on background.
std::string colourEscape(COLORREF text, COLORREF background, ColourDepth depth);

// The colours of each role's lines, as the dialog answered its colour messages.
struct LinePaint {
  bool painted = false;
  COLORREF text = 0;
  COLORREF background = 0;
};
struct WindowPaints {
  LinePaint dialog;
  LinePaint staticText;
  LinePaint button;
};
WindowPaints paintsFrom(const std::vector<platform::ColourAnswer>& answers);

// The lines, each ended by a line break; a painted line is padded to the widest painted one,
// so that the window shows as a block of its colour.
std::string paintLines(const std::vector<RenderedLine>& lines, const WindowPaints& paints, ColourDepth depth);

// Characters a terminal shows for UTF-8 text (combining marks aside, which the texts do not hold).
std::size_t displayWidth(const std::string& text);

}  // namespace views::console
