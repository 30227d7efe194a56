/*
 * Turns the payloads of the control socket's frames into ControlMessage values and commands into
 * JSON, and draws a caller's number from a URI. Parsing is lenient about fields and strict about
 * the whole: a missing or mistyped field takes its default, while text that is no JSON object
 * gives nothing. The functions share no state, so they may be called in any order.
 */
#include "telephony/sip/ControlMessage.h"

#include <nlohmann/json.hpp>

#include "platform/Utf.h"

namespace platform::telephony::sip {
namespace {

using nlohmann::json;

// The messages are flat objects; anything nested deeper is not read, and not kept.
constexpr int deepestValue = 2;

// Null, numbers and nested values all come back as an empty string, so a caller can't tell a
// missing field from an empty one.
std::string text(const json& object, const char* name) {
  auto field = object.find(name);
  if (field == object.end() || !field->is_string()) return {};
  return field->get_ref<const std::string&>();
}

bool flag(const json& object, const char* name) {
  auto field = object.find(name);
  return field != object.end() && field->is_boolean() && field->get<bool>();
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes "%2B84" to "+84". A '%' without two hex digits after it is copied as it stands, so "5%"
// and "%zz" come through unchanged.
std::string percentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int value = text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0
                          ? hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2])
                          : -1;
    // A control character stays escaped: a number never holds one.
    if (value >= 0x20) {
      out += static_cast<char>(value);
      i += 2;
      continue;
    }
    out += text[i];
  }
  return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<ControlMessage> parseControlMessage(std::string_view frame) {
  const json::parser_callback_t shallow = [](int depth, json::parse_event_t, json&) { return depth <= deepestValue; };
  // The last argument turns exceptions off: bad JSON yields a discarded value, which the next line
  // tests.
  const json object = json::parse(frame.begin(), frame.end(), shallow, false);
  if (object.is_discarded() || !object.is_object()) return std::nullopt;
  ControlMessage m;
  m.event = flag(object, "event");
  m.response = flag(object, "response");
  m.ok = flag(object, "ok");
  m.eventClass = text(object, "class");
  m.type = text(object, "type");
  m.direction = text(object, "direction");
  m.peerUri = text(object, "peeruri");
  m.peerName = text(object, "peerdisplayname");
  m.id = text(object, "id");
  m.param = text(object, "param");
  m.data = text(object, "data");
  m.token = text(object, "token");
  return m;
}

std::string controlCommand(std::string_view command, std::string_view params, std::string_view token) {
  json object = {{"command", command}, {"params", params}, {"token", token}};
  // With the replace handler, bytes that are no valid UTF-8 become U+FFFD; the default handler
  // would throw here.
  return object.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::u16string numberOfUri(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos) return {};
  const std::string_view scheme = uri.substr(0, colon);
  std::string_view rest = uri.substr(colon + 1);
  std::string_view user;
  if (equalsNoCase(scheme, "tel")) {
    // Parameters after ';' are dropped: "tel:+8424;ext=5" gives "+8424". Without a ';' find
    // returns npos and substr keeps the whole rest.
    user = rest.substr(0, rest.find(';'));
  } else if (equalsNoCase(scheme, "sip") || equalsNoCase(scheme, "sips")) {
    const auto at = rest.find('@');
    if (at == std::string_view::npos) return {};
    user = rest.substr(0, at);
    user = user.substr(0, user.find(':'));  // a password, never the number
  } else {
    return {};
  }
  // Decoding comes after the cuts at '@' and ':', so an escaped "%40" or "%3A" in the user part
  // can't be taken for a separator.
  const std::string number = percentDecoded(user);
  if (equalsNoCase(number, "anonymous")) return {};
  return toUtf16(number);
}

}  // namespace platform::telephony::sip
