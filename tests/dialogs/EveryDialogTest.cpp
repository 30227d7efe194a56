/*
 * Opens each of the program's seven dialogs in turn and puts them through the same steps: look,
 * ask for the colours, turn the screen, look again, turn back, close. The table pairs a portrait
 * template with its dialog procedure, so a new dialog needs just a new row. The checks run after
 * the dialog has ended, on the copies that the steps kept.
 */
#include "ProgramDialogs.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/AreaCodeDialog.h"
#include "dialogs/ExtendedSearchDialog.h"
#include "dialogs/PrivateSubscriberDialog.h"
#include "dialogs/SearchResultsDialog.h"
#include "resources/ResourceIds.h"
#include "settings/FolderPicker.h"
#include "settings/OptionsDialog.h"

namespace {

using namespace dialogtest;
using namespace LayoutTemplate;

struct Dialog {
  WORD id;
  Procedure procedure;
};

constexpr Dialog dialogs[] = {
    {about, aboutDialogProc},
    {options, optionsDialogProc},
    {folderPicker, folderPickerDialogProc},
    {extendedSearch, extendedSearchDialogProc},
    {searchResults, searchResultsDialogProc},
    {areaCodes, areaCodeDialogProc},
    {privateEditor, privateSubscriberDialogProc},
};

class EveryDialogTest : public ProgramDialogs {};

TEST_F(EveryDialogTest, OpensFullScreenTurnsWithTheScreenAndPaintsInTheTheme) {
  // applyTheme turns SkinID into the colours expected below; 6 is the line RED in the options
  // dialog's list.
  settings.SkinID = 6;
  applyTheme();
  for (const Dialog& d : dialogs) {
    platform::WindowView portrait, landscape;
    std::vector<platform::ColourAnswer> colours;
    // The second turn brings the screen back to portrait, which the next dialog of the loop needs
    // for its first look.
    run(d.id, d.procedure,
        {look(portrait), [&colours] { colours = platform::queryColours(platform::model::foreground()); },
         [] { platform::rotateScreen(); }, look(landscape), [] { platform::rotateScreen(); }, closeFront()});
    EXPECT_EQ(portrait.templateId, d.id);
    EXPECT_EQ(portrait.rect.right - portrait.rect.left, 240) << d.id;  // full screen
    // One control whose rectangle differs is enough to show that the landscape template was
    // applied.
    int moved = 0;
    for (std::size_t i = 0; i < portrait.controls.size() && i < landscape.controls.size(); ++i) {
      const RECT& a = portrait.controls[i].rect;
      const RECT& b = landscape.controls[i].rect;
      moved += a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom;
    }
    EXPECT_GT(moved, 0) << d.id;
    ASSERT_EQ(colours.size(), 3u) << d.id;
    for (const auto& c : colours) {
      EXPECT_TRUE(c.answered) << d.id;
      // Buttons keep black on pale yellow whatever the skin; the other messages must answer with
      // the theme's background and text colours.
      EXPECT_EQ(c.brushColour, c.message == WM_CTLCOLORBTN ? RGB(255, 255, 225) : RGB(221, 0, 0)) << d.id;
      EXPECT_EQ(c.textColour, c.message == WM_CTLCOLORBTN ? RGB(0, 0, 0) : RGB(41, 239, 190)) << d.id;
    }
  }
}

}  // namespace
