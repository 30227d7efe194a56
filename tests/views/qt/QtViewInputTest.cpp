// A person drives the sample program through the desktop window: clicks, keys, the input
// method, the menu bar, message boxes, the title bar's OK, the tray, rotation and the phone.

#include <QCheckBox>
#include <QComboBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>

#include "QtViewFixture.h"
#include "SampleProgram.h"
#include "device/phone.h"
#include "platform/ProgramSwitches.h"
#include "platform/Telephony.h"

namespace {

using namespace qtviewtest;
using platform::input::Key;

// Every test here gives the sample program a list of steps. Input sent in one step is dispatched
// by the device's loop before the next step starts, so a step usually checks what the step before
// it did and then sends new input. Checking a control's text in the same step as the click that
// changes it would read the old state.
class QtViewInput : public QtViewTest {
 protected:
  // The resources are registered first because the entry needs their module handle. The sample's
  // own exit value comes back, which the menu test uses to tell how the program ended.
  int runSample(std::vector<std::function<void()>> steps, bool refresh = true) {
    HINSTANCE module = registerResources(sample::resources());
    return runSteps([module] { return sample::run(module); }, std::move(steps), refresh);
  }

  // The point of a line of the sample's list.
  QPoint listLine(int index) {
    const auto* front = screen()->scene().frontWindow();
    auto list = control(sample::colourList);
    if (!front || !list) return {};
    const QRect r = views::qt::screenRect(front->view, *list);
    return screen()->toWidget(QPoint(r.center().x(), r.top() + 1 + list->itemHeight * index + list->itemHeight / 2));
  }
};

// Text, focus, a button, a list line and a check box are each driven by a real mouse or key event
// on the screen widget, and read back from the model one step later.
TEST_F(QtViewInput, ClicksAndTypingReachTheControls) {
  runSample({
      [&] {
        clickControl(sample::nameEdit);
        QTest::keyClicks(screen(), "Anna");
      },
      [&] {
        EXPECT_EQ(textOf(sample::nameEdit), u"Anna");
        EXPECT_TRUE(control(sample::nameEdit)->focused);
        // Both inputs go out in one step and keep their order: the Backspace turns "Anna" into
        // "Ann" before the button reads the edit, hence the greeting "Hello, Ann".
        QTest::keyClick(screen(), Qt::Key_Backspace);
        clickControl(sample::greetButton);
      },
      [&] {
        EXPECT_EQ(textOf(sample::resultText), u"Hello, Ann");
        click(listLine(2));
      },
      [&] {
        EXPECT_EQ(control(sample::colourList)->selected, 2);
        EXPECT_EQ(textOf(sample::resultText), u"colour 2");
        clickControl(sample::rememberCheck);
      },
      [&] { EXPECT_TRUE(control(sample::rememberCheck)->checked); },
  });
}

TEST_F(QtViewInput, EditingAtTheCaretWithTheDesktopsKeysAndClipboard) {
  // The caret is read as the end of the selection. With nothing selected, start and end are the
  // same position.
  auto caretAt = [this] { return control(sample::nameEdit)->selectionEnd; };
  QImage atEnd;
  runSample({
      [&] {
        clickControl(sample::nameEdit);
        QTest::keyClicks(screen(), "Anna");
      },
      [&] {
        atEnd = shot();
        QTest::keyClick(screen(), Qt::Key_Home);
        QTest::keyClicks(screen(), "X");
      },
      [&] {
        EXPECT_EQ(textOf(sample::nameEdit), u"XAnna");
        EXPECT_EQ(caretAt(), 1);
        EXPECT_NE(shot(), atEnd);  // the caret is drawn where it is
        // In "XAnna" the caret goes from 1 to 3, and Backspace takes the "n" before it. That
        // leaves "XAna" with the caret at 2.
        QTest::keyClick(screen(), Qt::Key_Right);
        QTest::keyClick(screen(), Qt::Key_Right);
        QTest::keyClick(screen(), Qt::Key_Backspace);
      },
      [&] {
        EXPECT_EQ(textOf(sample::nameEdit), u"XAna");
        EXPECT_EQ(caretAt(), 2);
        // Delete takes the character after the caret, the "n" at index 2, and End then moves to 3,
        // the length of "XAa".
        QTest::keyClick(screen(), Qt::Key_Delete);
        QTest::keyClick(screen(), Qt::Key_End);
      },
      [&] {
        EXPECT_EQ(textOf(sample::nameEdit), u"XAa");
        EXPECT_EQ(caretAt(), 3);
        // Selecting everything prepares the paste: all of 0 to 3 is selected, so the clipboard
        // text must replace "XAa" and not be added to it.
        QTest::keyClick(screen(), Qt::Key_A, Qt::ControlModifier);
      },
      [&] {
        EXPECT_EQ(control(sample::nameEdit)->selectionStart, 0);
        EXPECT_EQ(caretAt(), 3);
        // A paste replaces the selection; a one-line edit takes no line break.
        QGuiApplication::clipboard()->setText(QString::fromUtf8("Bi\xCC\x80nh\nMinh"));
        QTest::keyClick(screen(), Qt::Key_V, Qt::ControlModifier);
      },
      [&] {
        // The clipboard held "i" and a combining grave accent as two characters and a line break
        // after "Bình". The edit has them as one "ì" and no break, so the text is 8 characters
        // long and the caret stands at 8.
        EXPECT_EQ(textOf(sample::nameEdit), u"BìnhMinh");
        EXPECT_EQ(caretAt(), 8);
        QTest::keyClick(screen(), Qt::Key_Home);
        QTest::keyClick(screen(), Qt::Key_Backspace);  // nothing before the caret
      },
      [&] {
        EXPECT_EQ(textOf(sample::nameEdit), u"BìnhMinh");
        EXPECT_EQ(caretAt(), 0);
        // A click puts the caret where it is: at the end, then between "Bình" and "Minh".
        const auto* front = screen()->scene().frontWindow();
        const QRect r = views::qt::screenRect(front->view, *control(sample::nameEdit));
        // Two pixels inside the right edge is well past the end of this short text, so the nearest
        // caret position is the last one.
        click(screen()->toWidget(QPoint(r.right() - 2, r.center().y())));
      },
      [&] {
        EXPECT_EQ(caretAt(), 8);
        const auto* front = screen()->scene().frontWindow();
        const QRect r = views::qt::screenRect(front->view, *control(sample::nameEdit));
        // The font is taken at scale 1 because the sum is done in the device's own pixels;
        // toWidget converts the point afterwards. The left edge plus 2 plus the width of "Bình" is
        // the border between the fourth and fifth characters, so the caret must land at 4.
        const QFontMetrics m(views::qt::deviceFont(1));
        click(screen()->toWidget(QPoint(r.left() + 2 + m.horizontalAdvance(QString::fromUtf8("Bình")), r.center().y())));
      },
      [&] { EXPECT_EQ(caretAt(), 4); },
  });
}

// Two input method events are sent by hand: one with text still being composed, which must leave
// the edit empty, and one that commits it.
TEST_F(QtViewInput, TheInputMethodsTextArrivesComposed) {
  runSample({
      [&] {
        clickControl(sample::nameEdit);
        QInputMethodEvent preedit(QString::fromUtf8("Nguye\xCC\x82"), {});
        QCoreApplication::sendEvent(screen(), &preedit);
      },
      [&] {
        EXPECT_EQ(textOf(sample::nameEdit), u"");  // text still being composed is not typed
        QInputMethodEvent commit;
        // The commit string spells the vowel as "e" and two combining marks, 8 characters in all.
        // The edit must hold the composed form, 6 characters with U+1EC5 as one of them.
        commit.setCommitString(QString::fromUtf8("Nguye\xCC\x82\xCC\x83n"));
        QCoreApplication::sendEvent(screen(), &commit);
      },
      [&] { EXPECT_EQ(textOf(sample::nameEdit), u"Nguy\u1EC5n"); },
  });
}

// One run through the bar's menu, the message box it opens and the soft keys. Each step needs the
// state the last one left, and the final F2 must end the program itself, since the exit value is
// checked after the run.
TEST_F(QtViewInput, MenuBarDropDownAndMessageBox) {
  // The sample's Quit ends it with 3, a close request with 1.
  const int result = runSample({
      [&] { click(devicePoint(screen()->layout().menuButtons.at(0))); },
      [&] {
        const auto& items = screen()->layout().menuItems;
        // A failed ASSERT returns from this step's lambda only. The later steps still run, so one
        // broken step can bring further failures after it.
        ASSERT_EQ(items.size(), 3u);
        const QImage image = shot();
        // Two pixels are cut from each side to leave the menu's frame out. Half is enough, as the
        // text of the items covers part of the white.
        EXPECT_GT(share(image, screen()->layout().menu.adjusted(2, 2, -2, -2), Qt::white), 0.5);
        click(devicePoint(items.at(1).rect));  // "Ask"
      },
      [&] {
        ASSERT_EQ(platform::model::messageBoxes().size(), 1u);
        EXPECT_TRUE(screen()->layout().menu.isEmpty());
        const auto& buttons = screen()->layout().boxButtons;
        ASSERT_EQ(buttons.size(), 2u);
        // A click beside the box reaches nothing under it.
        clickControl(sample::greetButton);
        click(devicePoint(buttons.at(0).second));
      },
      [&] {
        EXPECT_TRUE(platform::model::messageBoxes().empty());
        EXPECT_EQ(textOf(sample::resultText), u"yes");
        // The soft keys: F1 opens the left button's menu and closes it again.
        QTest::keyClick(screen(), Qt::Key_F1);
        // The menu is checked right after the key, without a turn of the device's loop between
        // them.
        EXPECT_EQ(screen()->layout().menuItems.size(), 3u);
        QTest::keyClick(screen(), Qt::Key_F1);
        EXPECT_TRUE(screen()->layout().menu.isEmpty());
        QTest::keyClick(screen(), Qt::Key_F2);  // "Quit"
      },
  });
  EXPECT_EQ(result, 3);
}

TEST_F(QtViewInput, KeysOnTheWindowAndOnTheKeyboard) {
  runSample({
      [&] { QTest::mouseClick(window()->keyButton(Key::returnKey), Qt::LeftButton); },
      [&] {
        // The window's Return button reached the program as its hotkey and not as a key typed into
        // a control.
        EXPECT_EQ(textOf(sample::resultText), u"hotkey 1");
        click(listLine(0));
      },
      [&] {
        QTest::keyClick(screen(), Qt::Key_Down);
        QTest::mouseClick(window()->keyButton(Key::down), Qt::LeftButton);
      },
      [&] { EXPECT_EQ(control(sample::colourList)->selected, 2); },
  });
}

TEST_F(QtViewInput, RotateTurnsTheScreenAndTheWindow) {
  runSample({
      [&] {
        EXPECT_EQ(screen()->image().size(), QSize(240, 320));
        QTest::mouseClick(window()->rotateButton(), Qt::LeftButton);
      },
      [&] {
        // The turn must show everywhere: in the model, the widget's width, the program's own text,
        // the drawn image and the layout of the bars.
        EXPECT_EQ(platform::model::screen().width, 320);
        EXPECT_EQ(screen()->scale(), 1);
        EXPECT_GE(screen()->width(), 320);
        EXPECT_EQ(textOf(sample::sizeText), u"320x188");
        const QImage image = shot();
        EXPECT_EQ(image.size(), QSize(320, 240));
        // QRect's right is the last column inside the rectangle, so 319 means that the button ends
        // flush with a screen 320 wide.
        EXPECT_EQ(screen()->layout().menuButtons.back().right(), 319);
        // The dialog fills the width: its white reaches the right edge under the top bar.
        EXPECT_EQ(image.pixelColor(318, 60), QColor(Qt::white));
      },
  });
}

TEST_F(QtViewInput, TitleBarOkHidesAndTheTrayIconBringsBack) {
  runSample({
      [&] {
        // An empty rectangle here would make the click below land on no button at all, so the step
        // stops first.
        ASSERT_FALSE(screen()->layout().done.isEmpty());
        click(devicePoint(screen()->layout().done));
      },
      [&] {
        // OK only hides the dialog. The program runs on with no window in front, and its tray icon
        // is the way back.
        EXPECT_EQ(screen()->scene().front, nullptr);
        ASSERT_EQ(screen()->layout().tray.size(), 1u);
        EXPECT_EQ(screen()->layout().tray[0].first, sample::trayIconId);
        click(devicePoint(screen()->layout().tray[0].second));
      },
      [&] {
        ASSERT_NE(screen()->scene().front, nullptr);
        EXPECT_EQ(textOf(sample::resultText), u"tray");
      },
  });
}

// Two calls are made from the panel: one is answered and hung up, the other is hung up while still
// ringing. The call log is read at the end.
TEST_F(QtViewInput, ThePhonePanelRingsAnswersAndHangsUp) {
  auto phone = [this] { return window()->phone(); };
  runSample({
      [&] {
        QTest::keyClicks(phone()->numberField(), "0438251234");
        QTest::mouseClick(phone()->ringButton(), Qt::LeftButton);
      },
      [&] {
        EXPECT_EQ(platform::telephony::callState(), platform::telephony::CallState::offering);
        EXPECT_EQ(platform::telephony::currentNumber(), u"0438251234");
        EXPECT_EQ(screen()->scene().front, platform::telephony::callWindow());
        EXPECT_TRUE(phone()->callLabel()->text().contains(QStringLiteral("offering")));
        EXPECT_TRUE(phone()->windowLabel()->text().endsWith(QStringLiteral("shown")));
        // A second ring while one is up says why not.
        phone()->ringButton()->setEnabled(true);
        // The button was enabled by hand because a disabled one ignores clicks. The click now gets
        // through, and the reason for the refusal appears in the window's outcome text.
        QTest::mouseClick(phone()->ringButton(), Qt::LeftButton);
      },
      [&] {
        EXPECT_EQ(window()->outcome()->text(), QStringLiteral("a call is already up"));
        QTest::mouseClick(phone()->answerButton(), Qt::LeftButton);
      },
      [&] {
        EXPECT_EQ(platform::telephony::callState(), platform::telephony::CallState::connected);
        QTest::mouseClick(phone()->hangUpButton(), Qt::LeftButton);
      },
      [&] {
        EXPECT_EQ(platform::telephony::callState(), platform::telephony::CallState::idle);
        EXPECT_EQ(platform::telephony::callWindow(), nullptr);
        EXPECT_TRUE(phone()->windowLabel()->text().endsWith(QStringLiteral("none")));
        // A caller with a name from the network.
        phone()->numberField()->setText(QStringLiteral("0838225678"));
        // Only this second call has a name, so finding the name in the log later shows that the
        // entry is this call's, although it was never answered.
        phone()->nameField()->setText(QString::fromUtf8("Chị Mai"));
        QTest::mouseClick(phone()->ringButton(), Qt::LeftButton);
      },
      [&] {
        EXPECT_EQ(platform::telephony::callState(), platform::telephony::CallState::offering);
        QTest::mouseClick(phone()->hangUpButton(), Qt::LeftButton);
      },
      [&] {
        HANDLE log = nullptr;
        ASSERT_EQ(PhoneOpenCallLog(&log), S_OK);
        CallLogEntry entry{};
        // The structure's size is filled in before the first read, as the call log functions
        // expect of the caller.
        entry.cbSize = sizeof entry;
        // The loop overwrites this on each entry, so it ends as the name of the last entry read.
        // An entry without a name counts as an empty one.
        std::u16string lastName;
        while (PhoneGetCallLogEntry(log, &entry) == S_OK) lastName = entry.pszName ? entry.pszName : u"";
        PhoneCloseCallLog(log);
        EXPECT_EQ(lastName, u"Chị Mai");
      },
  });
}

// The window draws each change of the call as it happens, whoever made it: nothing reads the
// model for it between the steps.
TEST_F(QtViewInput, TheWindowFollowsTheCallWithoutFurtherInput) {
  auto phone = [this] { return window()->phone(); };
  // The screen as drawn now is the screen as the model has it now.
  auto drawnAsTheModelIs = [this] {
    // The image is kept before the refresh and compared by its pixels afterwards. They are equal
    // only if the window had already drawn the model's present state by itself.
    const QImage drawn = screen()->image();
    view.refresh();
    return drawn == screen()->image();
  };
  auto callLabel = [&] { return phone()->callLabel()->text().toStdString(); };
  // A script command changes the call without touching the panel's buttons. An empty error means
  // that the command was accepted.
  auto run = [](const char* line) { EXPECT_EQ(platform::script::runCommand(line).error, ""); };
  // The false at the end of this call stops the refresh that runSteps makes before each step. With
  // it on, the labels would be brought up to date by the test and prove nothing.
  runSample(
      {
          [&] {
            QTest::keyClicks(phone()->numberField(), "0438251234");
            QTest::mouseClick(phone()->ringButton(), Qt::LeftButton);
          },
          [&] {
            EXPECT_EQ(callLabel(), "Call: offering, 0438251234");
            EXPECT_TRUE(phone()->windowLabel()->text().endsWith(QStringLiteral("shown")));
            EXPECT_TRUE(drawnAsTheModelIs());
            QTest::mouseClick(phone()->answerButton(), Qt::LeftButton);
          },
          [&] {
            EXPECT_EQ(callLabel(), "Call: connected, 0438251234");
            EXPECT_FALSE(phone()->answerButton()->isEnabled());
            EXPECT_TRUE(drawnAsTheModelIs());
            // Each script command in this test is followed by an empty step, which gives the
            // device's loop one more turn before the result is checked.
            run("hangup");
          },
          [&] {},
          [&] {
            EXPECT_EQ(callLabel(), "Call: idle");
            EXPECT_TRUE(phone()->windowLabel()->text().endsWith(QStringLiteral("none")));
            EXPECT_TRUE(phone()->ringButton()->isEnabled());
            EXPECT_TRUE(drawnAsTheModelIs());
            run("ring 0838225678");
          },
          [&] {},
          [&] {
            EXPECT_EQ(callLabel(), "Call: offering, 0838225678");
            EXPECT_TRUE(drawnAsTheModelIs());
            run("answer");
          },
          [&] {},
          [&] {
            EXPECT_EQ(callLabel(), "Call: connected, 0838225678");
            EXPECT_TRUE(drawnAsTheModelIs());
            QTest::mouseClick(phone()->hangUpButton(), Qt::LeftButton);
          },
          [&] {
            EXPECT_EQ(callLabel(), "Call: idle");
            EXPECT_TRUE(drawnAsTheModelIs());
          },
      },
      false);
}

// The program's switches: one box each, set on the device's loop, drawn from its state. The
// switch is there before any window is made, as a program registers its own.
bool switchOn = false;
// While this is set, the switch's setter reports failure and leaves switchOn alone.
bool switchRefuses = false;
// Registering happens while the program's globals are set up, before any fixture makes a window.
// The comma expression exists only to give the constant a value. The setter uses the same form: it
// stores the value and then answers true.
[[maybe_unused]] const bool switchRegistered = (platform::registerProgramSwitch(
    {"Test switch", [] { return switchOn; }, [](bool value) { return switchRefuses ? false : (switchOn = value, true); }}),
    true);

TEST_F(QtViewInput, ThePhonePanelOffersTheProgramsSwitches) {
  bool& on = switchOn;
  bool& refuse = switchRefuses;
  // The box is later fetched as the last one in the list, which is the test's own switch because
  // there is exactly one.
  ASSERT_EQ(window()->phone()->switchBoxes().size(), 1u);
  auto box = [this] { return window()->phone()->switchBoxes().back(); };
  // On the box's indicator: a check box takes clicks on its indicator and its label only.
  auto tick = [&] { QTest::mouseClick(box(), Qt::LeftButton, {}, QPoint(6, box()->height() / 2)); };
  runSample({
      [&] {
        EXPECT_EQ(box()->text(), QStringLiteral("Test switch"));
        EXPECT_FALSE(box()->isChecked());
        tick();
      },
      [&] {
        EXPECT_TRUE(on);
        EXPECT_TRUE(box()->isChecked());
        // The flag is raised before the click and stays up, since the setter runs later on the
        // device's loop. Qt has unticked the box by then, so it must be drawn ticked again.
        refuse = true;
        tick();
      },
      [&] {
        EXPECT_TRUE(on);
        EXPECT_TRUE(box()->isChecked()) << "drawn from the program's state, not the click";
        EXPECT_EQ(window()->outcome()->text(), QStringLiteral("the program could not change it"));
      },
  });
}

TEST_F(QtViewInput, ThePhonePanelShowsTheLineAndKeepsOneForTheNextStart) {
  auto* phone = window()->phone();
  runSample({
      [&] {
        EXPECT_EQ(phone->lineLabel()->text(), QStringLiteral("Line: emulated ready"));
        EXPECT_EQ(phone->keptLineChoice()->currentText(), QStringLiteral("emulated"));
        phone->keptLineChoice()->setCurrentText(QStringLiteral("modemmanager:0"));
        QTest::mouseClick(phone->keepLineButton(), Qt::LeftButton);
      },
      [&] {
        // The choice is read back from the telephony side and not from the combo box, so it is
        // known to have been stored.
        EXPECT_EQ(platform::telephony::keptLineChoice(), "modemmanager:0");
        phone->keptLineChoice()->setCurrentText(QStringLiteral("pots"));
        QTest::mouseClick(phone->keepLineButton(), Qt::LeftButton);
      },
      [&] {
        // The unknown "pots" is refused and the choice kept earlier stays in place. The outcome
        // text names the refused value.
        EXPECT_EQ(platform::telephony::keptLineChoice(), "modemmanager:0");
        EXPECT_TRUE(window()->outcome()->text().contains(QStringLiteral("not pots"))) << window()->outcome()->text().toStdString();
      },
  });
}

}  // namespace

namespace {

TEST(QtViewScale, TheScreenIsDrawnAtTheLargestWholeFactorThatFits) {
  // Plain division is not the whole rule. 1016 / 320 is 3.175 but gives 2, as factor 3 would leave
  // only 56 lines over; 1080 leaves 120 and gives 3. In the same way 736 / 240 gives 2, because 3
  // would leave 16.
  const struct {
    int available;
    int device;
    qreal ratio;
    // The expected factor is never below 1, even with no room at all. A larger screen ratio wins
    // over the fit: 600 lines allow 1, but a ratio of 2 gives 2, and 1.5 also becomes the whole
    // number 2.
    int scale;
  } cases[] = {
      {736, 320, 1, 2},   // a 768-line laptop under its panel
      {600, 320, 1, 1},   {1016, 320, 1, 2}, {1080, 320, 1, 3}, {2160, 320, 1, 6},
      {1080, 640, 1, 1},  {736, 240, 1, 2},  // turned
      {600, 320, 2, 2},   // the screen's own ratio when it is larger
      {600, 320, 1.5, 2}, {0, 320, 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(views::qt::scaleForDesktop(c.available, c.device, c.ratio), c.scale) << c.available << " " << c.device;
  }
}

}  // namespace
