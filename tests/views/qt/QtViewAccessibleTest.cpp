// The screen as assistive technology reads it: each control of the front dialog with its name,
// role, state and value, focus followed as it moves, Tab through the template's order, and the
// caller's entry in the program's popup.

#include <QAccessible>
#include <QApplication>
#include <QAccessibleActionInterface>

#include "QtViewFixture.h"
#include "SampleProgram.h"
#include "app/EntryPoint.h"
#include "app/FirstStartData.h"
#include "resources/ProgramResources.h"

namespace {

using namespace qtviewtest;

class QtViewAccessible : public QtViewTest {
 protected:
  void SetUp() override {
    QtViewTest::SetUp();
    // Assistive technology hears of the focus of the window in use.
    QApplication::setActiveWindow(window());
    screen()->setFocus();
  }
  QAccessibleInterface* screenInterface() { return QAccessible::queryAccessibleInterface(screen()); }
  // The screen's child of that role and name.
  QAccessibleInterface* childNamed(QAccessible::Role role, const QString& name) {
    QAccessibleInterface* s = screenInterface();
    for (int i = 0; s && i < s->childCount(); ++i) {
      QAccessibleInterface* c = s->child(i);
      if (c && c->role() == role && c->text(QAccessible::Name) == name) return c;
    }
    return nullptr;
  }
};

TEST_F(QtViewAccessible, EachControlHasItsNameRoleStateAndValue) {
  HINSTANCE module = registerResources(sample::resources());
  runSteps([module] { return sample::run(module); },
           {
               [&] {
                 QAccessibleInterface* s = screenInterface();
                 ASSERT_NE(s, nullptr);
                 EXPECT_EQ(s->role(), QAccessible::Client);
                 EXPECT_EQ(s->text(QAccessible::Name), QStringLiteral("Sample"));
                 EXPECT_EQ(s->childCount(), 6);
                 EXPECT_EQ(s->child(0)->role(), QAccessible::EditableText);
                 EXPECT_EQ(s->child(2)->role(), QAccessible::List);
                 QAccessibleInterface* greet = childNamed(QAccessible::Button, QStringLiteral("Greet"));
                 ASSERT_NE(greet, nullptr);
                 EXPECT_EQ(s->indexOfChild(greet), 1);
                 EXPECT_FALSE(greet->state().disabled);
                 QAccessibleInterface* remember = childNamed(QAccessible::CheckBox, QStringLiteral("Remember"));
                 ASSERT_NE(remember, nullptr);
                 EXPECT_TRUE(remember->state().checkable);
                 EXPECT_FALSE(remember->state().checked);
                 // Where a person sees it.
                 EXPECT_TRUE(greet->rect().contains(screen()->mapToGlobal(controlPoint(sample::greetButton))));
                 clickControl(sample::nameEdit);
                 QTest::keyClicks(screen(), "Ann");
               },
               [&] {
                 QAccessibleInterface* s = screenInterface();
                 QAccessibleInterface* edit = s->child(0);
                 EXPECT_EQ(edit->text(QAccessible::Value), QStringLiteral("Ann"));
                 EXPECT_TRUE(edit->state().focused);
                 EXPECT_TRUE(edit->state().editable);
                 EXPECT_EQ(s->focusChild(), edit);
                 // Pressing through assistive technology taps the control.
                 childNamed(QAccessible::CheckBox, QStringLiteral("Remember"))
                     ->actionInterface()
                     ->doAction(QAccessibleActionInterface::pressAction());
               },
               [&] {
                 EXPECT_TRUE(childNamed(QAccessible::CheckBox, QStringLiteral("Remember"))->state().checked);
                 clickControl(sample::greetButton);
               },
               [&] {
                 QAccessibleInterface* s = screenInterface();
                 EXPECT_EQ(s->child(4)->role(), QAccessible::StaticText);
                 EXPECT_EQ(s->child(4)->text(QAccessible::Name), QStringLiteral("Hello, Ann"));
                 // Tab from the button reaches the only control that takes it: the edit.
                 QTest::keyClick(screen(), Qt::Key_Tab);
               },
               [&] {
                 EXPECT_TRUE(control(sample::nameEdit)->focused);
                 EXPECT_TRUE(screen()->hasFocus());  // Tab stays on the phone
                 EXPECT_EQ(screenInterface()->focusChild(), screenInterface()->child(0));
                 click(devicePoint(screen()->layout().menuButtons.at(0)));
               },
               [&] {
                 click(devicePoint(screen()->layout().menuItems.at(1).rect));  // "Ask": a message box
               },
               [&] {
                 QAccessibleInterface* s = screenInterface();
                 ASSERT_EQ(s->childCount(), 3);
                 EXPECT_EQ(s->text(QAccessible::Name), QStringLiteral("Sample"));
                 EXPECT_EQ(s->child(0)->text(QAccessible::Name), QStringLiteral("Sure?"));
                 EXPECT_EQ(s->child(1)->role(), QAccessible::Button);
                 s->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
               },
               [&] { EXPECT_EQ(textOf(sample::resultText), u"yes"); },
           });
}

TEST_F(QtViewAccessible, TabGoesThroughTheTemplatesOrderAndTheCallersEntryIsRead) {
  laySampleDirectoryOnFirstStart();
  HINSTANCE module = registerResources(buildProgramResources());
  std::vector<int> order;
  std::vector<std::function<void()>> steps = {
      [&] { EXPECT_EQ(platform::script::runCommand("tray 5000").error, ""); },
      [&] { EXPECT_EQ(platform::script::runCommand("menu 32775").error, ""); },
  };
  // The options dialog: its controls that take the focus, one Tab after another.
  for (int i = 0; i < 11; ++i) {
    steps.push_back([&] {
      // Assistive technology finds the focus where the device has it.
      QAccessibleInterface* focus = screenInterface()->focusChild();
      const auto* focused = screen()->scene().focusedControl();
      order.push_back(focused && focus && focus->state().focused ? focused->id : 0);
      QTest::keyClick(screen(), Qt::Key_Tab);
    });
  }
  steps.push_back([&] { QTest::keyClick(screen(), Qt::Key_Backtab); });
  steps.push_back([&] {
    EXPECT_EQ(screen()->scene().focusedControl()->id, order.back());
    EXPECT_EQ(platform::script::runCommand("tap 2").error, "");
  });
  steps.insert(steps.end(), {
               [&] { EXPECT_EQ(platform::script::runCommand("ring 0438251234").error, ""); },
               [&] { EXPECT_EQ(platform::script::runCommand("key RETURN").error, ""); },
               [&] {
                 // The popup: a screen reader finds the caller's entry among its controls.
                 QAccessibleInterface* s = screenInterface();
                 QString read;
                 for (int i = 0; i < s->childCount(); ++i) read += s->child(i)->text(QAccessible::Value) + "\n";
                 EXPECT_TRUE(read.contains(QStringLiteral("Nguyễn Văn An"))) << read.toStdString();
                 EXPECT_TRUE(read.contains(QStringLiteral("0438251234"))) << read.toStdString();
                 EXPECT_EQ(platform::script::runCommand("hangup").error, "");
               },
           });
  runSteps([module] { return runProgram(module); }, std::move(steps));
  // The dialog opens on its first; Tab goes round the template's order.
  EXPECT_EQ(order, (std::vector<int>{1033, 1035, 1003, 1018, 1019, 1015, 1039, 1, 1020, 2, 1033}));
}

}  // namespace
