#pragma once
// The calls of a modem's voice interface and the one of them the device shows. A modem may
// have several calls at once (a second call waiting while one is up, one held); the device
// follows one call at a time, the first: a call that arrives while another is shown is not
// shown, and when the shown call ends the next call still up is shown as a new call
// (connected at once when it was answered meanwhile). A call never shown still joins the call
// log when it ends.

#include <cstdint>
#include <map>
#include <string>

namespace platform::telephony::modemmanager {

// The modem's call states and directions, as its Call objects give them.
enum ModemCallState : int {
  callUnknown = 0,
  callDialing = 1,
  callRingingOut = 2,
  callRingingIn = 3,
  callActive = 4,
  callHeld = 5,
  callWaiting = 6,
  callTerminated = 7,
};
inline constexpr int directionIncoming = 1;
inline constexpr int directionOutgoing = 2;

class ModemCalls {
 public:
  // CallAdded: the call exists; what it is arrives with described.
  void added(const std::string& path);
  // Its properties were read. A state the call announced meanwhile wins over the one read.
  // A call the modem listed when the line came (listed) that had ended before is no news: it
  // is not logged again.
  void described(const std::string& path, int direction, int state, std::u16string number, bool listed = false);
  void stateChanged(const std::string& path, int state);
  // The modem learnt the number after it announced the call (the caller ID after the ring).
  void numberChanged(const std::string& path, std::u16string number);
  // CallDeleted. A call deleted before its properties were read is logged when they come.
  void removed(const std::string& path);
  // The modem or its service went away: every call ends.
  void clear();

  // The object path of the call the device shows, or empty.
  const std::string& shownPath() const { return shown; }
  // The state of that call, callUnknown when none is shown.
  int shownState() const;
  bool has(const std::string& path) const { return calls.contains(path); }
  std::size_t size() const { return calls.size(); }

 private:
  struct Call {
    std::uint64_t arrival = 0;
    bool described = false;
    bool stateAnnounced = false;
    int direction = 0;
    int state = callUnknown;
    bool everActive = false;
    bool logged = false;  // shown, or logged when it ended unshown
    bool deleted = false;  // gone before its properties came: logged when they come
    std::u16string number;
    std::int64_t startUtc = 0;
  };

  void settle();
  void endShown();
  void logUnshown(Call& call);
  bool show(const std::string& path, Call& call);

  std::map<std::string, Call> calls;
  std::uint64_t arrivals = 0;
  std::string shown;
  bool shownConnected = false;
};

}  // namespace platform::telephony::modemmanager
