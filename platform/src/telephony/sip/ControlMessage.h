#pragma once
// What the softphone's control socket says, one JSON object a frame: events ("event":true,
// with a class and a type) and the responses to commands ("response":true, "ok"). A field of
// the wrong type counts as missing.

#include <optional>
#include <string>
#include <string_view>

namespace platform::telephony::sip {

struct ControlMessage {
  bool event = false;
  bool response = false;
  bool ok = false;            // of a response
  std::string eventClass;     // "call", "other", "application", ...
  std::string type;           // "CALL_INCOMING", "CALL_RINGING", "CALL_ESTABLISHED", "CALL_CLOSED", ...
  std::string direction;      // "incoming" or "outgoing"
  std::string peerUri;
  std::string peerName;       // the peer's display name, when it gave one
  std::string id;             // the call's
  std::string param;          // of an event: for CALL_CLOSED, why
  std::string data;           // of a response
  std::string token;          // of a response: the command's
};

// Nothing when the text is no JSON object.
std::optional<ControlMessage> parseControlMessage(std::string_view json);

// A command's JSON (the frame's payload).
std::string controlCommand(std::string_view command, std::string_view params, std::string_view token);

// The user part of a SIP or tel URI as the line gives it, %-escapes decoded: the caller's
// number. Empty when the URI has none or names an anonymous caller.
std::u16string numberOfUri(std::string_view uri);

}  // namespace platform::telephony::sip
