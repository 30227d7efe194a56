/*
 * Exercises the line API call by call: starting up, negotiating, reading variable-size structures,
 * opening, closing and shutting down. A test fills a TelephonyConfig, hands it to configure and
 * then checks the return codes and outputs of the line calls. configure may run again in mid-test:
 * later calls follow the new settings, while handles already given out stay usable. Structures are
 * read through GuardedBuffer, which catches writes past the size announced to the call.
 */
#include <cstring>
#include <string>
#include <vector>

#include "TelephonyTestDevice.h"
#include "device/tapi.h"
#include "platform/Telephony.h"

using platform::telephony::configure;
using platform::telephony::LineDeviceConfig;
using platform::telephony::TelephonyConfig;

namespace {

// Drops its events, for tests that look only at return codes and outputs.
void ignoreEvent(DWORD, DWORD, DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}

class TelephonyLine : public TelephonyTestDevice {
 protected:
  // Writes the handle into the fixture's app, which the later line calls take, and the device
  // count into the caller's variable.
  LONG initialize(DWORD& devices) { return lineInitialize(&app, nullptr, ignoreEvent, u"test", &devices); }
};

// A buffer of the given total size inside a larger one filled with a marker, so that a
// write past dwTotalSize shows.
template <typename Structure>
struct GuardedBuffer {
  static constexpr BYTE marker = 0xA5;
  // Zeroes the first total bytes and leaves the marker in the 64 after them: with 1292, the guard
  // is bytes 1292 to 1355. total must at least cover the dwTotalSize field, which is set here
  // because the line calls read the buffer's size from it.
  explicit GuardedBuffer(DWORD total) : total(total), bytes(total + 64, marker) {
    std::memset(bytes.data(), 0, total);
    get()->dwTotalSize = total;
  }
  Structure* get() { return reinterpret_cast<Structure*>(bytes.data()); }
  // Sees a stray write only within the 64 guard bytes, and only if it changes the marker's value.
  bool untouchedPastTotal() const {
    for (std::size_t i = total; i < bytes.size(); ++i) {
      if (bytes[i] != marker) return false;
    }
    return true;
  }
  std::u16string textAt(DWORD offset, DWORD size) const {
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), bytes.data() + offset, size);
    if (!text.empty() && text.back() == u'\0') text.pop_back();
    return text;
  }
  DWORD total;
  std::vector<BYTE> bytes;
};

}  // namespace

TEST_F(TelephonyLine, InitializeAnswersReinitForTheConfiguredNumberOfCalls) {
  TelephonyConfig config;
  config.reinitCalls = 3;
  configure(config);
  DWORD devices = 0;
  // Calls 0 to 2 use up the three refusals, so the fourth call is the first to succeed.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(initialize(devices), LINEERR_REINIT) << i;
  EXPECT_EQ(initialize(devices), 0);
  EXPECT_EQ(devices, 1u);
  EXPECT_NE(app, 0u);
}

TEST_F(TelephonyLine, InitializeAnswersReinitWhileTheConfiguredTimeRuns) {
  TelephonyConfig config;
  // Ten minutes, far longer than the test runs, so the period cannot end by itself between the two
  // calls.
  config.reinitForMs = 600000;
  configure(config);
  DWORD devices = 0;
  EXPECT_EQ(initialize(devices), LINEERR_REINIT);
  EXPECT_EQ(initialize(devices), LINEERR_REINIT);
  // Ends the period by configuration instead of waiting for it.
  config.reinitForMs = 0;
  configure(config);
  EXPECT_EQ(initialize(devices), 0);
}

TEST_F(TelephonyLine, InitializeReportsNoDeviceOrTheConfiguredError) {
  TelephonyConfig config;
  config.devices.clear();
  configure(config);
  // Starts at a wrong count, so that the 0 below proves the call wrote it: no device is a success
  // with a count of zero.
  DWORD devices = 7;
  EXPECT_EQ(initialize(devices), 0);
  EXPECT_EQ(devices, 0u);

  // The device list is still empty, yet the configured error now takes the place of that success.
  config.initializeError = LINEERR_NODEVICE;
  configure(config);
  EXPECT_EQ(initialize(devices), LINEERR_NODEVICE);
}

TEST_F(TelephonyLine, NegotiationAndCapabilitiesFailOnChosenDevices) {
  TelephonyConfig config;
  config.devices = {LineDeviceConfig{}, LineDeviceConfig{}, LineDeviceConfig{}};
  config.devices[0].interactiveVoice = true;
  config.devices[1].interactiveVoice = false;
  config.devices[1].failNegotiation = true;
  config.devices[2].failCapabilities = true;
  configure(config);
  DWORD devices = 0;
  ASSERT_EQ(initialize(devices), 0);
  ASSERT_EQ(devices, 3u);

  struct Case {
    DWORD device;
    LONG negotiation;
    LONG capabilities;
  };
  // The two failures are independent: device 1 refuses negotiation but still reports its
  // capabilities, and device 2 does the reverse.
  for (const Case& c : {Case{0, 0, 0}, Case{1, LINEERR_INCOMPATIBLEAPIVERSION, 0},
                        Case{2, 0, LINEERR_OPERATIONFAILED}}) {
    DWORD version = 0;
    LINEEXTENSIONID extension{};
    EXPECT_EQ(lineNegotiateAPIVersion(app, c.device, 0x00020000, 0x00020000, &version, &extension), c.negotiation)
        << c.device;
    GuardedBuffer<LINEDEVCAPS> caps(1292);
    EXPECT_EQ(lineGetDevCaps(app, c.device, 0x00020000, 0, caps.get()), c.capabilities) << c.device;
  }
  GuardedBuffer<LINEDEVCAPS> voice(1292);
  ASSERT_EQ(lineGetDevCaps(app, 0, 0x00020000, 0, voice.get()), 0);
  // Masked, because other media modes may be set beside this one.
  EXPECT_EQ(voice.get()->dwMediaModes & LINEMEDIAMODE_INTERACTIVEVOICE, LINEMEDIAMODE_INTERACTIVEVOICE);
  GuardedBuffer<LINEDEVCAPS> data(1292);
  ASSERT_EQ(lineGetDevCaps(app, 1, 0x00020000, 0, data.get()), 0);
  EXPECT_EQ(data.get()->dwMediaModes & LINEMEDIAMODE_INTERACTIVEVOICE, 0u);

  DWORD version = 0;
  // Devices 0 to 2 exist, so 3 is the first index out of range.
  EXPECT_EQ(lineNegotiateAPIVersion(app, 3, 0x00020000, 0x00020000, &version, nullptr), LINEERR_BADDEVICEID);
  // Device 0 accepted 0x00020000 above; here both ends of the requested range lie higher, so no
  // version fits.
  EXPECT_EQ(lineNegotiateAPIVersion(app, 0, 0x00030000, 0x00030000, &version, nullptr),
            LINEERR_INCOMPATIBLEAPIVERSION);
}

TEST_F(TelephonyLine, LargeCapabilitiesFillOnlyTheFixedPartUntilTheBufferGrows) {
  TelephonyConfig config;
  config.devices[0].extraCapabilityBytes = 3000;
  configure(config);
  DWORD devices = 0;
  ASSERT_EQ(initialize(devices), 0);

  GuardedBuffer<LINEDEVCAPS> small(1292);
  // Success does not mean complete: a caller has to compare dwNeededSize with its buffer. Here the
  // fixed part is filled, the media modes included, and the name size of 0 says that no text was
  // stored.
  ASSERT_EQ(lineGetDevCaps(app, 0, 0x00020000, 0, small.get()), 0);
  const DWORD needed = small.get()->dwNeededSize;
  EXPECT_GT(needed, 1292u);
  EXPECT_EQ(small.get()->dwUsedSize, sizeof(LINEDEVCAPS));
  EXPECT_EQ(small.get()->dwLineNameSize, 0u);
  EXPECT_EQ(small.get()->dwMediaModes, LINEMEDIAMODE_INTERACTIVEVOICE);
  EXPECT_TRUE(small.untouchedPastTotal());

  // Exactly the size asked for, with no byte to spare, so an answer that needs more than it
  // announced would fail here.
  GuardedBuffer<LINEDEVCAPS> grown(needed);
  ASSERT_EQ(lineGetDevCaps(app, 0, 0x00020000, 0, grown.get()), 0);
  EXPECT_EQ(grown.get()->dwNeededSize, needed);
  EXPECT_EQ(grown.get()->dwUsedSize, needed);
  EXPECT_EQ(grown.get()->dwDevSpecificSize, 3000u);
  EXPECT_EQ(grown.textAt(grown.get()->dwLineNameOffset, grown.get()->dwLineNameSize), u"Voice line 0");
  EXPECT_TRUE(grown.untouchedPastTotal());

  // Four bytes short of the fixed part is an error, unlike a buffer that merely lacks room for the
  // variable part.
  GuardedBuffer<LINEDEVCAPS> tooSmall(sizeof(LINEDEVCAPS) - 4);
  EXPECT_EQ(lineGetDevCaps(app, 0, 0x00020000, 0, tooSmall.get()), LINEERR_STRUCTURETOOSMALL);
  EXPECT_TRUE(tooSmall.untouchedPastTotal());
}

TEST_F(TelephonyLine, LargeCallInformationIsReadWholeAfterOneGrowth) {
  TelephonyConfig config;
  config.extraCallInfoBytes = 2000;
  configure(config);
  ASSERT_TRUE(openMonitorLine());
  ASSERT_EQ(platform::telephony::ring(u"0912345678"), "");
  // Read after ring, because the handle belongs to the call that is now on the open line.
  const HCALL call = platform::telephony::currentCallHandle();

  // The 2000 extra bytes do not fit in 1328, so the call succeeds without the caller's number and
  // only announces the size to come back with.
  GuardedBuffer<LINECALLINFO> small(1328);
  ASSERT_EQ(lineGetCallInfo(call, small.get()), 0);
  EXPECT_GT(small.get()->dwNeededSize, 1328u);
  EXPECT_EQ(small.get()->dwCallerIDSize, 0u);
  EXPECT_TRUE(small.untouchedPastTotal());

  GuardedBuffer<LINECALLINFO> grown(small.get()->dwNeededSize);
  ASSERT_EQ(lineGetCallInfo(call, grown.get()), 0);
  EXPECT_EQ(grown.textAt(grown.get()->dwCallerIDOffset, grown.get()->dwCallerIDSize), u"0912345678");
  EXPECT_EQ(grown.get()->dwCalledIDSize, 0u);
  EXPECT_EQ(grown.get()->dwOrigin, LINECALLORIGIN_INBOUND);
  EXPECT_TRUE(grown.untouchedPastTotal());

  GuardedBuffer<LINECALLINFO> any(1328);
  // An offset from the live handle gives one that belongs to no call.
  EXPECT_EQ(lineGetCallInfo(call + 1000, any.get()), LINEERR_INVALCALLHANDLE);
}

TEST_F(TelephonyLine, OpenStatusCloseAndShutdownFailWhenConfigured) {
  DWORD devices = 0;
  ASSERT_EQ(initialize(devices), 0);
  // Configured after the start, so the application handle is good and only the open can fail.
  TelephonyConfig config;
  config.failOpen = true;
  configure(config);
  HLINE opened = 0;
  EXPECT_EQ(lineOpen(app, 0, &opened, 0x00020000, 0, 1, LINECALLPRIVILEGE_MONITOR, LINEMEDIAMODE_INTERACTIVEVOICE,
                     nullptr),
            LINEERR_OPERATIONFAILED);
  EXPECT_EQ(platform::telephony::openLineCount(), 0);

  // A fresh config drops failOpen, so the line opens and the three later steps fail instead.
  config = TelephonyConfig{};
  config.failStatusMessages = true;
  config.failClose = true;
  config.failShutdown = true;
  configure(config);
  ASSERT_EQ(lineOpen(app, 0, &opened, 0x00020000, 0, 1, LINECALLPRIVILEGE_MONITOR, LINEMEDIAMODE_INTERACTIVEVOICE,
                     nullptr),
            0);
  EXPECT_EQ(lineSetStatusMessages(opened, LINEDEVSTATE_ALL, 0), LINEERR_OPERATIONFAILED);
  EXPECT_EQ(lineClose(opened), LINEERR_OPERATIONFAILED);
  EXPECT_EQ(lineShutdown(app), LINEERR_OPERATIONFAILED);
  // The failed close and shutdown changed nothing: the line still counts as open.
  EXPECT_EQ(platform::telephony::openLineCount(), 1);

  // The same handles work once the failures are lifted. Each is good for one successful release,
  // so a second close or shutdown reports an invalid handle.
  configure(TelephonyConfig{});
  EXPECT_EQ(lineSetStatusMessages(opened, LINEDEVSTATE_ALL, 0), 0);
  EXPECT_EQ(lineClose(opened), 0);
  EXPECT_EQ(lineClose(opened), LINEERR_INVALLINEHANDLE);
  EXPECT_EQ(lineShutdown(app), 0);
  EXPECT_EQ(lineShutdown(app), LINEERR_INVALAPPHANDLE);
}

TEST_F(TelephonyLine, ClosingALineThatWasNeverOpenedFails) {
  // Zero is the fixture's value for a handle not yet obtained, and both calls refuse it.
  EXPECT_EQ(lineClose(0), LINEERR_INVALLINEHANDLE);
  EXPECT_EQ(lineShutdown(0), LINEERR_INVALAPPHANDLE);
}
