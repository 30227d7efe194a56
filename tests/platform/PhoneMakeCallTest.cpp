/*
 * Calls PhoneMakeCall as a device program does and checks the result in the telephony state, the
 * list of numbers dialled by the program, the line events and the dump. A request that asks for
 * the prompt blocks in a message box, so BoxAnswerer joins the event loop as a source and answers
 * from inside that wait. PhoneDialler opens the monitor line before each test body, and request()
 * builds the argument.
 */
#include <string>
#include <vector>

#include "TelephonyTestDevice.h"
#include "device/phone.h"
#include "device/winuser.h"
#include "platform/EventSource.h"
#include "platform/Input.h"
#include "platform/Model.h"
#include "platform/PhoneSettings.h"
#include "platform/Script.h"
#include "platform/Telephony.h"

namespace telephony = platform::telephony;

namespace {

// Answers every message box that comes up, as a person would, and notes what it said.
class BoxAnswerer : public platform::EventSource {
 public:
  // Registers its own address, so the object must stay in scope for the whole of the call that
  // brings up the box; the destructor takes it out again.
  explicit BoxAnswerer(int answer) : answer(answer) { platform::addEventSource(this); }
  ~BoxAnswerer() override { platform::removeEventSource(this); }
  // A timeout of zero keeps the loop from sleeping, so an open box is noticed on its next turn.
  int timeoutMs() const override { return 0; }
  bool dispatchReady() override {
    std::vector<platform::MessageBoxView> boxes = platform::model::messageBoxes();
    // An answer of 0 marks a box still waiting. One that already has an answer is left alone, so
    // it is neither noted nor answered twice.
    if (boxes.empty() || boxes.front().answer != 0) return false;
    seen.push_back(boxes.front());
    // input::answer returns an error text, so empty means the answer was taken and this source did
    // some work.
    return platform::input::answer(answer).empty();
  }
  int answer;
  std::vector<platform::MessageBoxView> seen;
};

// Stores the caller's pointer, so the number's text must outlive the request.
MakeCallRequest request(LPCWSTR number, DWORD flags) {
  MakeCallRequest r{};
  r.cbSize = sizeof r;
  r.dwFlags = flags;
  r.pszDestAddress = number;
  return r;
}

class PhoneDialler : public TelephonyTestDevice {
 protected:
  void SetUp() override {
    // The base set-up comes first, since the line is opened on the device it prepares.
    TelephonyTestDevice::SetUp();
    ASSERT_TRUE(openMonitorLine());
  }
};

}  // namespace

TEST_F(PhoneDialler, WithoutThePromptTheNumberIsDialledAtOnce) {
  MakeCallRequest r = request(u"0912345678", PMCF_DEFAULT);
  // The other tests send sizeof r, so both sizes have to be accepted.
  r.cbSize = MAKECALLREQUEST_DEVICE_SIZE;  // as a program written for the device sets it
  EXPECT_EQ(PhoneMakeCall(&r), S_OK);
  EXPECT_EQ(telephony::callState(), telephony::CallState::dialing);
  EXPECT_EQ(platform::phone::dialledByProgram(), (std::vector<std::u16string>{u"0912345678"}));
  deliverEvents();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].param1, LINECALLSTATE_DIALING);
  EXPECT_EQ(events[2].param1, LINECALLINFOSTATE_MEDIAMODE);
}

TEST_F(PhoneDialler, ThePromptsOkDialsAndItsCancelDoesNot) {
  struct Case {
    int answer;
    telephony::CallState state;
    std::size_t dialled;
  };
  // Cancel comes first because the dialled list grows over the loop: 0 numbers after Cancel, 1
  // after OK. The other order would leave a call dialling when the second prompt is asked for.
  for (const Case& c : {Case{IDCANCEL, telephony::CallState::idle, 0}, Case{IDOK, telephony::CallState::dialing, 1}}) {
    BoxAnswerer person(c.answer);
    const MakeCallRequest r = request(u"0437654321", PMCF_PROMPTBEFORECALLING);
    // Cancelling is not an error: the call returns S_OK either way, and just the state and the
    // list tell the two apart.
    EXPECT_EQ(PhoneMakeCall(&r), S_OK) << c.answer;
    ASSERT_EQ(person.seen.size(), 1u);
    EXPECT_EQ(person.seen[0].text, u"Gọi 0437654321?");
    // The mask keeps the button set and drops icon and other flags.
    EXPECT_EQ(person.seen[0].type & MB_TYPEMASK, MB_OKCANCEL);
    EXPECT_EQ(telephony::callState(), c.state) << c.answer;
    EXPECT_EQ(platform::phone::dialledByProgram().size(), c.dialled) << c.answer;
  }
}

TEST_F(PhoneDialler, MalformedRequestsAndBusyLinesAreRefused) {
  // Both texts are named locals because the requests below keep pointers to them.
  const std::u16string tooLong(81, u'9');
  const char16_t control[] = u"0912\n345678";
  MakeCallRequest wrongSize = request(u"0912345678", PMCF_DEFAULT);
  wrongSize.cbSize = MAKECALLREQUEST_DEVICE_SIZE - 4;
  const MakeCallRequest refused[] = {
      wrongSize, request(nullptr, PMCF_DEFAULT), request(u"", PMCF_DEFAULT),
      request(tooLong.c_str(), PMCF_DEFAULT), request(control, PMCF_DEFAULT),
  };
  for (const MakeCallRequest& r : refused) EXPECT_EQ(PhoneMakeCall(&r), E_INVALIDARG);
  EXPECT_EQ(PhoneMakeCall(nullptr), E_INVALIDARG);
  EXPECT_EQ(telephony::callState(), telephony::CallState::idle);

  // A ringing call occupies the line, so a well-formed request now gets E_FAIL instead of
  // E_INVALIDARG, and its number is not recorded as dialled.
  ASSERT_EQ(telephony::ring(u"0437654321"), "");
  const MakeCallRequest busy = request(u"0912345678", PMCF_DEFAULT);
  EXPECT_EQ(PhoneMakeCall(&busy), E_FAIL);
  EXPECT_TRUE(platform::phone::dialledByProgram().empty());
}

TEST_F(PhoneDialler, TheDumpShowsThePhone) {
  std::string phone;
  auto readDump = [&] {
    // Cleared first, so that a dump without a phone section gives an empty text and not the
    // previous one.
    phone.clear();
    platform::forEachDumpSection([&](const std::string& key, const std::string& json) {
      if (key == "phone") phone = json;
    });
  };
  readDump();
  EXPECT_EQ(phone, R"({"state":"idle","number":"","name":"","dialled":[],"callWindow":{"exists":false,"visible":false}})");

  const MakeCallRequest r = request(u"0912345678", PMCF_DEFAULT);
  ASSERT_EQ(PhoneMakeCall(&r), S_OK);
  // Hiding the call window must not end the call: the dump still says dialing, and the window
  // exists without being visible.
  ShowWindow(telephony::callWindow(), SW_HIDE);
  readDump();
  EXPECT_EQ(phone,
            R"({"state":"dialing","number":"0912345678","name":"","dialled":["0912345678"],"callWindow":{"exists":true,"visible":false}})");
}
