#pragma once
// A fresh device in a temporary folder for each telephony, phone or ipc test, with a line
// opened the way a monitoring program opens it and a record of the events its callback got.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "device/tapi.h"
#include "platform/Device.h"

struct ReceivedEvent {
  DWORD device;
  DWORD message;
  DWORD_PTR instance;
  DWORD_PTR param1;
  DWORD_PTR param2;
  DWORD_PTR param3;
  bool operator==(const ReceivedEvent&) const = default;
};

class TelephonyTestDevice : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  virtual void configureOptions(platform::DeviceOptions&) {}

  // lineInitialize, negotiation and lineOpen on device 0 with the given privileges; the
  // callback records into events. False (with test failures) when any step fails.
  bool openMonitorLine(DWORD privileges = LINECALLPRIVILEGE_MONITOR);
  // Pumps until no line event is waiting.
  void deliverEvents();

  static void recordEvent(DWORD device, DWORD message, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR p2, DWORD_PTR p3);
  static std::vector<ReceivedEvent> events;
  // Runs inside the callback after the event was recorded.
  static std::function<void(const ReceivedEvent&)> onEvent;

  std::filesystem::path base;
  std::filesystem::path root;
  HLINEAPP app = 0;
  HLINE line = 0;
};
