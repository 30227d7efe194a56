/*
 * Takes one call between two softphones on the loopback address from dialling to hang-up, each
 * step waiting for the event of the one before.
 */
#include <gtest/gtest.h>
#include "Softphone.h"
namespace programtest {
TEST(Scratch, TwoSoftphonesCall) {
  auto dir = std::filesystem::temp_directory_path() / "kcb-scratch-sp";
  std::filesystem::remove_all(dir);
  Softphone a, b;
  std::string error;
  ASSERT_TRUE(a.start(dir / "a", "<sip:0438251234@127.0.0.1>;regint=0", error)) << error;
  ASSERT_TRUE(b.start(dir / "b", "\"Nguyễn Văn A\" <sip:+842438251234@127.0.0.1>;regint=0", error)) << error;
  ASSERT_TRUE(a.connect()); ASSERT_TRUE(b.connect());
  ASSERT_TRUE(b.command("dial", a.uri("0438251234")));
  // Only once the call has arrived at a is there something to accept; the event also carries b's
  // display name.
  Json in = a.waitForCallEvent("CALL_INCOMING");
  EXPECT_EQ(in["peerdisplayname"].string, "Nguyễn Văn A");
  ASSERT_TRUE(a.command("accept"));
  EXPECT_FALSE(b.waitForCallEvent("CALL_ESTABLISHED").isNull());
  ASSERT_TRUE(a.command("hangup"));
  EXPECT_FALSE(b.waitForCallEvent("CALL_CLOSED").isNull());
}
}
