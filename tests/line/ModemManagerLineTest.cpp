// The program on a modem's line: real calls of a modem service on a private bus ring the
// device, pop up the caller's entry with the popup key, join the call history, and the
// device's answer, hang-up and "Gọi" act on the modem's call.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModemLineFixture.h"

namespace linetest {
namespace {

constexpr const char* ngocNumber = "0838225678";
constexpr const char* ngocInPopup =
    "Tên thuê bao: Trần Thị Bích Ngọc \r\nĐịa chỉ thuê bao: 42 Lê Lợi, P. Bến Nghé, Quận 1-TP Hồ Chí Minh";
constexpr const char* modemPath = "/org/freedesktop/ModemManager1/Modem/0";

// The lines of the call history dialog, opened from the main window.
std::vector<std::string> historyLines(const Json& dump) {
  std::vector<std::string> lines;
  const Json& history = dump["windows"].find("template", 146);
  for (const Json& item : history["controls"].find("id", 1052)["items"].array) lines.push_back(item.string);
  return lines;
}

class ModemLine : public ModemLineFixture {
 protected:
  // The program running on the modem's line, the line ready.
  void startOnTheModem() {
    startModem();
    startProgram();
    program->send("wait-line ready");
    const Json ready = dump();
    ASSERT_EQ(ready["line"]["backend"]["state"].string, "ready") << programErrors();
  }

  // An incoming call from number (or withheld, "-"); its object path.
  std::string ring(const std::string& number) {
    modem->send("ring " + number);
    std::optional<std::string> call = modem->waitFor("call ");
    EXPECT_TRUE(call);
    return call ? call->substr(5) : "";
  }

  Json historyAfterTheCall() {
    program->send("wait-call idle");
    program->send("tray 5000");
    program->send("tap 1055");
    const Json shown = dump();
    program->send("tap 2");
    return shown;
  }
};

TEST_F(ModemLine, ARingPopsUpTheCallerAndHangingUpOnTheDeviceEndsTheRealCall) {
  ASSERT_NO_FATAL_FAILURE(startOnTheModem());
  const Json ready = dump();
  EXPECT_EQ(ready["line"]["backend"]["kind"].string, "modemmanager");
  EXPECT_EQ(ready["line"]["backend"]["detail"].string, modemPath);

  const std::string call = ring(ngocNumber);
  program->send("wait-call offering");
  program->send("key RETURN");
  const Json ringing = dump();
  EXPECT_EQ(ringing["phone"]["number"].string, ngocNumber);
  const Json& popup = popupOf(ringing);
  ASSERT_FALSE(popup.isNull()) << programErrors();
  EXPECT_EQ(controlText(popup, 1001), std::string("Thông tin thuê bao ") + ngocNumber);
  EXPECT_EQ(controlText(popup, 1011), ngocInPopup);

  program->send("hangup");
  EXPECT_TRUE(modem->waitFor("hangup " + call)) << programErrors();
  const Json history = historyAfterTheCall();
  const std::vector<std::string> lines = historyLines(history);
  ASSERT_EQ(lines.size(), 1u) << programErrors();
  EXPECT_EQ(lines[0].rfind(std::string(ngocNumber) + ". gọi nhỡ lúc ", 0), 0u) << lines[0];
  EXPECT_TRUE(popupOf(history).isNull());
}

// Calls that ended before the device came (the modem keeps them until a client deletes them)
// are not logged again; one still ringing rings the device.
TEST_F(ModemLine, TheModemsCallsWhenTheLineComes) {
  startModem();
  modem->send("ring 0437000001");
  ASSERT_TRUE(modem->waitFor("call "));
  modem->send("state last 7");
  ASSERT_TRUE(modem->waitFor("state"));
  modem->send("ring " + std::string(ngocNumber));
  const std::optional<std::string> ringing = modem->waitFor("call ");
  ASSERT_TRUE(ringing);
  startProgram();
  program->send("wait-call offering");
  EXPECT_EQ(dump()["phone"]["number"].string, ngocNumber) << programErrors();
  modem->send("end " + ringing->substr(5));
  const std::vector<std::string> lines = historyLines(historyAfterTheCall());
  ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
  EXPECT_EQ(lines[0].rfind(std::string(ngocNumber) + ". gọi nhỡ", 0), 0u) << lines[0];
}

// Numbers as the modem gives them reach the numbering plan as given: with today's plan on, a
// ring from the international form shows its subscriber.
TEST_F(ModemLine, TodaysFormOfANumberShowsItsSubscriberWithTodaysPlan) {
  startModem();
  startProgram("modemmanager", "none", {"--plan", "today"});
  program->send("wait-line ready");
  ring("+84 24 3825 1234");
  program->send("wait-call offering");
  program->send("key RETURN");
  const Json ringing = dump();
  EXPECT_EQ(ringing["phone"]["number"].string, "+84 24 3825 1234") << programErrors();
  ASSERT_FALSE(popupOf(ringing).isNull()) << programErrors();
  EXPECT_EQ(controlText(popupOf(ringing), 1001), "Thông tin thuê bao (024) 3825 1234");
  EXPECT_EQ(controlText(popupOf(ringing), 1011),
            "Tên thuê bao: Nguyễn Văn An \r\nĐịa chỉ thuê bao: 25 Hàng Bài, P. Hàng Bài, Q. Hoàn Kiếm-Thành phố Hà Nội");
}

TEST_F(ModemLine, AnsweredCallsEndOnEitherSideAndAreLoggedAsIncoming) {
  ASSERT_NO_FATAL_FAILURE(startOnTheModem());
  struct Case {
    const char* number;
    bool deviceHangsUp;
  };
  const Case cases[] = {{"0438251234", true}, {"+84838225678", false}};
  for (const Case& c : cases) {
    const std::string call = ring(c.number);
    program->send("wait-call offering");
    program->send("answer");
    EXPECT_TRUE(modem->waitFor("accept " + call)) << c.number;
    program->send("wait-call connected");
    const Json connected = dump();
    EXPECT_EQ(connected["phone"]["state"].string, "connected") << c.number << programErrors();
    if (c.deviceHangsUp) {
      program->send("hangup");
      EXPECT_TRUE(modem->waitFor("hangup " + call)) << c.number;
    } else {
      modem->send("end " + call);
      EXPECT_TRUE(modem->waitFor("ended"));
    }
    program->send("wait-call idle");
    EXPECT_EQ(dump()["phone"]["state"].string, "idle") << c.number << programErrors();
  }
  const std::vector<std::string> lines = historyLines(historyAfterTheCall());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("0438251234. gọi đến lúc ", 0), 0u) << lines[0];
  // The number as the line gave it.
  EXPECT_EQ(lines[1].rfind("+84838225678. gọi đến lúc ", 0), 0u) << lines[1];
}

TEST_F(ModemLine, AWithheldOrMissedCallAndNumbersThatReadBadly) {
  ASSERT_NO_FATAL_FAILURE(startOnTheModem());
  struct Case {
    const char* ring;     // the service's command
    const char* number;   // what the device then holds
    const char* popupBody;
  };
  const std::string hugeNumber = [] {
    std::string n;
    while (n.size() < 80) n += "0438251234";
    return n.substr(0, 80);
  }();
  const Case cases[] = {
      {"ring -", "", "Không có dữ liệu cho thuê bao này "},
      // Every property of the wrong type: no number, and the state as the call announced it.
      {"ring-malformed", "", "Không có dữ liệu cho thuê bao này "},
      {"ring-huge", hugeNumber.c_str(), nullptr},
  };
  for (const Case& c : cases) {
    modem->send(c.ring);
    std::optional<std::string> call = modem->waitFor("call ");
    ASSERT_TRUE(call) << c.ring;
    program->send("wait-call offering");
    program->send("key RETURN");
    const Json ringing = dump();
    EXPECT_EQ(ringing["phone"]["state"].string, "offering") << c.ring << programErrors();
    EXPECT_EQ(ringing["phone"]["number"].string, c.number) << c.ring;
    ASSERT_FALSE(popupOf(ringing).isNull()) << c.ring;
    if (c.popupBody) {
      EXPECT_EQ(controlText(popupOf(ringing), 1011), c.popupBody) << c.ring;
    }
    program->send("key RETURN");
    EXPECT_TRUE(popupOf(dump()).isNull()) << c.ring;
    // Nobody answers: the caller gives up.
    modem->send("end " + call->substr(5));
    ASSERT_TRUE(modem->waitFor("ended"));
    program->send("wait-call idle");
    EXPECT_EQ(dump()["phone"]["state"].string, "idle") << c.ring;
  }
  // Withheld numbers are not listed; the long one is, as a missed call.
  const std::vector<std::string> lines = historyLines(historyAfterTheCall());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind(hugeNumber + ". gọi nhỡ lúc ", 0), 0u) << lines[0];
}

// Many modems announce the ring first and the caller ID a moment later.
TEST_F(ModemLine, ACallerIdAfterTheRingReplacesTheEmptyNumber) {
  ASSERT_NO_FATAL_FAILURE(startOnTheModem());
  const std::string call = ring("-");
  program->send("wait-call offering");
  EXPECT_EQ(dump()["phone"]["number"].string, "");
  modem->send("number " + call + " " + ngocNumber);
  ASSERT_TRUE(modem->waitFor("number"));
  // Nothing the script can wait for changes: ask until the number is there, for a while.
  Json known = dump();
  for (int i = 0; i < 200 && known["phone"]["number"].string != ngocNumber; ++i) {
    program->send("sleep 10");
    known = dump();
  }
  EXPECT_EQ(known["phone"]["number"].string, ngocNumber) << programErrors();
  program->send("key RETURN");
  known = dump();
  ASSERT_FALSE(popupOf(known).isNull());
  EXPECT_EQ(controlText(popupOf(known), 1011), ngocInPopup);
  program->send("hangup");
  ASSERT_TRUE(modem->waitFor("hangup " + call));
  const std::vector<std::string> lines = historyLines(historyAfterTheCall());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind(std::string(ngocNumber) + ". gọi nhỡ", 0), 0u) << lines[0];
}

TEST_F(ModemLine, CallPlacesARealCallOnTheModem) {
  ASSERT_NO_FATAL_FAILURE(startOnTheModem());
  program->send("tray 5000");
  program->send("type 1012 0438251234");
  program->send("tap 1016");
  program->send("answer OK");
  EXPECT_TRUE(modem->waitFor("create 0438251234 "));
  std::optional<std::string> started = modem->waitFor("start ");
  ASSERT_TRUE(started) << programErrors();
  const std::string call = started->substr(6);
  program->send("wait-call dialing");
  program->send("key RETURN");
  const Json dialing = dump();
  EXPECT_EQ(dialing["phone"]["state"].string, "dialing") << programErrors();
  ASSERT_FALSE(popupOf(dialing).isNull());
  EXPECT_EQ(controlText(popupOf(dialing), 1001), "Thông tin thuê bao 0438251234");
  program->send("key RETURN");
  modem->send("state " + call + " 2");
  modem->send("state " + call + " 4");
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(modem->waitFor("state"));
  program->send("wait-call connected");
  EXPECT_EQ(dump()["phone"]["state"].string, "connected") << programErrors();
  modem->send("end " + call);
  const std::vector<std::string> lines = historyLines(historyAfterTheCall());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("0438251234. gọi đi lúc ", 0), 0u) << lines[0];
}

// A call waiting while one is up is not shown; when the call up ends, the one still ringing
// rings the device as a new call. Every call joins the log as it ended.
TEST_F(ModemLine, ASecondCallWhileOneIsUpWaitsItsTurn) {
  ASSERT_NO_FATAL_FAILURE(startOnTheModem());
  const std::string first = ring(ngocNumber);
  program->send("wait-call offering");
  program->send("answer");
  ASSERT_TRUE(modem->waitFor("accept " + first));
  program->send("wait-call connected");
  modem->send("waiting 0438251234");
  const std::optional<std::string> givesUp = modem->waitFor("call ");
  ASSERT_TRUE(givesUp);
  ASSERT_TRUE(modem->waitFor("read " + givesUp->substr(5)));
  modem->send("waiting 0437654321");
  ASSERT_TRUE(modem->waitFor("call "));
  modem->send("end " + givesUp->substr(5));
  ASSERT_TRUE(modem->waitFor("ended"));
  const Json during = dump();
  EXPECT_EQ(during["phone"]["state"].string, "connected");
  EXPECT_EQ(during["phone"]["number"].string, ngocNumber);

  modem->send("end " + first);
  ASSERT_TRUE(modem->waitFor("ended"));
  program->send("wait-call offering");
  program->send("key RETURN");
  const Json next = dump();
  EXPECT_EQ(next["phone"]["number"].string, "0437654321") << programErrors();
  ASSERT_FALSE(popupOf(next).isNull());
  EXPECT_EQ(controlText(popupOf(next), 1001), "Thông tin thuê bao 0437654321");
  program->send("hangup");
  EXPECT_TRUE(modem->waitFor("hangup "));
  const std::vector<std::string> lines = historyLines(historyAfterTheCall());
  ASSERT_EQ(lines.size(), 3u) << testing::PrintToString(lines) << programErrors();
  EXPECT_EQ(lines[0].rfind("0438251234. gọi nhỡ lúc ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind(std::string(ngocNumber) + ". gọi đến lúc ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("0437654321. gọi nhỡ lúc ", 0), 0u) << lines[2];
}

TEST_F(ModemLine, AModemGoingAwayMidCallEndsItAndTheLineWaitsForTheNextModem) {
  ASSERT_NO_FATAL_FAILURE(startOnTheModem());
  const std::string call = ring(ngocNumber);
  program->send("wait-call offering");
  program->send("answer");
  ASSERT_TRUE(modem->waitFor("accept " + call));
  program->send("wait-call connected");
  ASSERT_EQ(dump()["phone"]["state"].string, "connected");
  modem->send("remove-modem");
  ASSERT_TRUE(modem->waitFor("removed"));
  program->send("wait-call idle");
  program->send("wait-line waiting");
  const Json gone = dump();
  EXPECT_EQ(gone["phone"]["state"].string, "idle");
  EXPECT_EQ(gone["line"]["backend"]["state"].string, "waiting");
  EXPECT_NE(programErrors().find("went away"), std::string::npos) << programErrors();
  // The device's requests say why they cannot be carried out.
  program->send("dial 0438251234");
  program->send("wait-call idle 100");
  EXPECT_EQ(dump()["phone"]["state"].string, "idle");
  EXPECT_NE(programErrors().find("no modem to call from"), std::string::npos);
  program->send("ring 0438251234");
  program->send("wait-call offering 100");
  EXPECT_EQ(dump()["phone"]["state"].string, "idle");
  EXPECT_NE(programErrors().find("calls ring from the modemmanager line itself"), std::string::npos);

  modem->send("add-modem");
  ASSERT_TRUE(modem->waitFor("added"));
  program->send("wait-line ready");
  ring("0438251234");
  program->send("wait-call offering");
  EXPECT_EQ(dump()["phone"]["number"].string, "0438251234") << programErrors();
}

TEST_F(ModemLine, TheServiceStoppingAndComingBack) {
  startModem(false);
  startProgram();
  program->send("wait-line waiting");
  EXPECT_EQ(dump()["line"]["backend"]["detail"].string, "no modem with voice; waiting for one");
  modem->send("add-modem");
  ASSERT_TRUE(modem->waitFor("added"));
  program->send("wait-line ready");
  ring(ngocNumber);
  program->send("wait-call offering");
  ASSERT_EQ(dump()["phone"]["state"].string, "offering") << programErrors();
  stopModem();
  program->send("wait-call idle");
  program->send("wait-line waiting");
  const Json stopped = dump();
  EXPECT_EQ(stopped["line"]["backend"]["detail"].string, "ModemManager stopped; waiting for it to come back");
  startModem();
  program->send("wait-line ready");
  // Standard error, which said that the line waits, says that it is ready again.
  dump();
  const std::string errors = programErrors();
  EXPECT_NE(errors.find("device: line modemmanager: ready: " + std::string(modemPath), errors.find("ModemManager stopped")),
            std::string::npos)
      << errors;
  ring("0438251234");
  program->send("wait-call offering");
  const Json back = dump();
  EXPECT_EQ(back["phone"]["number"].string, "0438251234") << programErrors();
  // The call cut short by the service's end is a missed call.
  modem->send("end last");
  const std::vector<std::string> lines = historyLines(historyAfterTheCall());
  ASSERT_EQ(lines.size(), 2u) << programErrors();
  EXPECT_EQ(lines[0].rfind(std::string(ngocNumber) + ". gọi nhỡ", 0), 0u) << lines[0];
}

// A service that is there but slow (or a device that was busy when its answer came) leaves
// the first request without an answer: the line asks again instead of waiting for a service
// that is already running.
TEST_F(ModemLine, AListOfModemsThatCameTooLateIsAskedForAgain) {
  startModem();
  modem->send("hold-list");
  ASSERT_TRUE(modem->waitFor("holding"));
  startProgram();
  program->send("wait-line ready 20000");
  const Json ready = dump();
  EXPECT_EQ(ready["line"]["backend"]["state"].string, "ready") << programErrors();
  EXPECT_EQ(ready["line"]["backend"]["detail"].string, modemPath);
  ring(ngocNumber);
  program->send("wait-call offering");
  EXPECT_EQ(dump()["phone"]["number"].string, ngocNumber) << programErrors();
}

TEST_F(ModemLine, ASignalThatDoesNotReadAsItsInterfaceSaysIsIgnored) {
  ASSERT_NO_FATAL_FAILURE(startOnTheModem());
  const std::string call = ring(ngocNumber);
  program->send("wait-call offering");
  modem->send("bad-signal " + call);
  ASSERT_TRUE(modem->waitFor("sent"));
  program->send("wait-call connected 300");
  const Json after = dump();
  EXPECT_EQ(after["phone"]["state"].string, "offering");
  EXPECT_NE(programErrors().find("StateChanged that cannot be read"), std::string::npos) << programErrors();
}

TEST_F(ModemLine, TheSystemBusGoingAwayEndsTheCallAndFailsTheLine) {
  ASSERT_NO_FATAL_FAILURE(startOnTheModem());
  ring(ngocNumber);
  program->send("wait-call offering");
  ASSERT_EQ(dump()["phone"]["state"].string, "offering");
  modem->kill();
  bus->terminate();
  program->send("wait-line failed");
  const Json after = dump();
  EXPECT_EQ(after["phone"]["state"].string, "idle");
  EXPECT_EQ(after["line"]["backend"]["state"].string, "failed");
  EXPECT_NE(programErrors().find("the system bus closed the connection"), std::string::npos) << programErrors();
  // The device goes on: no spinning on a dead socket, the script still answered.
  program->send("tray 5000");
  EXPECT_FALSE(mainWindowOf(dump()).isNull());
}

TEST_F(ModemLine, NoBusGivesTheLineFailureBoxAndAClearMessage) {
  address = "unix:path=" + (dir / "no-bus").string();
  startProgram("modemmanager", "console");
  const Json started = dump();
  // The console says how the line stands under the window it draws.
  bool told = false;
  for (const std::string& line : program->skipped) told = told || line.rfind("line: modemmanager failed: cannot reach the system bus", 0) == 0;
  EXPECT_TRUE(told) << testing::PrintToString(program->skipped);
  EXPECT_EQ(started["line"]["backend"]["state"].string, "failed");
  const Json& boxes = started["messageBoxes"];
  ASSERT_EQ(boxes.size(), 1u) << programErrors();
  EXPECT_EQ(boxes[0]["text"].string, "INITTAPI RETURN");
  EXPECT_EQ(boxes[0]["caption"].string, "ERROR");
  const std::string errors = programErrors();
  EXPECT_NE(errors.find("device: line modemmanager: cannot reach the system bus"), std::string::npos) << errors;
  int said = 0;
  for (std::size_t at = errors.find("the system bus"); at != std::string::npos; at = errors.find("the system bus", at + 1)) ++said;
  EXPECT_EQ(said, 1) << errors;
  program->send("answer OK");
}

}  // namespace
}  // namespace linetest
