/*
 * Follows the calls of one modem over D-Bus and passes the device's dial, answer and hang-up to
 * it. start connects and subscribes; then findOwner, serviceCame and modemFound lead from the
 * service's bus name to its objects to the chosen modem, each step taken in the answer to the one
 * before. From there signals and answers update ModemCalls and the line's state through Bus.
 * Messages are handled inside dispatchReady, which the pump calls after waiting on descriptor for
 * at most timeoutMs. A null bus means the line was not started, was stopped or lost its
 * connection.
 */
#include "telephony/modemmanager/ModemManagerLine.h"

#include <poll.h>
#include <sdbus-c++/sdbus-c++.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "messages/Messages.h"
#include "platform/Utf.h"

namespace platform::telephony {
namespace modemmanager {
namespace {

constexpr const char* service = "org.freedesktop.ModemManager1";
constexpr const char* rootPath = "/org/freedesktop/ModemManager1";
constexpr const char* modemPrefix = "/org/freedesktop/ModemManager1/Modem/";
constexpr const char* objectManager = "org.freedesktop.DBus.ObjectManager";
constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";
constexpr const char* modemInterface = "org.freedesktop.ModemManager1.Modem";
constexpr const char* voiceInterface = "org.freedesktop.ModemManager1.Modem.Voice";
constexpr const char* callInterface = "org.freedesktop.ModemManager1.Call";
constexpr const char* busName = "org.freedesktop.DBus";
constexpr const char* busPath = "/org/freedesktop/DBus";
// The error of a request that had no answer in time; the service may be there all the same.
constexpr const char* noReply = "org.freedesktop.DBus.Error.NoReply";

// Microseconds a request may take: a query, and a call the network has to set up.
constexpr std::uint64_t queryTimeoutUs = 5'000'000;
constexpr std::uint64_t callTimeoutUs = 30'000'000;
// Messages handled in one round, so that a flood does not hold the device up.
constexpr int messagesPerRound = 256;
// The longest wait while output is pending; timeoutMs shortens the pump's wait to this.
constexpr int writeRetryMs = 10;
// The longest number the line takes from the service.
constexpr std::size_t longestNumber = 80;

using Properties = std::map<std::string, sdbus::Variant>;
using Interfaces = std::map<std::string, Properties>;
using ManagedObjects = std::map<sdbus::ObjectPath, Interfaces>;

void say(const std::string& text) {
  std::fprintf(stderr, "%s\n", messages::fill(messages::tr("device: line modemmanager: %1"), {text}).c_str());
}

// A property that is missing or of another type reads as 0, which is callUnknown for a state and
// neither incoming nor outgoing for a direction.
int intProperty(const Properties& properties, const char* name) {
  auto found = properties.find(name);
  if (found == properties.end() || !found->second.containsValueOfType<std::int32_t>()) return 0;
  return found->second.get<std::int32_t>();
}

// A number as the line gives it, without control characters, cut to what any caller takes.
std::u16string numberOf(const Properties& properties) {
  auto found = properties.find("Number");
  if (found == properties.end() || !found->second.containsValueOfType<std::string>()) return {};
  const std::string text = found->second.get<std::string>();
  std::u16string number;
  // The text is cut before it is converted, which bounds the work on a huge value. A UTF-8
  // character takes at most four bytes, so 80 * 4 = 320 bytes still hold 80 characters or more.
  for (char16_t c : toUtf16(std::string_view(text).substr(0, longestNumber * 4))) {
    if (c >= 0x20 && c != 0x7F) number.push_back(c);
    if (number.size() == longestNumber) break;
  }
  return number;
}

// The calls a modem lists in its voice properties; a missing list, or one of another type, counts
// as no calls.
std::vector<sdbus::ObjectPath> callsOf(const Properties& voice) {
  auto found = voice.find("Calls");
  if (found == voice.end() || !found->second.containsValueOfType<std::vector<sdbus::ObjectPath>>()) return {};
  return found->second.get<std::vector<sdbus::ObjectPath>>();
}

// Checks the form D-Bus asks of an object path: "/" alone, or names of letters, digits and
// underscores, each after one slash. "/a/b_1" passes; "a/b", "/a/" and "/a//b" do not.
bool validObjectPath(std::string_view path) {
  if (path.empty() || path.front() != '/') return false;
  if (path.size() == 1) return true;
  if (path.back() == '/' || path.find("//") != std::string_view::npos) return false;
  for (char c : path) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '/';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// What the line holds of the bus: the connection, its two signal matches, a proxy per object
// it calls, and what the service said so far. Replies and signals of an earlier generation
// (before the service restarted or the modem went away) are dropped.
struct ModemManagerLine::Bus {
  explicit Bus(ModemManagerLine& line) : line(line) {}

  // The line owns this object, so the reference holds for as long as a handler can use it.
  ModemManagerLine& line;
  // Declared ahead of the slots and proxies made from it: members are destroyed in reverse order,
  // so those go first and the connection last.
  std::unique_ptr<sdbus::IConnection> connection;
  sdbus::Slot serviceSignals;
  sdbus::Slot ownerSignals;
  std::map<std::string, std::unique_ptr<sdbus::IProxy>> proxies;
  std::map<std::string, int> inFlight;  // requests awaiting a reply, by object path
  std::string owner;                    // the service's unique name; empty while it is not there
  std::string modem;                    // the chosen modem's object path
  // Raised by findOwner, serviceCame and modemGone. A request remembers the value at its sending,
  // and its answer counts while the two are equal.
  std::uint64_t generation = 0;
  std::string errorName;  // of the answer being handled; empty for a reply

  // Proxies are kept by path alone, so destination matters at the first use of a path. That is
  // enough here because the bus's own path differs from the service's paths.
  sdbus::IProxy& proxy(const std::string& destination, const std::string& path) {
    std::unique_ptr<sdbus::IProxy>& slot = proxies[path];
    if (!slot) slot = sdbus::createProxy(*connection, destination, path);
    return *slot;
  }

  // Sends a request; reply runs with its answer (null on an error, with the error's text)
  // unless the generation changed meanwhile.
  void request(const std::string& path, const char* interface, const char* method,
               const std::function<void(sdbus::MethodCall&)>& arguments,
               std::function<void(sdbus::MethodReply*, const std::string&)> reply, std::uint64_t timeoutUs,
               const char* destination = service) {
    // When a request cannot be sent, reply runs with null before request returns, so a caller sees
    // one way of failing whether the error comes at once or later.
    try {
      sdbus::IProxy& target = proxy(destination, path);
      sdbus::MethodCall call = target.createMethodCall(interface, method);
      if (arguments) arguments(call);
      // Counted before the send, so that prune keeps the proxy while its answer is outstanding.
      ++inFlight[path];
      const std::uint64_t sent = generation;
      target.callMethod(
          call,
          [this, path, sent, reply = std::move(reply)](sdbus::MethodReply& answer, const sdbus::Error* error) {
            // The count falls before the generation is compared: an outdated answer is dropped,
            // but its request is over all the same and must not keep the proxy.
            if (--inFlight[path] <= 0) inFlight.erase(path);
            if (sent != generation) return;
            // Kept for the handlers, which get the error's text but must tell a missing answer
            // (noReply) from a refusal by its name.
            errorName = error ? error->getName() : std::string();
            try {
              // A reply handler that throws while reading the answer is run a second time with
              // null. It should therefore read the answer before it changes anything. errorName is
              // empty in that second run, so an unreadable answer is not taken for a missing one
              // and asked for again.
              reply(error ? nullptr : &answer, error ? error->getMessage() : std::string());
            } catch (const sdbus::Error& e) {
              reply(nullptr, "an answer that cannot be read (" + e.getMessage() + ")");
            }
          },
          timeoutUs);
    } catch (const sdbus::Error& e) {
      if (auto count = inFlight.find(path); count != inFlight.end() && --count->second <= 0) inFlight.erase(count);
      reply(nullptr, e.getMessage());
    }
  }

  void findOwner() {
    // Outdates an earlier question. In the same way, when NameOwnerChanged arrives before this
    // answer, serviceCame raises the generation and the late answer is dropped.
    ++generation;
    request(busPath, busName, "GetNameOwner", [](sdbus::MethodCall& call) { call << std::string(service); },
            [this](sdbus::MethodReply* reply, const std::string&) {
              // No answer does not prove that the service is absent, so the question is repeated;
              // another error is taken to mean that the name has no owner.
              if (!reply && errorName == noReply) {
                line.setState("waiting", "the system bus did not say whether ModemManager runs; asking again");
                findOwner();
                return;
              }
              if (!reply) {
                serviceGone("ModemManager is not running; waiting for it");
                return;
              }
              std::string name;
              *reply >> name;
              serviceCame(name);
            },
            queryTimeoutUs, busName);
  }

  // again: asked once more after no answer came; the line stays waiting meanwhile.
  void serviceCame(const std::string& name, bool again = false) {
    // The unique name is kept because signals carry it as their sender, not the well-known name;
    // onServiceSignal compares against it.
    owner = name;
    ++generation;
    if (!again) line.setState("connecting", "asking ModemManager for its modems");
    request(rootPath, objectManager, "GetManagedObjects", {},
            [this](sdbus::MethodReply* reply, const std::string& error) {
              if (!reply && errorName == noReply) {
                line.setState("waiting", "ModemManager did not list its modems in time; asking again");
                serviceCame(owner, true);
                return;
              }
              if (!reply) {
                line.setState("waiting", "ModemManager does not list its modems (" + error + ")");
                return;
              }
              ManagedObjects objects;
              *reply >> objects;
              // The map is ordered by path as text, so with no modem asked for the first one with
              // voice in that order is taken: ".../Modem/10" comes before ".../Modem/2".
              for (const auto& [path, interfaces] : objects) {
                if (modemFound(path, interfaces)) return;
              }
              line.setState("waiting", line.wanted.empty() ? "no modem with voice; waiting for one"
                                                           : "no modem " + line.wanted + "; waiting for it");
            },
            queryTimeoutUs);
  }

  // The modem becomes the line's when it has voice and is the one asked for.
  bool modemFound(const std::string& path, const Interfaces& interfaces) {
    // One modem is held at a time. While modem is set, another one that appears is passed over,
    // until modemGone empties it.
    if (!modem.empty() || !interfaces.contains(voiceInterface)) return false;
    if (!line.wanted.empty() && path != line.wanted) return false;
    modem = path;
    line.setState("ready", path);
    // Calls that were up before the line came sent their CallAdded earlier, so they are taken from
    // the modem's list instead.
    for (const sdbus::ObjectPath& call : callsOf(interfaces.at(voiceInterface))) callAdded(call, true);
    return true;
  }

  void modemGone(const std::string& why, const char* state = "waiting") {
    // Answers still on their way concern the old modem and its calls; without this they would act
    // on the state that follows.
    ++generation;
    modem.clear();
    line.calls.clear();
    line.setState(state, why);
  }

  // Emptying owner makes onServiceSignal drop signals until serviceCame sets the next name.
  void serviceGone(const std::string& why) {
    owner.clear();
    modemGone(why);
  }

  // listed: found in the modem's list of calls when the line came, not announced.
  void callAdded(const std::string& path, bool listed = false) {
    // The same call can be reported twice, for a dialled call by the answer to CreateCall and by
    // the CallAdded signal. Whichever comes first adds it and asks for its properties; the second
    // ends here.
    if (line.calls.has(path)) return;
    line.calls.added(path);
    request(path, propertiesInterface, "GetAll", [](sdbus::MethodCall& call) { call << std::string(callInterface); },
            [this, path, listed](sdbus::MethodReply* reply, const std::string& error) {
              // The call may have left the list while the question was under way.
              if (!line.calls.has(path)) return;
              Properties properties;
              if (reply) {
                *reply >> properties;
              } else {
                say(messages::fill(messages::tr("the call %1 cannot be read (%2)"), {path, error}));
              }
              // Also reached when the properties could not be read: the call is then described
              // with direction 0, callUnknown and no number, so that it does not wait for a
              // description for good.
              line.calls.described(path, intProperty(properties, "Direction"), intProperty(properties, "State"),
                                    numberOf(properties), listed);
            },
            queryTimeoutUs);
  }

  void onOwnerChanged(sdbus::Message& message) {
    std::string name, previous, next;
    message >> name >> previous >> next;
    if (name != service) return;
    // NameOwnerChanged gives the old and the new owner, and an empty new owner means that the name
    // was given up.
    if (next.empty()) {
      serviceGone("ModemManager stopped; waiting for it to come back");
    } else {
      // A new owner while one is known means that the stop was not seen separately. The old
      // service's modem and calls are ended first, since object paths of the new one may repeat
      // the old ones.
      if (!owner.empty()) serviceGone("ModemManager restarted");
      serviceCame(next);
    }
  }

  void onServiceSignal(sdbus::Message& message) {
    // The match selects by path, which other programs on the bus can use as well; a signal counts
    // when it comes from the service's own connection.
    if (owner.empty() || message.getSender() != owner) return;
    const std::string interface = message.getInterfaceName();
    const std::string member = message.getMemberName();
    const std::string path = message.getPath();
    if (interface == objectManager && path == rootPath) {
      sdbus::ObjectPath object;
      message >> object;
      // This signal also comes when an existing object gains interfaces, so a modem that gets its
      // voice interface late is found here too.
      if (member == "InterfacesAdded") {
        Interfaces interfaces;
        message >> interfaces;
        modemFound(object, interfaces);
      } else if (member == "InterfacesRemoved" && object == modem) {
        std::vector<std::string> removed;
        message >> removed;
        for (const std::string& name : removed) {
          // Losing either interface ends the modem for this line, as calls cannot be made or
          // followed without them.
          if (name == voiceInterface || name == modemInterface) {
            modemGone("the modem " + modem + " went away; waiting for a modem with voice");
            return;
          }
        }
      }
    } else if (interface == voiceInterface && path == modem && !modem.empty()) {
      sdbus::ObjectPath call;
      message >> call;
      if (member == "CallAdded") callAdded(call);
      if (member == "CallDeleted") line.calls.removed(call);
    } else if (interface == propertiesInterface && member == "PropertiesChanged" && line.calls.has(path)) {
      std::string changedInterface;
      Properties changed;
      message >> changedInterface >> changed;
      // Of the changed properties the number alone is taken; the state comes through StateChanged.
      if (changedInterface == callInterface && changed.contains("Number")) line.calls.numberChanged(path, numberOf(changed));
    } else if (interface == callInterface && member == "StateChanged" && line.calls.has(path)) {
      std::int32_t previous = 0, next = 0;
      std::uint32_t reason = 0;
      // The values have to be read in the order they were sent, so the previous state is read to
      // reach the next one.
      message >> previous >> next >> reason;
      line.calls.stateChanged(path, next);
    }
  }

  // Guards a signal handler: a signal that does not read as its interface says is dropped.
  std::function<void(sdbus::Message&)> guarded(void (Bus::*handler)(sdbus::Message&)) {
    // The function keeps this pointer in the connection's matches. start moves the unique_ptr and
    // not the Bus, so the address stays good.
    return [this, handler](sdbus::Message& message) {
      try {
        (this->*handler)(message);
      } catch (const sdbus::Error& e) {
        say(messages::fill(messages::tr("a signal %1 that cannot be read is ignored (%2)"), {message.getMemberName(), e.getMessage()}));
      }
    };
  }

  // Proxies of calls that are over and have no request pending.
  void prune() {
    // Run by dispatchReady after its loop, so no proxy is destroyed from within its own callback.
    // The path test spares the proxies of the bus, the root object and the modems.
    std::erase_if(proxies, [this](const auto& entry) {
      const std::string& path = entry.first;
      return path.rfind(rootPath + std::string("/Call/"), 0) == 0 && !line.calls.has(path) && !inFlight.contains(path);
    });
  }
};

ModemManagerLine::ModemManagerLine(std::string target, std::string modemPath)
    : target(std::move(target)), wanted(std::move(modemPath)) {}

// Defined here because destroying the unique_ptr needs the complete Bus, which the header only
// declares.
ModemManagerLine::~ModemManagerLine() = default;

// An empty result means that the bus was reached; whether a service and a modem are there shows
// later in status. The new Bus is put in place once both matches stand, so a failure leaves bus as
// it was.
std::string ModemManagerLine::start() {
  auto next = std::make_unique<Bus>(*this);
  try {
    next->connection = sdbus::createSystemBusConnection();
    // The matches below wait for the bus's answer; a bus that does not answer fails the line
    // within this, not the library's 25 s.
    next->connection->setMethodCallTimeout(queryTimeoutUs);
    // Subscribed before findOwner asks for the owner: a service that starts or stops after the
    // question is then not missed.
    next->ownerSignals = next->connection->addMatch(
        "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',"
        "arg0='org.freedesktop.ModemManager1'",
        next->guarded(&Bus::onOwnerChanged));
    next->serviceSignals = next->connection->addMatch(
        "type='signal',path_namespace='/org/freedesktop/ModemManager1'", next->guarded(&Bus::onServiceSignal));
  } catch (const sdbus::Error& e) {
    // Said once, by whoever started the line with the reason returned.
    state = "failed";
    detail = "cannot reach the system bus (" + e.getMessage() + ")";
    return detail;
  }
  bus = std::move(next);
  setState("connecting", "looking for ModemManager");
  bus->findOwner();
  return {};
}

// With bus null, descriptor and timeoutMs give -1, dispatchReady does nothing, and dial, answer
// and hangup return a reason.
void ModemManagerLine::stop() { bus.reset(); }

// An empty result means that the request was handed on, not that the call is up. Later failures
// are told through say.
std::string ModemManagerLine::dial(std::u16string_view calledNumber) {
  if (!bus || bus->modem.empty()) return messages::fill(messages::tr("no modem to call from (%1)"), {detail});
  const std::string number = toUtf8(calledNumber);
  bus->request(
      bus->modem, voiceInterface, "CreateCall",
      [&number](sdbus::MethodCall& call) { call << std::map<std::string, sdbus::Variant>{{"number", sdbus::Variant(number)}}; },
      [this, number](sdbus::MethodReply* reply, const std::string& error) {
        if (!reply) {
          say(messages::fill(messages::tr("the modem did not make the call to %1 (%2)"), {number, error}));
          return;
        }
        sdbus::ObjectPath call;
        *reply >> call;
        // Added before Start is sent, because onServiceSignal passes over state changes of a call
        // that is not in calls.
        bus->callAdded(call);
        // CreateCall makes the call object; the modem dials at Start.
        bus->request(call, callInterface, "Start", {},
                     [number](sdbus::MethodReply* started, const std::string& why) {
                       if (!started) say(messages::fill(messages::tr("the modem did not call %1 (%2)"), {number, why}));
                     },
                     callTimeoutUs);
      },
      callTimeoutUs);
  return {};
}

std::string ModemManagerLine::answer() {
  const int shown = calls.shownState();
  if (!bus || calls.shownPath().empty()) return messages::tr("no call of the modem is up");
  // callWaiting counts as ringing too: it is a second incoming call while another is up. The state
  // itself is not changed here but when the modem signals it.
  if (shown != callRingingIn && shown != callWaiting) return messages::tr("only a ringing call is answered here");
  bus->request(calls.shownPath(), callInterface, "Accept", {},
               [](sdbus::MethodReply* reply, const std::string& error) {
                 if (!reply) say(messages::fill(messages::tr("the modem did not answer the call (%1)"), {error}));
               },
               callTimeoutUs);
  return {};
}

// The call's state is not checked, so the same request turns down a ringing call, gives up a
// dialled one and ends a connected one.
std::string ModemManagerLine::hangup() {
  if (!bus || calls.shownPath().empty()) return messages::tr("no call of the modem is up");
  bus->request(calls.shownPath(), callInterface, "Hangup", {},
               [](sdbus::MethodReply* reply, const std::string& error) {
                 if (!reply) say(messages::fill(messages::tr("the modem did not hang up (%1)"), {error}));
               },
               callTimeoutUs);
  return {};
}

LineStatus ModemManagerLine::status() const { return {"modemmanager", target, state, detail}; }

void ModemManagerLine::setState(std::string nextState, std::string nextDetail) {
  // Repeating the same state and detail says nothing again, which keeps repeated questions to a
  // silent service from filling the output.
  if (nextState == state && nextDetail == detail) return;
  // A person running the device hears of every trouble and of the line ready again after it,
  // not of the way to the first modem.
  const bool trouble = nextState == "waiting" || nextState == "failed";
  // In waiting, connecting, ready the middle state is not told and leaves toldTrouble set, so
  // ready is told. In connecting, ready at the first start neither is.
  const bool tell = trouble || (nextState == "ready" && toldTrouble);
  state = std::move(nextState);
  detail = std::move(nextDetail);
  if (tell) {
    toldTrouble = trouble;
    say(state + ": " + detail);
  }
}

int ModemManagerLine::descriptor() const {
  if (!bus) return -1;
  try {
    return bus->connection->getEventLoopPollData().fd;
  } catch (const sdbus::Error&) {
    return -1;
  }
}

// Milliseconds the pump may wait, -1 for no limit. With output pending, -1 and 5000 both become
// 10, while 3 stays 3.
int ModemManagerLine::timeoutMs() const {
  if (!bus) return -1;
  try {
    const sdbus::IConnection::PollData poll = bus->connection->getEventLoopPollData();
    const int timeout = poll.getPollTimeout();
    // The pump waits for input only: output the socket did not take yet is tried again soon.
    if ((poll.events & POLLOUT) && (timeout < 0 || timeout > writeRetryMs)) return writeRetryMs;
    return timeout;
  } catch (const sdbus::Error&) {
    return -1;
  }
}

bool ModemManagerLine::dispatchReady() {
  if (!bus) return false;
  bool any = false;
  try {
    // Ends at the first round with nothing to handle or after messagesPerRound; what is left is
    // handled at the next call.
    for (int i = 0; i < messagesPerRound && bus->connection->processPendingRequest(); ++i) any = true;
  } catch (const sdbus::Error& e) {
    // The calls are ended and the state set while the Bus still exists, since modemGone is its
    // method. After the reset the line stays failed until start is called again.
    bus->modemGone("the system bus closed the connection (" + e.getMessage() + ")", "failed");
    bus.reset();
    return true;
  }
  bus->prune();
  return any;
}

}  // namespace modemmanager

std::unique_ptr<LineBackend> makeModemManagerLine(std::string_view argument, std::string& error) {
  std::string path;
  if (!argument.empty()) {
    // "0" becomes ".../Modem/0". Ten or more digits do not count as a number, and having no
    // leading slash they are then refused as a path.
    const bool number = argument.find_first_not_of("0123456789") == std::string_view::npos && argument.size() <= 9;
    path = number ? modemmanager::modemPrefix + std::string(argument) : std::string(argument);
    if (!number && !modemmanager::validObjectPath(argument)) {
      error = "--line modemmanager:MODEM takes a modem's number or object path, not " + std::string(argument);
      return nullptr;
    }
  }
  // Whether the modem exists is not checked here; the line waits for it once started.
  return std::make_unique<modemmanager::ModemManagerLine>(std::string(argument), std::move(path));
}

}  // namespace platform::telephony
