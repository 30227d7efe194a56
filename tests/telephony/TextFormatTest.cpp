/*
 * Pins down how placeholders are filled, how missing or mismatched arguments disappear, and how
 * formatInto shortens a text to fit a fixed buffer with its terminator.
 */
#include "resources/TextFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(TextFormat, FillsTextsAndNumbers) {
  EXPECT_EQ(formatText(u"%s.(%s)%slúc %s", {u"0438251234", u"Chị Mai", u" gọi đến ", u"09:05:07 24/12"}),
            u"0438251234.(Chị Mai) gọi đến lúc 09:05:07 24/12");
  EXPECT_EQ(formatText(u"%02d:%02d:%02d %02d/%02d", {9, 5, 7, 24, 12}), u"09:05:07 24/12");
  EXPECT_EQ(formatText(u"%d - %s", {-38251234, u"Hà Nội"}), u"-38251234 - Hà Nội");
  // INT_MIN has no positive int counterpart, and the width of two is a minimum, so 123 keeps its
  // three digits.
  EXPECT_EQ(formatText(u"%d|%d|%02d", {INT_MIN, 0, 123}), u"-2147483648|0|123");
  EXPECT_EQ(formatText(u"100%% %x %", {}), u"100% %x %");
  EXPECT_EQ(formatText(u"%s/%d/%s", {u"a"}), u"a//") << "missing arguments fill nothing";
  EXPECT_EQ(formatText(u"%s %d", {5, u"b"}), u" ") << "arguments of the wrong kind fill nothing";
  EXPECT_EQ(formatText(u"[%s]", {static_cast<LPCWSTR>(nullptr)}), u"[]");
}

TEST(TextFormat, AFixedBufferTakesWhatFits) {
  WCHAR out[6];
  EXPECT_EQ(formatInto(out, u"%s", {u"0438251234"}), 5u);
  EXPECT_EQ(std::u16string(out), u"04382");
  WCHAR pair[4];
  // Four units hold three plus the terminator. After "ab" one is left, too few for the two-unit
  // pair, so the result is 2.
  EXPECT_EQ(formatInto(pair, u"ab\U0001F4DE", {}), 2u) << "a pair is not split";
  EXPECT_EQ(std::u16string(pair), u"ab");
  EXPECT_EQ(formatInto(pair, u"a\U0001F4DE", {}), 3u);
  EXPECT_EQ(std::u16string(pair), u"a\U0001F4DE");
}

}  // namespace
