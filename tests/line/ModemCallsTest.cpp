// Which of a modem's calls the device shows and what the call log keeps, when calls overlap
// and when the modem's reports come in an awkward order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phone/CallLogStore.h"
#include "platform/DeviceFixture.h"
#include "platform/Telephony.h"
#include "platform/Utf.h"
#include "telephony/modemmanager/ModemCalls.h"

namespace {

using namespace platform::telephony::modemmanager;
namespace telephony = platform::telephony;

// Feeds ModemCalls the modem's reports by hand, in the order each test needs, and checks the
// phone's state and the stored log. The log lines expected here use kind 0 for an incoming call
// that was not answered, 1 for one that was, and 2 for an outgoing one.
class ModemCallsTest : public devicetest::DeviceFixture {
 protected:
  // The log as "kind number" lines.
  std::vector<std::string> logged() {
    std::vector<std::string> out;
    for (const auto& record : platform::phone::readCallLog().value_or(std::vector<platform::phone::CallRecord>{}))
      out.push_back(std::to_string(record.kind) + " " + platform::toUtf8(record.number.value_or(u"")));
    return out;
  }

  ModemCalls calls;
};

// The end and the removal arrive while direction and number are still unknown, so nothing can be
// logged yet. The call has to be remembered past its removal until described supplies them.
TEST_F(ModemCallsTest, ACallDeletedBeforeItsPropertiesCameIsLoggedWhenTheyCome) {
  calls.added("/c/1");
  calls.stateChanged("/c/1", callTerminated);
  calls.removed("/c/1");
  EXPECT_TRUE(logged().empty());
  // This late report still says ringing. The call must be logged as missed and forgotten, and must
  // not bring the phone out of idle.
  calls.described("/c/1", directionIncoming, callRingingIn, u"0438251234");
  EXPECT_EQ(logged(), std::vector<std::string>{"0 0438251234"});
  EXPECT_FALSE(calls.has("/c/1"));
  EXPECT_EQ(telephony::callState(), telephony::CallState::idle);
}

TEST_F(ModemCallsTest, AWaitingCallAnsweredMeanwhileIsShownConnectedWhenTheFirstEnds) {
  calls.described("/c/1", directionIncoming, callRingingIn, u"0838225678");
  EXPECT_EQ(telephony::callState(), telephony::CallState::offering);
  calls.stateChanged("/c/1", callActive);
  // A waiting call does not take the place of the one shown.
  calls.described("/c/2", directionIncoming, callWaiting, u"0438251234");
  EXPECT_EQ(telephony::currentNumber(), u"0838225678");
  // The person takes the second call on the phone: the first is held, the second active.
  calls.stateChanged("/c/1", callHeld);
  calls.stateChanged("/c/2", callActive);
  // The shown call stays the first even though it is now held and the other active; it changes
  // only when the first ends.
  EXPECT_EQ(calls.shownPath(), "/c/1");
  calls.stateChanged("/c/1", callTerminated);
  EXPECT_EQ(calls.shownPath(), "/c/2");
  // The second call was answered while it was not shown, so it must appear as connected at once
  // and not as offering.
  EXPECT_EQ(telephony::callState(), telephony::CallState::connected);
  EXPECT_EQ(telephony::currentNumber(), u"0438251234");
  calls.removed("/c/2");
  EXPECT_EQ(telephony::callState(), telephony::CallState::idle);
  // Both count as answered, in the order in which they ended.
  EXPECT_EQ(logged(), (std::vector<std::string>{"1 0838225678", "1 0438251234"}));
}

TEST_F(ModemCallsTest, ACallThatNeverStartedIsNoCallAndTheModemGoingAwayEndsTheRest) {
  // An outgoing call in the unknown state leaves the phone idle, and its removal leaves no log
  // line: the number occurs just once in the log below, for the second call.
  calls.described("/c/1", directionOutgoing, callUnknown, u"0438251234");
  EXPECT_EQ(telephony::callState(), telephony::CallState::idle);
  calls.removed("/c/1");
  calls.described("/c/2", directionOutgoing, callDialing, u"0438251234");
  EXPECT_EQ(telephony::callState(), telephony::CallState::dialing);
  calls.described("/c/3", directionIncoming, callWaiting, u"0838225678");
  // The modem goes away with one call dialing and one waiting. Both are ended and logged, the
  // waiting one as missed, though it was not the one shown.
  calls.clear();
  EXPECT_EQ(telephony::callState(), telephony::CallState::idle);
  EXPECT_EQ(calls.size(), 0u);
  EXPECT_EQ(logged(), (std::vector<std::string>{"2 0438251234", "0 0838225678"}));
}

}  // namespace
