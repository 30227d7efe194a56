// Message boxes: modal, pumping, owned, logged and answered.

#include "CoreFixture.h"
#include "platform/Input.h"
#include "platform/Model.h"

namespace {

using namespace coretest;

// Opens message boxes that block their caller and answers them from inside their own pump. A
// StepSource holds the person's steps, so these must be queued before MessageBox is called; it
// returns only once a step has answered. The tests check what the box shows, how it treats its
// owner and what the log keeps.
class CoreMessageBox : public CoreTest {};

TEST_F(CoreMessageBox, ABoxPumpsPostedMessagesAndSourcesAndDisablesItsOwner) {
  HINSTANCE module = moduleWith({{100, smallDialog().build()}});
  int postedSeen = 0;
  Handler proc = [&](HWND, UINT msg, WPARAM, LPARAM) -> INT_PTR {
    if (msg == WM_APP) ++postedSeen;
    return FALSE;
  };
  HWND owner = CreateDialogParam(module, MAKEINTRESOURCE(100), nullptr, handlerProc, param(proc));
  ASSERT_TRUE(owner);
  StepSource person;
  bool ownerEnabledWhileUp = true;
  std::vector<platform::MessageBoxView> up;
  // Nothing pumps before MessageBox does, so seeing this message proves that the box's own loop
  // delivered it.
  PostMessage(owner, WM_APP, 0, 0);
  person.then([&] {
    ownerEnabledWhileUp = IsWindowEnabled(owner);
    up = platform::model::messageBoxes();
    EXPECT_NE(platform::input::tap(IDOK), "");  // the box covers the dialog
    // The box has OK and Cancel only, so Yes is refused and the box stays up for the next answer.
    EXPECT_NE(platform::input::answer(IDYES), "");
    EXPECT_EQ(platform::input::answer(IDCANCEL), "");
  });
  EXPECT_EQ(MessageBox(owner, u"Xóa thuê bao?", u"Hộp", MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
  EXPECT_EQ(postedSeen, 1);
  EXPECT_FALSE(ownerEnabledWhileUp);
  EXPECT_TRUE(IsWindowEnabled(owner));
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].text, u"Xóa thuê bao?");
  EXPECT_EQ(up[0].caption, u"Hộp");
  EXPECT_EQ(up[0].owner, owner);
  EXPECT_TRUE(platform::model::messageBoxes().empty());

  person.then([] { EXPECT_EQ(platform::input::answer(IDCANCEL), "the message box has no such button"); });
  // Closing a box whose only button is OK counts as pressing OK.
  person.then([] { EXPECT_EQ(platform::input::close(), ""); });
  EXPECT_EQ(MessageBox(nullptr, u"Một", u"Hộp", MB_OK), IDOK);

  const auto log = platform::model::takeMessageBoxLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].answer, IDCANCEL);
  EXPECT_EQ(log[1].answer, IDOK);
  EXPECT_EQ(log[1].type, MB_OK);
  EXPECT_TRUE(platform::model::takeMessageBoxLog().empty());
}

TEST_F(CoreMessageBox, BoxesNestAndKindsTheDeviceLacksAreRefused) {
  StepSource person;
  int inner = 0;
  person.then([&] {
    // Queued from within a running step, these two run in the inner box's pump while the outer box
    // waits beneath.
    person.then([] { EXPECT_EQ(platform::model::messageBoxes().size(), 2u); });
    person.then([] { platform::input::answer(IDOK); });
    inner = MessageBox(nullptr, u"trong", u"c", MB_OK);
    platform::input::answer(IDOK);
  });
  EXPECT_EQ(MessageBox(nullptr, u"ngoài", u"c", MB_OKCANCEL), IDOK);
  EXPECT_EQ(inner, IDOK);
  // Refused with 0 at once; no step is queued that could answer it.
  EXPECT_EQ(MessageBox(nullptr, u"?", u"c", MB_YESNO), 0);
}

}  // namespace
