// A softphone's control stream: the bytes cut into netstring frames at every split the first
// byte chooses give the same frames as read whole, none past the bound, and each frame parses
// as a message or is refused.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "telephony/sip/ControlConnection.h"
#include "telephony/sip/ControlMessage.h"
#include "telephony/sip/Netstring.h"

using namespace platform::telephony::sip;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = data[0] % 16 + 1;
  const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

  NetstringReader whole(longestControlFrame);
  std::vector<std::string> frames;
  const bool wellFormed = whole.feed(stream, frames);

  NetstringReader cut(longestControlFrame);
  std::vector<std::string> pieces;
  bool cutWellFormed = true;
  for (std::size_t at = 0; at < stream.size() && cutWellFormed; at += piece) {
    cutWellFormed = cut.feed(stream.substr(at, piece), pieces);
  }
  if (wellFormed != cutWellFormed || frames != pieces) std::abort();

  for (const std::string& frame : frames) {
    if (frame.size() > longestControlFrame) std::abort();
    if (std::optional<ControlMessage> message = parseControlMessage(frame)) {
      numberOfUri(message->peerUri);
      if (!parseControlMessage(controlCommand(message->type, message->peerName, message->id))) std::abort();
    }
  }
  numberOfUri(stream);
  return 0;
}
