/*
 * Boots a device in its own temporary folder before a test and removes both afterwards. The line
 * callback is a plain function without an object, so the event record and the hook are static and
 * SetUp has to clear them for each test.
 */
#include "TelephonyTestDevice.h"

#include <cstdlib>
#include <string>

#include "platform/Pump.h"
#include "platform/Telephony.h"

std::vector<ReceivedEvent> TelephonyTestDevice::events;
std::function<void(const ReceivedEvent&)> TelephonyTestDevice::onEvent;

void TelephonyTestDevice::recordEvent(DWORD device, DWORD message, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR p2,
                                      DWORD_PTR p3) {
  // The hook gets this local copy, not the vector's element, so it stays valid if the hook causes
  // further events and the vector grows.
  const ReceivedEvent event{device, message, instance, p1, p2, p3};
  events.push_back(event);
  if (onEvent) onEvent(event);
}

void TelephonyTestDevice::SetUp() {
  // mkdtemp replaces the six X characters in place, so it needs a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "kcb-phone-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  base = pattern;
  root = base / "device";
  std::filesystem::create_directories(root);
  events.clear();
  onEvent = nullptr;
  platform::DeviceOptions options;
  options.root = root;
  // Comes after root is set and before the boot, so a derived fixture can change any option.
  configureOptions(options);
  ASSERT_TRUE(platform::bootDevice(options));
}

void TelephonyTestDevice::TearDown() {
  // Cleared before the shutdown, so that late events cannot reach a hook whose captured variables
  // are gone.
  onEvent = nullptr;
  platform::shutdownDevice();
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
}

bool TelephonyTestDevice::openMonitorLine(DWORD privileges) {
  DWORD devices = 0;
  EXPECT_EQ(lineInitialize(&app, nullptr, recordEvent, u"test", &devices), 0);
  // Without a handle or a device the later calls have nothing to work on.
  if (app == 0 || devices == 0) return false;
  DWORD version = 0;
  LINEEXTENSIONID extension{};
  EXPECT_EQ(lineNegotiateAPIVersion(app, 0, 0x00020000, 0x00020000, &version, &extension), 0);
  EXPECT_EQ(lineOpen(app, 0, &line, version, 0, 1, privileges, LINEMEDIAMODE_INTERACTIVEVOICE, nullptr), 0);
  return line != 0;
}

void TelephonyTestDevice::deliverEvents() {
  platform::runUntil([] { return !platform::telephony::lineEventsPending(); });
}
