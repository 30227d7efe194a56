/*
 * Types numbers, names and addresses into the private subscriber editor and checks the answer in
 * three places: the box shown, the edits afterwards and the store in the data folder. Adding
 * raises a box that a step must answer before the next input, while a successful delete raises
 * none. A refused entry leaves the edits filled and the store as it was; an accepted one empties
 * them and raises the count. One test has a second process hold the store's lock to see the editor
 * fail and recover.
 */
#include "dialogs/PrivateSubscriberDialog.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "ProgramDialogs.h"
#include "directory/PrivateStore.h"
#include "platform/FileLock.h"
#include "resources/PrivateSubscriberResources.h"
#include "resources/ResourceIds.h"

namespace {

using namespace dialogtest;
using namespace PrivateSubscriberControl;

// These say that the number is not valid, that it exists and has to be deleted first, and that the
// update succeeded.
constexpr const char* invalid = "Số máy không hợp lệ";
constexpr const char* duplicate = "Số máy đã có phải xóa trước";
constexpr const char* updated = "Cập nhật thành công";

class PrivateSubscriberDialogTest : public ProgramDialogs {
 protected:
  INT_PTR open(std::vector<Step> steps) {
    return run(LayoutTemplate::privateEditor, privateSubscriberDialogProc, std::move(steps));
  }
  // Steps that add number under row with the given texts.
  static std::vector<Step> adding(int row, std::u16string number, std::u16string name = u"Chị Mai",
                                  std::u16string address = u"Số 3 ngõ 5") {
    // The box raised by the add button is not answered here: the caller appends answer() before
    // any further step.
    return {select(provinceCombo, row), type(numberEdit, number), type(nameEdit, name), type(addressEdit, address),
            tap(addButton)};
  }
  // Takes both lists by value, so a sequence can be extended again and again without changing the
  // one it came from.
  static std::vector<Step> then(std::vector<Step> a, std::vector<Step> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
};

TEST_F(PrivateSubscriberDialogTest, NumbersNeedSixUnitsAndAValueOfAtLeast99999) {
  struct Case {
    std::u16string number;
    // 12345 has five units; 000000 has six but the value 0; 099999 has six and just reaches 99999.
    // 2147483647 is the largest signed 32-bit value, so the number after it is refused.
    bool accepted;
  } cases[] = {{u"12345", false},      {u"000000", false},     {u"099999", true},
               {u"100000", true},      {u"2147483647", true},  {u"2147483648", false},
               {u"99999999999", false}};  // beyond 32 bits: refused rather than stored as another number
  for (const Case& c : cases) {
    // Each case starts without a store, so the count afterwards is 1 or 0 for that case alone.
    std::filesystem::remove(dataFolder() / "UserData.dat");
    platform::WindowView after;
    open(then(adding(0, c.number), {answer(), look(after), tap(cancelButton)}));
    const std::string expected = c.accepted ? updated : invalid;
    EXPECT_EQ(boxTexts(), std::vector<std::string>{expected}) << platform::toUtf8(c.number);
    EXPECT_EQ(privateEntryCount(settings.Path), c.accepted ? 1 : 0);
    // An accepted number empties the edits; a refused one keeps them.
    EXPECT_EQ(text(after, numberEdit), c.accepted ? "" : platform::toUtf8(c.number));
    EXPECT_EQ(text(after, nameEdit), c.accepted ? "" : "Chị Mai");
    EXPECT_EQ(text(after, countEdit), c.accepted ? "1" : "0");
  }
}

TEST_F(PrivateSubscriberDialogTest, NumberIsStoredAsItsValueUnderTheRowsCode) {
  platform::WindowView after;
  // Row 1 stands for code 8, and the leading zero is lost in the value: 012345678 is found as
  // 12345678. Empty name and address are no obstacle.
  open(then(adding(1, u"012345678", u"", u""), {answer(), look(after), tap(cancelButton)}));
  EXPECT_EQ(privateExists(settings.Path, 12345678, 8), 1);
  EXPECT_EQ(privateEntryCount(settings.Path), 1);
  EXPECT_EQ(control(after, provinceCombo).selected, 1);  // the province stays chosen
}

TEST_F(PrivateSubscriberDialogTest, SameNumberTwiceUnderOneCodeIsRefusedUnderTwoCodesStored) {
  platform::WindowView after;
  // The same number goes under rows 0, 1, 6 and 7. Rows 6 and 7 share one code, so the fourth add
  // meets the entry made by the third and is the only one refused.
  std::vector<Step> steps = adding(0, u"38250000");
  for (auto more : {adding(1, u"38250000"), adding(6, u"38250000"), adding(7, u"38250000")})
    steps = then(then(steps, {answer()}), more);
  open(then(steps, {answer(), look(after), tap(cancelButton)}));
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{updated, updated, updated, duplicate}));
  EXPECT_EQ(privateEntryCount(settings.Path), 3);
  EXPECT_EQ(text(after, countEdit), "3");
  EXPECT_EQ(text(after, numberEdit), "38250000");  // the refused number stays typed
}

TEST_F(PrivateSubscriberDialogTest, TitleOkAddsLikeTheButton) {
  // No province is selected here: row 0 is chosen on opening, which puts the number under code 4.
  open({type(numberEdit, u"38251111"), titleOk(), answer(), tap(cancelButton)});
  EXPECT_EQ(boxTexts(), std::vector<std::string>{updated});
  EXPECT_EQ(privateExists(settings.Path, 38251111, 4), 1);
}

TEST_F(PrivateSubscriberDialogTest, DeleteTakesTheTypedNumberSilently) {
  platform::WindowView afterDelete, afterEmptyDelete;
  // Neither delete is followed by answer(), so a box from one of them would block the steps after
  // it. The second runs with an empty number and must leave the count alone.
  open(then(adding(0, u"38250000"), {answer(), type(numberEdit, u"38250000"), tap(deleteButton), look(afterDelete),
                                     type(numberEdit, u""), tap(deleteButton), look(afterEmptyDelete),
                                     tap(cancelButton)}));
  EXPECT_EQ(boxTexts(), std::vector<std::string>{updated});
  EXPECT_EQ(text(afterDelete, countEdit), "0");
  EXPECT_EQ(text(afterDelete, numberEdit), "38250000");
  EXPECT_EQ(text(afterEmptyDelete, countEdit), "0");
  EXPECT_EQ(privateExists(settings.Path, 38250000, 4), 0);
}

TEST_F(PrivateSubscriberDialogTest, OpeningCountsWholeEntriesAndLeavesTheHotkeyDisarmed) {
  // 825 bytes are two whole entries and a rest, and the rest is not counted.
  writeFile("UserData.dat", 825);
  platform::WindowView w;
  open({look(w), tap(cancelButton)});
  EXPECT_EQ(text(w, countEdit), "2");
  EXPECT_EQ(items(w, provinceCombo).size(), 63u);
  EXPECT_EQ(control(w, provinceCombo).selected, 0);
  EXPECT_FALSE(returnHotkeyArmed());
}


// Another process holding the store's lock for longer than a writer waits: the editor says
// so, stores and deletes nothing, and works once the lock is free.
TEST_F(PrivateSubscriberDialogTest, AStoreLockedByAnotherProcessIsToldAndTheEditorStaysUsable) {
  constexpr const char* busy = "Dữ liệu đang được ghi, hãy thử lại sau";
  // This add creates the store with its lock file, which the child opens without creating it, and
  // the entry that the delete below must fail to remove.
  open(then(adding(0, u"38250000"), {answer(), tap(cancelButton)}));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const std::string lockFile = (dataFolder() / ".lock").string();
  pid_t holder = ::fork();
  if (holder == 0) {
    int fd = ::open(lockFile.c_str(), O_RDWR);
    // The write lock covers the first byte of the file. It belongs to the open file description,
    // so it holds until the child's descriptor is closed.
    struct flock slot {};
    slot.l_type = F_WRLCK;
    slot.l_whence = SEEK_SET;
    slot.l_len = 1;
    // The outcome travels through the pipe as one byte, 1 for a lock obtained, and the child then
    // sleeps with the lock in hand.
    char held = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &slot) == 0;
    (void)!::write(ready[1], &held, 1);
    ::pause();
    ::_exit(0);
  }
  char held = 0;
  // Blocks until the child has tried for the lock, so the dialog cannot open too early.
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, 1);
  // The old limit is kept and put back later, as it outlasts this test; 100 ms keeps the two
  // failing waits short.
  const int waitLimit = platform::FileLock::waitLimitMilliseconds();
  platform::FileLock::setWaitLimit(100);
  platform::WindowView after;
  open(then(then(adding(0, u"38251111"), {answer()}),
            {type(numberEdit, u"38250000"), tap(deleteButton), answer(), look(after), tap(cancelButton)}));
  // The first text is from the add before the lock; the add and the delete under it both report
  // the store as busy.
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{updated, busy, busy}));
  EXPECT_EQ(privateEntryCount(settings.Path), 1);
  EXPECT_EQ(text(after, countEdit), "1");
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  // The lock goes when the killed child's descriptors are closed, and waitpid has seen to it that
  // the child is gone before the next add.
  platform::FileLock::setWaitLimit(waitLimit);
  open(then(adding(0, u"38251111"), {answer(), tap(cancelButton)}));
  EXPECT_EQ(privateExists(settings.Path, 38251111, 4), 1);
}

}  // namespace

// Name and address share 198 units of an entry: more is refused with a box of its own and the
// edits keep their text, never stored with the address cut away.
TEST_F(PrivateSubscriberDialogTest, NameAndAddressBeyond198UnitsAreRefusedNotCut) {
  constexpr const char* tooLong = "Tên và địa chỉ thuê bao dài quá 198 ký tự";
  struct Case {
    std::size_t name, address;
    // The sum decides, not either length: 150 + 48 is 198 and fits, 150 + 49 is 199 and does not.
    // An empty partner leaves all 198 units to the other.
    bool accepted;
  } cases[] = {{199, 199, false}, {150, 49, false}, {150, 48, true}, {198, 0, true}, {0, 199, false}};
  for (const Case& c : cases) {
    std::filesystem::remove(dataFolder() / "UserData.dat");
    platform::WindowView after;
    open(then(adding(0, u"38250000", std::u16string(c.name, u'a'), std::u16string(c.address, u'b')),
              {answer(), look(after), tap(cancelButton)}));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{c.accepted ? updated : tooLong}) << c.name << "+" << c.address;
    EXPECT_EQ(privateEntryCount(settings.Path), c.accepted ? 1 : 0);
    // The address comes back in full after a refusal, so the user can shorten it.
    EXPECT_EQ(text(after, addressEdit), c.accepted ? "" : std::string(c.address, 'b'));
  }
}
