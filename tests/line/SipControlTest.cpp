// The softphone control socket's framing and messages, as the softphone sends them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "telephony/sip/ControlMessage.h"
#include "telephony/sip/Netstring.h"

namespace platform::telephony::sip {
namespace {

// The same four frames are fed in pieces of each size from one byte up to the whole stream, with a
// new reader for each size, so a frame begun in one feed must be finished by a later one. The
// payload "xyz,:9" holds both separators and must come out whole, which works only if frames are
// cut by their length.
TEST(SipNetstring, FramesAreCutWhereverTheBytesBreak) {
  const std::string longest(64, 'x');  // the bound itself is taken
  const std::string stream = netstring("{\"a\":1}") + netstring("") + netstring("xyz,:9") + netstring(longest);
  for (std::size_t piece = 1; piece <= stream.size(); ++piece) {
    NetstringReader reader(64);
    std::vector<std::string> frames;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      ASSERT_TRUE(reader.feed(std::string_view(stream).substr(at, piece), frames)) << piece;
    }
    EXPECT_EQ(frames, (std::vector<std::string>{"{\"a\":1}", "", "xyz,:9", longest})) << piece;
  }
}

// Each stream opens with the good frame "3:abc,", which must be delivered although the same feed
// then fails. A fault is final: a good frame fed afterwards is refused too, and frames stays at
// one entry.
TEST(SipNetstring, MalformedStreamsAreRefusedAfterTheFramesBeforeTheFault) {
  struct Case {
    std::string stream;
    const char* fault;
  };
  // With a bound of 16, "17:" is refused on the length alone, before any payload arrives. The long
  // row of nines must give the same fault, so the length may not wrap round to a small number
  // while it is read.
  const Case cases[] = {
      {"3:abc,x:", "a frame length that is not a decimal number"},
      {"3:abc,:", "a frame without its length"},
      {"3:abc,03:abc,", "a frame length with a leading zero"},
      {"3:abc,3:abcd", "a frame not closed by ','"},
      {"3:abc,17:", "a frame longer than 16 bytes"},
      {"3:abc,99999999999999999999999:", "a frame longer than 16 bytes"},
      {"3:abc, 3:abc,", "a frame length that is not a decimal number"},
  };
  for (const Case& c : cases) {
    NetstringReader reader(16);
    std::vector<std::string> frames;
    EXPECT_FALSE(reader.feed(c.stream, frames)) << c.stream;
    EXPECT_EQ(frames, std::vector<std::string>{"abc"}) << c.stream;
    EXPECT_EQ(reader.fault(), c.fault) << c.stream;
    EXPECT_FALSE(reader.feed("3:abc,", frames)) << c.stream;
    EXPECT_EQ(frames.size(), 1u) << c.stream;
  }
}

TEST(SipControlMessage, EventsAndResponsesAsTheSoftphoneSendsThem) {
  // Taken from a running softphone; its display names come as raw UTF-8.
  const std::string incoming =
      "{\"event\":true,\"type\":\"CALL_INCOMING\",\"class\":\"call\",\"accountaor\":\"sip:0438251234@127.0.0.1\","
      "\"direction\":\"incoming\",\"peeruri\":\"sip:+842438251234@127.0.0.1\",\"peerdisplayname\":\"Nguyễn Văn "
      "A\",\"id\":\"1ca242a4f7e919ba\",\"param\":\"sip:+842438251234@127.0.0.1\"}";
  std::optional<ControlMessage> m = parseControlMessage(incoming);
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->event);
  EXPECT_FALSE(m->response);
  EXPECT_EQ(m->eventClass, "call");
  EXPECT_EQ(m->type, "CALL_INCOMING");
  EXPECT_EQ(m->direction, "incoming");
  EXPECT_EQ(m->peerUri, "sip:+842438251234@127.0.0.1");
  EXPECT_EQ(m->peerName, "Nguyễn Văn A");
  EXPECT_EQ(m->id, "1ca242a4f7e919ba");

  m = parseControlMessage("{\"response\":true,\"ok\":false,\"data\":\"no call\\u0021\",\"token\":\"7\"}");
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->response);
  EXPECT_FALSE(m->ok);
  EXPECT_EQ(m->data, "no call!");
  EXPECT_EQ(m->token, "7");
}

// A field of the wrong type costs only itself: "yes" is no boolean, so event stays false, while
// class in the same object is still read.
TEST(SipControlMessage, FieldsOfTheWrongTypeCountAsMissingAndNonObjectsAreRefused) {
  std::optional<ControlMessage> m = parseControlMessage(
      "{\"event\":\"yes\",\"class\":\"call\",\"type\":7,\"peeruri\":[\"sip:1@h\"],\"peerdisplayname\":{\"a\":"
      "[[[[[[1]]]]]]},\"id\":null}");
  ASSERT_TRUE(m);
  EXPECT_FALSE(m->event);
  EXPECT_EQ(m->eventClass, "call");
  EXPECT_EQ(m->type, "");
  EXPECT_EQ(m->peerUri, "");
  EXPECT_EQ(m->peerName, "");
  EXPECT_EQ(m->id, "");
  // Among these are an object cut short, a string with a lone UTF-8 lead byte and a second object
  // after the first.
  for (const char* text : {"", "[]", "\"event\"", "{\"event\":true", "{\"a\":\"\xC3\"}", "{} {}", "nul"}) {
    EXPECT_FALSE(parseControlMessage(text)) << text;
  }
  // Nesting this deep must end in a refusal, not in a stack used up by recursion.
  EXPECT_FALSE(parseControlMessage(std::string(50000, '[')));
}

// The quote, the backslash and the newline must be escaped, or the parameter would break out of
// its JSON string. The command is checked both by parsing it back and by its exact text.
TEST(SipControlMessage, ACommandIsOneJsonObjectWhateverItsParameters) {
  const std::string command = controlCommand("dial", "sip:\"x\"\\@h\n", "12");
  std::optional<ControlMessage> back = parseControlMessage(command);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->token, "12");
  EXPECT_EQ(command, "{\"command\":\"dial\",\"params\":\"sip:\\\"x\\\"\\\\@h\\n\",\"token\":\"12\"}");
}

TEST(SipControlMessage, TheCallersNumberIsTheUserPartOfThePeersUri) {
  // Escapes are decoded, so %2B84%2024 begins "+84 24", but control characters such as %00 and an
  // incomplete "%2" stay as written. A password after ':' and parameters after ';' are dropped. A
  // SIP address without '@' has no user part, so "sip:example.org" gives no number, and neither
  // does "anonymous" in either case of letters.
  const std::pair<const char*, const char16_t*> cases[] = {
      {"sip:0438251234@127.0.0.1", u"0438251234"},
      {"sip:+842438251234@example.org;user=phone", u"+842438251234"},
      {"sips:%2B84%2024%203825%201234@h", u"+84 24 3825 1234"},
      {"SIP:0912345678:secret@h:5060", u"0912345678"},
      {"tel:+84-24-3825-1234;phone-context=x", u"+84-24-3825-1234"},
      {"sip:%00%0a0438@h", u"%00%0a0438"},
      {"sip:anonymous@anonymous.invalid", u""},
      {"sip:Anonymous@h", u""},
      {"sip:example.org", u""},
      {"mailto:a@b", u""},
      {"", u""},
      {"sip:%2@h", u"%2"},
  };
  for (const auto& [uri, number] : cases) EXPECT_EQ(numberOfUri(uri), number) << uri;
}

}  // namespace
}  // namespace platform::telephony::sip
