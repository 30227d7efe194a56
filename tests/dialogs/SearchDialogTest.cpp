/*
 * Searches small directories written by the tests themselves, from the extended search dialog
 * through the request and the results to the results dialog on top of it. The steps act on
 * whichever dialog is in front, so a sequence must leave the results with Back before it can
 * cancel the search dialog. Request and results are shared single instances: Find next continues
 * from them, and some tests read them after the dialogs have closed. Expected pages follow from
 * the order of the entries laid down in SetUp.
 */
#include "dialogs/ExtendedSearchDialog.h"

#include "ProgramDialogs.h"
#include "dialogs/SearchResultsDialog.h"
#include "directory/DirectoryWriter.h"
#include "directory/PrivateStore.h"
#include "directory/SearchRequest.h"
#include "directory/SearchResults.h"
#include "directory/SubscriberRecord.h"
#include "resources/ExtendedSearchResources.h"
#include "resources/ResourceIds.h"
#include "resources/SearchResultsResources.h"

namespace {

using namespace dialogtest;
using namespace ExtendedSearchControl;
namespace Results = SearchResultsControl;

struct Entry {
  INT number;
  const char16_t* name;
  const char16_t* address;
};

// Index order; "nguyễn" in names at entries 0, 2 and 4, not in the last one.
const std::vector<Entry> hanoi = {
    {38250001, u"Nguyễn Văn An", u"Hàng Bài"},    {38250002, u"Trần Thị Bích", u"Lê Lợi"},
    {38250003, u"Nguyễn Thị Hoa", u"Kim Mã"},     {38250004, u"Lê Văn Nam", u"Nguyễn Trãi"},
    {38250005, u"Nguyễn Hữu Cường", u"Tràng Tiền"}, {38250006, u"Phạm Minh", u"Hàng Gai"},
};

class SearchDialogTest : public ProgramDialogs {
 protected:
  void SetUp() override {
    ProgramDialogs::SetUp();
    // Both instances outlive a test, so the request and the count are reset, or a search could
    // start from what the last test left.
    SearchRequest::instance() = SearchRequest{};
    SearchResults::instance().count = 0;
    lay(4, hanoi);
    lay(8, {{38225678, u"Trần Thị Bích Ngọc", u"42 Lê Lợi"}});
  }
  // Writes one area's directory; the entries keep the order given, which the paging tests count
  // on. A failed ASSERT leaves this function alone, and the calling test goes on.
  static void lay(INT code, const std::vector<Entry>& entries) {
    DirectoryWriter writer(u"\\DB", code);
    for (const Entry& e : entries) ASSERT_EQ(writer.add(e.number, e.name, e.address), 1);
    ASSERT_EQ(writer.commit(), 1) << writer.error().message();
  }
  INT_PTR open(std::vector<Step> steps) {
    return run(LayoutTemplate::extendedSearch, extendedSearchDialogProc, std::move(steps));
  }
  // Steps that search row of the combo for keyword by name with this page size.
  static std::vector<Step> searching(std::u16string keyword, std::u16string pageSize = u"10", int comboLine = 0) {
    // The boxes for name and address are left as the dialog sets them: by name on, by address off.
    return {select(provinceCombo, comboLine), type(keywordEdit, keyword), type(pageSizeEdit, pageSize),
            tap(searchButton)};
  }
  static std::vector<Step> then(std::vector<Step> a, std::vector<Step> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  // A step that keeps what answers the search: a box (answered) or the results (left).
  struct Outcome {
    std::string box, caption;
    // Stays -1 when a box answered the search, which tells that case from a dialog being in front.
    int dialog = -1;
  };
  static Step settle(Outcome& into) {
    return [&into] {
      // Boxes are looked at first, since front() would still find the dialog beneath one. The
      // results are left with Back, so the caller's next step meets the search dialog again.
      const auto boxes = platform::model::messageBoxes();
      if (!boxes.empty()) {
        into.box = platform::toUtf8(boxes[0].text);
        into.caption = platform::toUtf8(boxes[0].caption);
        platform::input::answer(IDOK);
        return;
      }
      into.dialog = front().templateId;
      if (into.dialog == LayoutTemplate::searchResults) platform::input::tap(Results::backButton);
    };
  }
};

TEST_F(SearchDialogTest, ListsTheProvincesWithBothFilesAndStartsFromTheDefaults) {
  // A province is listed only with both of its files, so an index alone does not bring this one
  // in.
  writeFile("A031.idx", 12);  // Hải Phòng without its records
  // One code gives two lines, since Điện Biên and Lai Châu share code 23.
  lay(23, {{381234, u"Lò Văn Pọm", u"Mường Thanh"}});
  platform::WindowView w;
  open({look(w), tap(cancelButton)});
  EXPECT_EQ(items(w, provinceCombo),
            (std::vector<std::string>{"Thành phố Hà Nội", "TP Hồ Chí Minh", "Điện Biên", "Lai Châu"}));
  EXPECT_EQ(control(w, provinceCombo).selected, 0);
  EXPECT_TRUE(control(w, byNameCheck).checked);
  EXPECT_FALSE(control(w, byAddressCheck).checked);
  EXPECT_EQ(text(w, keywordEdit), "");
  EXPECT_EQ(text(w, pageSizeEdit), "10");
  EXPECT_EQ(text(w, timeBudgetEdit), "30");
  EXPECT_TRUE(control(w, searchButton).enabled);
  EXPECT_FALSE(returnHotkeyArmed());
}

TEST_F(SearchDialogTest, InputChecksStopTheSearchWithTheirTexts) {
  // Each case but the last breaks one rule: a keyword of two units where three are needed, no
  // criterion chosen, and a page of 101. The last sits on both limits, with three units and 100,
  // and goes through.
  struct Case {
    std::u16string keyword, pageSize;
    bool byName;
    const char* box;
    const char* caption;
  } cases[] = {
      {u"ng", u"10", true, "Phải nhập từ khóa lớn hơn 2 ký tự", "KestrelCallerBox"},
      {u"ngu", u"10", false, "Phải nhập chọn tiêu chí tìm kiếm", "KestrelCallerBox"},
      {u"ngu", u"101", true, "Nhập tối đa 100 bản ghi cho một trang tìm kiếm", "KestrelCallerBox 2.0"},
      {u"ngu", u"100", true, "", ""},
  };
  for (const Case& c : cases) {
    Outcome outcome;
    std::vector<Step> steps = {type(keywordEdit, c.keyword), type(pageSizeEdit, c.pageSize)};
    // The box is ticked on opening, so one tap leaves the search without a criterion.
    if (!c.byName) steps.push_back(tap(byNameCheck));
    open(then(steps, {tap(searchButton), settle(outcome), tap(cancelButton)}));
    EXPECT_EQ(outcome.box, c.box) << platform::toUtf8(c.keyword);
    EXPECT_EQ(outcome.caption, c.caption);
    EXPECT_EQ(outcome.dialog, *c.box ? -1 : LayoutTemplate::searchResults) << platform::toUtf8(c.keyword);
  }
}

TEST_F(SearchDialogTest, PagesFollowOneRequestUntilTheEndOfTheIndex) {
  platform::WindowView first, second;
  open(then(searching(u"nguyễn", u"2"), {look(first), tap(Results::findNextButton), look(second),
                                          tap(Results::backButton), tap(cancelButton)}));
  // Entries 0 and 2 fill the page of two. Entry 3 has the word in its address alone and is passed
  // over, so Find next gets entry 4 and reaches the end.
  EXPECT_EQ(items(first, Results::resultList),
            (std::vector<std::string>{"0438250001.-Nguyễn Văn An", "0438250003.-Nguyễn Thị Hoa"}));
  // The first line is selected without a tap, and the details belong to it.
  EXPECT_EQ(control(first, Results::resultList).selected, 0);
  EXPECT_EQ(text(first, Results::detailsEdit), "Tên thuê bao: Nguyễn Văn An \r\nĐịa chỉ thuê bao: Hàng Bài-Thành phố Hà Nội");
  EXPECT_EQ(text(first, Results::countEdit), "2");
  EXPECT_TRUE(control(first, Results::findNextButton).enabled);
  EXPECT_EQ(items(second, Results::resultList), std::vector<std::string>{"0438250005.-Nguyễn Hữu Cường"});
  EXPECT_EQ(text(second, Results::countEdit), "1");
  // The run came to the end of the index, so there is nothing left to continue with.
  EXPECT_FALSE(control(second, Results::findNextButton).enabled);
  EXPECT_TRUE(boxTexts().empty());
}

TEST_F(SearchDialogTest, FindNextThatFindsNothingKeepsThePageAndShowsTheRunsCount) {
  platform::WindowView after;
  // Three matches fill the page at entry 4 while entry 5 is still unread, so Find next is enabled,
  // yet finds nothing.
  open(then(searching(u"nguyễn", u"3"), {select(Results::resultList, 2), tap(Results::findNextButton), answer(),
                                          look(after), tap(Results::backButton), tap(cancelButton)}));
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Không tìm thêm được kết quả nào!"});
  EXPECT_EQ(items(after, Results::resultList).size(), 3u);
  EXPECT_EQ(control(after, Results::resultList).selected, 2);
  EXPECT_EQ(text(after, Results::detailsEdit),
            "Tên thuê bao: Nguyễn Hữu Cường \r\nĐịa chỉ thuê bao: Tràng Tiền-Thành phố Hà Nội");
  // The count is that of the last run, 0, although three lines are still listed.
  EXPECT_EQ(text(after, Results::countEdit), "0");
  EXPECT_FALSE(control(after, Results::findNextButton).enabled);
}

TEST_F(SearchDialogTest, SortedLinesShowTheDetailsOfTheResultTheyWereMadeFrom) {
  SubscriberRecord own{};
  // The private entry is under code 8 while the search runs on code 4: private matches are found
  // whatever province is chosen.
  own.areaCode = 8;
  own.localNumber = 38220000;
  // copy writes no terminating zero; the zeroed record supplies it.
  std::u16string(u"Nguyễn Riêng").copy(own.name, 100);
  std::u16string(u"Hẻm 5").copy(own.address, 100);
  ASSERT_NE(appendPrivate(u"\\DB", own), 0);
  platform::WindowView w, chosen;
  // The private match takes a place of the page.
  open(then(searching(u"nguyễn", u"3"), {look(w), select(Results::resultList, 2), look(chosen),
                                          tap(Results::backButton), tap(cancelButton)}));
  // The private result comes first in the results but its line sorts after area 04's.
  EXPECT_EQ(SearchResults::instance().records[0].localNumber, 38220000);
  EXPECT_EQ(items(w, Results::resultList),
            (std::vector<std::string>{"0438250001.-Nguyễn Văn An", "0438250003.-Nguyễn Thị Hoa",
                                      "0838220000.-Nguyễn Riêng"}));
  // The province in the details comes from the record's own code, not from the row that was
  // searched.
  EXPECT_EQ(text(chosen, Results::detailsEdit), "Tên thuê bao: Nguyễn Riêng \r\nĐịa chỉ thuê bao: Hẻm 5-TP Hồ Chí Minh");
}

TEST_F(SearchDialogTest, CaptionOfTheDetailsShowsInPortraitOnly) {
  platform::WindowView portrait, landscape, back;
  open(then(searching(u"nguyễn"), {look(portrait), [] { platform::rotateScreen(); }, look(landscape),
                                   [] { platform::rotateScreen(); }, look(back), tap(Results::backButton),
                                   tap(cancelButton)}));
  // The landscape template has no place for the caption, so it is hidden on the turn and must
  // return with portrait, while lines and selection stay.
  EXPECT_TRUE(control(portrait, Results::detailsCaption).visible);
  EXPECT_FALSE(control(landscape, Results::detailsCaption).visible);
  EXPECT_TRUE(control(back, Results::detailsCaption).visible);
  EXPECT_EQ(items(landscape, Results::resultList), items(portrait, Results::resultList));
  EXPECT_EQ(control(landscape, Results::resultList).selected, 0);
}

TEST_F(SearchDialogTest, RowsSharingACodeSearchTheSameFilesUnderTheirOwnName) {
  lay(23, {{381234, u"Lò Văn Pọm", u"Mường Thanh"}});
  platform::WindowView w;
  open(then(searching(u"pọm", u"10", 3), {look(w), tap(Results::backButton), tap(cancelButton)}));
  EXPECT_EQ(SearchRequest::instance().provinceIndex, 7);
  EXPECT_EQ(SearchRequest::instance().areaCode, 23);
  EXPECT_EQ(text(w, Results::detailsEdit), "Tên thuê bao: Lò Văn Pọm \r\nĐịa chỉ thuê bao: Mường Thanh-Lai Châu");
}

TEST_F(SearchDialogTest, NewSearchStartsAtTheFirstEntryAndRunsUnderTheWaitCursor) {
  std::vector<std::string> cursors;
  // Notes the cursor's name at every change, so the order of wait and arrow can be checked after
  // the run.
  const int token = platform::addChangeListener([&cursors](const platform::Change& change) {
    if (change.kind == platform::ChangeKind::cursor) cursors.push_back(platform::model::cursorName());
  });
  platform::WindowView again;
  // With a page of one, a search that carried on from the last request would show entry 2; the
  // second one must show entry 0 again.
  open(then(searching(u"nguyễn", u"1"),
            {tap(Results::backButton), tap(searchButton), look(again), tap(Results::backButton), tap(cancelButton)}));
  // The listener holds a reference to the local vector, so it is removed before the test ends.
  platform::removeChangeListener(token);
  EXPECT_EQ(items(again, Results::resultList), std::vector<std::string>{"0438250001.-Nguyễn Văn An"});
  // One pair for each of the two searches: the arrow is back before the results are used.
  EXPECT_EQ(cursors, (std::vector<std::string>{"wait", "arrow", "wait", "arrow"}));
}

TEST_F(SearchDialogTest, WithoutProvincesSearchIsDisabledAndTheTitleOkFindsNothing) {
  // Without the data folder no province has files, so the combo is empty.
  std::filesystem::remove_all(dataFolder());
  platform::WindowView w;
  Outcome outcome;
  // The disabled button cannot be tapped, but the title bar's OK still reaches the dialog. It must
  // end with no box and the search dialog still in front.
  open({look(w), type(keywordEdit, u"nguyễn"), titleOk(), settle(outcome), tap(cancelButton)});
  EXPECT_TRUE(items(w, provinceCombo).empty());
  EXPECT_FALSE(control(w, searchButton).enabled);
  EXPECT_EQ(outcome.box, "");
  EXPECT_EQ(outcome.dialog, LayoutTemplate::extendedSearch);
}

TEST_F(SearchDialogTest, CallNeedsAChosenLineAndDialsItsDigitsAfterThePrompt) {
  // Page size 0 ends the page after the first entry, which does not match: no line at all.
  open(then(searching(u"cường", u"0"), {tap(Results::callButton), answer(), tap(Results::findNextButton),
                                         tap(Results::backButton), tap(cancelButton)}));
  // The log holds a single text, so Find next on the empty page added no box of its own.
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Chưa chọn thuê bao "});
  std::vector<std::string> prompts;
  open(then(searching(u"cường", u"5"), {tap(Results::callButton),
                                         [&prompts] {
                                           // The texts are copied while the prompt is up, and the
                                           // step then answers it with Cancel.
                                           for (const auto& b : platform::model::messageBoxes())
                                             prompts.push_back(platform::toUtf8(b.text));
                                           platform::input::answer(IDCANCEL);
                                         },
                                         tap(Results::backButton), tap(cancelButton)}));
  // Entry 4 is the one match and is selected from the start; the prompt has the part of its line
  // before the dot.
  EXPECT_EQ(prompts, std::vector<std::string>{"Gọi 0438250005?"});
}

}  // namespace
