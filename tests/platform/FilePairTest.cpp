// A reader that opens a pair while a replacement runs, fails at any step and is undone:
// whatever it accepts as one pair is one.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "device/files.h"
#include "platform/FileFaults.h"
#include "platform/FilePair.h"
#include "platform/FileSystem.h"

namespace {

class FilePairReading : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = "/dev/shm/kcb-pair-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    platform::setDeviceRoot(folder_);
  }
  void TearDown() override {
    platform::FileFaults::runBefore(nullptr);
    platform::FileFaults::disarm();
    platform::clearDeviceRoot();
    std::filesystem::remove_all(folder_);
  }

  void put(const std::string& name, const std::string& text) const {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  // The old pair in place, the new one beside it, nothing else.
  void prepare() const {
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) std::filesystem::remove(entry.path());
    put("A.idx", "old index");
    put("A.vns", "old records");
    put("A.idx.new", "new index");
    put("A.vns.new", "new records");
  }

  static std::string generation(const device::FileStream& file) {
    char text[64] = {};
    std::size_t got = std::fread(text, 1, sizeof text - 1, file.get());
    std::string s(text, got);
    return s.substr(0, s.find(' '));
  }

  std::filesystem::path folder_;
  const platform::FilePair pair_{u"\\A.idx", u"\\A.vns", u"\\A.journal"};
};

// Step p of the reader runs just before the writer's counted operation p; a step past the
// writer's last operation runs once the writer has returned.
TEST_F(FilePairReading, AnAcceptedPairIsOneReplacementsForEveryOrderOfStepsFailuresAndUndo) {
  prepare();
  platform::FileFaults::failAt(0);
  ASSERT_TRUE(platform::replacePair(pair_));
  const int steps = platform::FileFaults::count();
  ASSERT_GT(steps, 4);

  int accepted = 0;
  for (int failing = 0; failing <= steps; ++failing) {
    // An undo takes steps of its own.
    prepare();
    platform::FileFaults::failAt(failing);
    platform::replacePair(pair_);
    const int last = platform::FileFaults::count() + 1;
    for (int openFirst = 1; openFirst <= last; ++openFirst) {
      for (int openSecond = openFirst; openSecond <= last; ++openSecond) {
        for (int check = openSecond; check <= last; ++check) {
          prepare();
          device::FileStream first, second;
          bool together = false;
          auto step = [&](int n) {
            if (n == openFirst) first = device::openFile(pair_.first.c_str(), u"rb");
            if (n == openSecond) second = device::openFile(pair_.second.c_str(), u"rb");
            if (n == check) together = platform::openedTogether(pair_, first, second);
          };
          platform::FileFaults::failAt(failing);
          platform::FileFaults::runBefore(step);
          bool replaced = platform::replacePair(pair_);
          platform::FileFaults::runBefore(nullptr);
          if (failing == 0) ASSERT_TRUE(replaced);
          for (int n = platform::FileFaults::count() + 1; n <= last; ++n) step(n);
          ASSERT_TRUE(first && second);
          if (!together) continue;
          ++accepted;
          ASSERT_EQ(generation(first), generation(second))
              << "failing step " << failing << ", opened at " << openFirst << " and " << openSecond
              << ", checked at " << check;
        }
      }
    }
  }
  // Readers that ran before or after the writer accept what they opened.
  EXPECT_GT(accepted, 2 * (steps + 1));
}

}  // namespace
