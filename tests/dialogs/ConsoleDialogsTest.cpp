#include <string>

#include "ProgramDialogs.h"
#include "device/winuser.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/AreaCodeDialog.h"
#include "resources/ResourceIds.h"
#include "settings/WaitCursor.h"
#include "views/console/ConsoleRender.h"

namespace {

using namespace dialogtest;

class ConsoleDialogsTest : public ProgramDialogs {
 protected:
  static void expectLines(const std::string& shown, const std::vector<std::string>& lines) {
    // The newline belongs to the match: a shown line must end exactly as given, though other text
    // may stand before it.
    for (const auto& line : lines) EXPECT_NE(shown.find(line + "\n"), std::string::npos) << line << " in\n" << shown;
  }
};

TEST_F(ConsoleDialogsTest, ShowsTheComboChoicesWithTheSelectionAndThePicture) {
  // Code 04 gets both of its files; row 1 has none, so choosing it must make edit 1071 say that
  // there is no data.
  writeFile("A04.idx", 120);
  writeFile("A04.vns", 1);
  std::string areas, about;
  run(LayoutTemplate::areaCodes, areaCodeDialogProc,
      {select(1056, 1), [&areas] { areas = views::console::renderFront(); }, tap(2)});
  run(LayoutTemplate::about, aboutDialogProc, {[&about] { about = views::console::renderFront(); }, titleOk()});
  expectLines(areas, {"== KestrelCallerBox 2.0 == [ok]", "        0 \"Thành phố Hà Nội\"", "      > 1 \"TP Hồ Chí Minh\"",
                      "  [1071] edit \"Không có dữ liệu\""});
  expectLines(about, {"  [202] static \"KestrelCallerBox Version 2.0\"", "  [1029] static \"\" (bitmap)"});
}

TEST_F(ConsoleDialogsTest, ShowsTheWaitCursorWhileItIsUp) {
  std::string during;
  {
    WaitCursor wait;
    // The cursor lasts as long as the WaitCursor object, so this rendering belongs inside the
    // block and the next one after it.
    during = views::console::renderFront();
  }
  EXPECT_NE(during.find("(wait cursor)\n"), std::string::npos) << during;
  EXPECT_EQ(views::console::renderFront().find("(wait cursor)"), std::string::npos);
}

}  // namespace
