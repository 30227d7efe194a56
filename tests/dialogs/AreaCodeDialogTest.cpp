/*
 * Runs the area code dialog against data files written by the tests and checks what it shows for
 * the chosen province. The state depends on the record file being there beside the index. The
 * total comes from the size of the index, twelve bytes an entry, scaled by a factor that differs
 * between the opening and a later choice. Other tests cover the selection at opening, the return
 * hotkey and a turned screen.
 */
#include "dialogs/AreaCodeDialog.h"

#include "ProgramDialogs.h"
#include "directory/AreaCodeTable.h"
#include "resources/AreaCodeResources.h"
#include "resources/ResourceIds.h"

namespace {

using namespace dialogtest;
using namespace AreaCodeControl;

constexpr const char* ready = "Dữ liệu sẵn sàng";
constexpr const char* noData = "Không có dữ liệu";

class AreaCodeDialogTest : public ProgramDialogs {
 protected:
  INT_PTR open(std::vector<Step> steps) { return run(LayoutTemplate::areaCodes, areaCodeDialogProc, std::move(steps)); }
  // Index and record files of code; the record file only when withRecords.
  void province(int code, std::size_t indexBytes, bool withRecords = true) {
    // The leading 0 is added here, so code 4 gives A04.idx and code 23 gives A023.idx.
    writeFile("A0" + std::to_string(code) + ".idx", indexBytes);
    if (withRecords) writeFile("A0" + std::to_string(code) + ".vns", 10);
  }
  struct Shown {
    std::string code, total, state;
    int selected;
  };
  static Shown shown(const platform::WindowView& w) {
    return {text(w, areaCodeEdit), text(w, totalEdit), text(w, stateEdit), control(w, provinceCombo).selected};
  }
};

TEST_F(AreaCodeDialogTest, OpeningScalesByThirteenTenthsAndAChangeByElevenTenths) {
  // 1200 bytes are 100 entries: 130 at the opening, and 110 when row 0 is chosen again. The 120
  // bytes of row 1 are 10 entries, which a choice shows as 11.
  province(4, 1200);
  province(8, 120);
  platform::WindowView atOpening, afterOther, afterBack;
  open({look(atOpening), select(provinceCombo, 1), look(afterOther), select(provinceCombo, 0), look(afterBack),
        tap(closeButton)});
  ASSERT_EQ(items(atOpening, provinceCombo).size(), static_cast<std::size_t>(AreaCodeTable::rowCount));
  EXPECT_EQ(items(atOpening, provinceCombo)[47], platform::toUtf8(AreaCodeTable::name(47)));
  const Shown opening = shown(atOpening);
  EXPECT_EQ(opening.code, "04");
  EXPECT_EQ(opening.state, ready);
  EXPECT_EQ(opening.total, "130");
  EXPECT_EQ(opening.selected, 0);
  EXPECT_EQ(shown(afterOther).code, "08");
  EXPECT_EQ(shown(afterOther).total, "11");
  EXPECT_EQ(shown(afterBack).total, "110");
}

TEST_F(AreaCodeDialogTest, StateAndTotalFollowTheFiles) {
  // The 11 bytes past 1200 are less than an entry and don't count. An empty index with a record
  // file is still ready, while a full index without one is not.
  struct Case {
    std::size_t indexBytes;
    bool withRecords;
    const char* state;
    const char* total;
  } cases[] = {
      {1211, true, ready, "130"},  // 100 whole entries
      {0, true, ready, "0"},
      {1200, false, noData, "0"},
  };
  for (const Case& c : cases) {
    // Without a fresh folder the third case would still find the record file written by the
    // earlier ones.
    std::filesystem::remove_all(dataFolder());
    std::filesystem::create_directories(dataFolder());
    province(4, c.indexBytes, c.withRecords);
    province(8, 24);  // another row with data, so that row 0 is selected whatever it holds
    platform::WindowView w;
    open({look(w), tap(closeButton)});
    EXPECT_EQ(shown(w).selected, 0) << c.indexBytes;
    EXPECT_EQ(shown(w).state, c.state) << c.indexBytes;
    EXPECT_EQ(shown(w).total, c.total) << c.indexBytes;
  }
}

TEST_F(AreaCodeDialogTest, RowsSharingACodeShowTheSameFiles) {
  province(23, 240);
  // The index exists but the record file doesn't, so both rows of code 071 must say there is no
  // data.
  province(71, 0, false);
  platform::WindowView w6, w7, w38, w39;
  open({select(provinceCombo, 6), look(w6), select(provinceCombo, 7), look(w7), select(provinceCombo, 38), look(w38),
        select(provinceCombo, 39), look(w39), tap(closeButton)});
  EXPECT_EQ(shown(w6).code, "023");
  EXPECT_EQ(shown(w6).state, ready);
  EXPECT_EQ(shown(w6).total, "22");
  EXPECT_EQ(shown(w7).total, shown(w6).total);
  EXPECT_EQ(shown(w7).state, shown(w6).state);
  EXPECT_EQ(shown(w38).code, "071");
  EXPECT_EQ(shown(w38).state, noData);
  EXPECT_EQ(shown(w39).state, noData);
  EXPECT_EQ(shown(w39).total, "0");
}

TEST_F(AreaCodeDialogTest, WithoutAnyDataNothingIsSelectedUntilChosen) {
  platform::WindowView atOpening, chosen;
  open({look(atOpening), select(provinceCombo, 5), look(chosen), tap(closeButton)});
  // -1 is no selection, and with none the three edits stay empty; a chosen row without data does
  // show its code and a total of 0.
  EXPECT_EQ(shown(atOpening).selected, -1);
  EXPECT_EQ(shown(atOpening).code, "");
  EXPECT_EQ(shown(atOpening).state, "");
  EXPECT_EQ(shown(atOpening).total, "");
  EXPECT_EQ(shown(chosen).code, "022");
  EXPECT_EQ(shown(chosen).state, noData);
  EXPECT_EQ(shown(chosen).total, "0");
}

TEST_F(AreaCodeDialogTest, CloseAndTitleOkArmTheReturnHotkeyTheCloseMessageDoesNot) {
  struct Case {
    const char* how;
    Step step;
    bool armed;
  } cases[] = {{"Close", tap(closeButton), true}, {"title OK", titleOk(), true}, {"close message", closeFront(), false}};
  for (Case& c : cases) {
    // The armed state outlasts a dialog, so it is reset for each case; otherwise the last would
    // see the hotkey armed by the title OK.
    disarmReturnHotkey();
    open({c.step});
    EXPECT_EQ(returnHotkeyArmed(), c.armed) << c.how;
  }
}

TEST_F(AreaCodeDialogTest, TurnedScreenUsesTheLandscapePlaces) {
  province(4, 120);
  platform::WindowView portrait, landscape;
  open({look(portrait), [] { platform::rotateScreen(); }, look(landscape), tap(closeButton)});
  EXPECT_EQ(portrait.templateId, LayoutTemplate::areaCodes);
  const RECT p = control(portrait, totalEdit).rect;
  const RECT l = control(landscape, totalEdit).rect;
  EXPECT_LT(p.left, l.left);  // 75 in portrait, 166 in landscape
  // 120 bytes are 10 entries, 13 by the opening factor; 11 would mean that turning the screen had
  // counted as a choice.
  EXPECT_EQ(text(landscape, totalEdit), "13");  // the edit keeps its text
}

}  // namespace
