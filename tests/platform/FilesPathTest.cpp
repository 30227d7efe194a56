/*
 * Checks how device paths become host paths and which files can be opened through them. SetUp puts
 * files inside the root, a secret file outside it, and links from inside to outside. The mapping
 * tests go through relative, which strips the root from what resolvePath returns; the stream tests
 * open files by device path and then inspect the host files directly. The root and its way of
 * matching names are state of the whole process, so a test that changes either affects each later
 * call in it.
 */
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "KernelTestDevice.h"
#include "device/files.h"
#include "platform/Device.h"
#include "platform/FileSystem.h"
#include "platform/Utf.h"

namespace {

class FilesPath : public KernelTestDevice {
 protected:
  void SetUp() override {
    KernelTestDevice::SetUp();
    writeHostFile("Storage Card/KestrelCallerBox/DB/A04.idx", "index");
    writeHostFile("Đà Nẵng/Ghi chú.txt", "note");
    std::filesystem::create_directories(base / "outside");
    std::ofstream(base / "outside" / "secret.txt") << "secret";
    // Both links sit inside the root but lead out of it, one as a folder on the way and one as the
    // last name of a path.
    std::filesystem::create_directory_symlink(base / "outside", root / "out");
    std::filesystem::create_symlink(base / "outside" / "secret.txt", root / "Storage Card" / "link.txt");
  }

  // Nullopt means that the path was refused. Otherwise the host path without the root, so that
  // /t/device/DB/x.dat under /t/device gives DB/x.dat, and the root itself gives a single dot.
  std::optional<std::filesystem::path> relative(const std::u16string& devicePath) {
    auto host = platform::resolvePath(devicePath);
    if (!host) return std::nullopt;
    // The comparison is purely textual, so the root is given with its links resolved; a temporary
    // folder reached through a link would otherwise not match.
    return host->lexically_relative(std::filesystem::canonical(root));
  }
};

struct MappingCase {
  const char16_t* devicePath;
  const char* hostPath;  // relative to the root
};

TEST_F(FilesPath, DevicePathsMapUnderTheRoot) {
  // Leading, repeated and trailing backslashes make no difference. Names that exist take the
  // spelling on disk, also for letters beyond ASCII; names that do not exist keep the spelling
  // asked for, as New.dat does, and missing folders are no reason to refuse.
  const MappingCase cases[] = {
      {u"\\Storage Card\\KestrelCallerBox\\DB\\A04.idx", "Storage Card/KestrelCallerBox/DB/A04.idx"},
      {u"Storage Card\\KestrelCallerBox\\DB\\A04.idx", "Storage Card/KestrelCallerBox/DB/A04.idx"},
      {u"\\\\Storage Card\\\\KestrelCallerBox\\DB\\\\A04.idx", "Storage Card/KestrelCallerBox/DB/A04.idx"},
      {u"\\storage card\\KESTRELCALLERBOX\\db\\a04.IDX", "Storage Card/KestrelCallerBox/DB/A04.idx"},
      {u"\\Storage Card\\KestrelCallerBox\\DB\\", "Storage Card/KestrelCallerBox/DB"},
      {u"\\storage card\\kestrelcallerbox\\db\\New.dat", "Storage Card/KestrelCallerBox/DB/New.dat"},
      {u"\\ĐÀ NẴNG\\ghi CHÚ.txt", "Đà Nẵng/Ghi chú.txt"},
      {u"\\Missing\\Deeper\\x.dat", "Missing/Deeper/x.dat"},
      {u"\\", "."},
  };
  for (const MappingCase& c : cases) {
    SCOPED_TRACE(std::filesystem::path(c.hostPath).string());
    auto host = relative(c.devicePath);
    ASSERT_TRUE(host.has_value());
    EXPECT_EQ(*host, std::filesystem::path(c.hostPath));
  }
}

TEST_F(FilesPath, PathsLeavingTheRootAreRefused) {
  // Dot names are refused even where the path would stay inside the root, as in DB\.., and links
  // are refused in any case of their name. The length 16 keeps the text after the embedded zero,
  // where a plain literal would end at 13. A lone 0xD800 is half a surrogate pair and has no UTF-8
  // form.
  const std::u16string refused[] = {
      u"\\Storage Card\\..\\..\\outside\\secret.txt",
      u"..\\outside\\secret.txt",
      u"\\.\\Storage Card",
      u"\\Storage Card\\KestrelCallerBox\\..",
      u"\\Storage Card/../../outside",
      u"\\out\\secret.txt",
      u"\\OUT\\secret.txt",
      u"\\out",
      u"\\Storage Card\\link.txt",
      u"\\storage card\\LINK.TXT",
      std::u16string(u"\\Storage Card\0\\x", 16),
      std::u16string(u"\\bad") + char16_t(0xD800) + u"name",
      u"\\Storage Card\\what?.dat",
      u"\\Storage Card\\*.dat",
      u"\\C:\\x",
      u"\\tab\tname",
  };
  for (const std::u16string& path : refused) {
    SCOPED_TRACE(testing::PrintToString(std::u16string_view(path)));
    EXPECT_FALSE(platform::resolvePath(path).has_value());
  }
}

TEST_F(FilesPath, StreamsOpenOnlyInsideTheRoot) {
  EXPECT_EQ(_wfopen(u"\\out\\secret.txt", u"rb"), nullptr);
  // This mode empties an existing file, so had the link been followed, the secret read below would
  // be gone.
  EXPECT_EQ(_wfopen(u"\\Storage Card\\link.txt", u"w+b"), nullptr);
  EXPECT_EQ(_wfopen(u"\\..\\outside\\new.txt", u"w+b"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(base / "outside" / "new.txt"));
  std::ifstream secret(base / "outside" / "secret.txt");
  std::string text;
  secret >> text;
  EXPECT_EQ(text, "secret");
}

// Each stream lives in a block of its own, because its bytes are sure to be in the host file only
// after it is closed. The later steps build on the content left by the earlier ones.
TEST_F(FilesPath, ModeTextsBehaveAsOnTheDevice) {
  {
    device::FileStream created = device::openFile(u"\\storage card\\New.dat", u"w+b");
    ASSERT_TRUE(created);
    std::fputs("ab", created.get());
  }
  EXPECT_EQ(readHostFile("Storage Card/New.dat"), "ab");
  {
    // Opened under another case, this must reach the same file and write after its end, making ab
    // into abcd.
    device::FileStream appended = device::openFile(u"\\Storage Card\\new.DAT", u"a+b");
    ASSERT_TRUE(appended);
    std::fputs("cd", appended.get());
  }
  EXPECT_EQ(readHostFile("Storage Card/New.dat"), "abcd");
  {
    // Keeps the content and starts at the beginning, so one character is replaced: abcd becomes
    // Xbcd.
    device::FileStream updated = device::openFile(u"Storage Card\\New.dat", u"r+b");
    ASSERT_TRUE(updated);
    std::fputc('X', updated.get());
  }
  EXPECT_EQ(readHostFile("Storage Card/New.dat"), "Xbcd");
  {
    device::FileStream emptied = device::openFile(u"\\Storage Card\\New.dat", u"w+b");
    // Nothing is written; opening alone has to empty the file.
    ASSERT_TRUE(emptied);
  }
  EXPECT_EQ(readHostFile("Storage Card/New.dat"), "");

  EXPECT_FALSE(device::openFile(u"\\Storage Card\\Absent.dat", u"rb"));
  EXPECT_FALSE(device::openFile(u"\\Storage Card\\Absent.dat", u"r+b"));
  // The file would be new, but its folder is missing and must not be made on the way.
  EXPECT_FALSE(device::openFile(u"\\Missing\\New.dat", u"w+b"));
  EXPECT_FALSE(device::openFile(u"\\Storage Card", u"rb"));
  // The file exists and opens with a valid mode, so a refusal here is due to the mode text.
  for (const char16_t* bad : {u"", u"x", u"rw", u"rbb", u"r++", u"br", u"w+b+"})
    EXPECT_FALSE(device::openFile(u"\\Storage Card\\KestrelCallerBox\\DB\\A04.idx", bad))
        << testing::PrintToString(std::u16string_view(bad));
  // Neither of the failed opens above may have created the file.
  EXPECT_FALSE(std::filesystem::exists(root / "Storage Card" / "Absent.dat"));
}

TEST_F(FilesPath, ExistingFilesOpenWhateverTheCaseOfTheirNames) {
  for (const char16_t* mode : {u"rb", u"r+b"}) {
    device::FileStream stream = device::openFile(u"\\STORAGE CARD\\kestrelcallerbox\\db\\a04.IDX", mode);
    ASSERT_TRUE(stream) << testing::PrintToString(std::u16string_view(mode));
    // One byte more than is read, and zeroed, so the text is terminated for the comparison.
    char text[6] = {};
    EXPECT_EQ(std::fread(text, 1, 5, stream.get()), 5u);
    EXPECT_STREQ(text, "index");
  }
  EXPECT_FALSE(device::openFile(u"\\storage card\\LINK.TXT", u"rb"));
  EXPECT_FALSE(device::openFile(u"\\storage card", u"r+b"));
}

TEST_F(FilesPath, AnExactNameRootFindsNamesOnlyAsSpelled) {
  // Replaces the root of the running device with the same folder under another matching rule; the
  // files stay as they are.
  platform::setDeviceRoot(root, platform::NameMatching::exact);
  const std::u16string exact = u"\\Storage Card\\KestrelCallerBox\\DB\\A04.idx";
  const std::u16string otherCase = u"\\Storage Card\\KestrelCallerBox\\DB\\a04.IDX";
  EXPECT_EQ(relative(exact), std::filesystem::path("Storage Card/KestrelCallerBox/DB/A04.idx"));
  // Storage Card exists, but under exact matching the other spelling is a different, new name and
  // is kept as given.
  EXPECT_EQ(relative(u"\\storage card\\x.dat"), std::filesystem::path("storage card/x.dat"));
  for (const char16_t* mode : {u"rb", u"r+b"}) {
    SCOPED_TRACE(testing::PrintToString(std::u16string_view(mode)));
    EXPECT_TRUE(device::openFile(exact.c_str(), mode));
    EXPECT_FALSE(device::openFile(otherCase.c_str(), mode));
    EXPECT_FALSE(device::openFile(u"\\Storage Card\\link.txt", mode));
    EXPECT_FALSE(device::openFile(u"\\Storage Card", mode));
  }
  EXPECT_FALSE(platform::resolvePath(u"\\out\\secret.txt").has_value());
  {
    // Must create a second file beside A04.idx. Had the name matched the existing file, this mode
    // would have emptied it, and the check below would not find index. The host file system has to
    // tell case apart for this.
    device::FileStream created = device::openFile(otherCase.c_str(), u"wb");
    ASSERT_TRUE(created);
  }
  EXPECT_EQ(readHostFile("Storage Card/KestrelCallerBox/DB/A04.idx"), "index");

  // Setting the root again without the option brings back matching without regard to case.
  platform::setDeviceRoot(root);
  EXPECT_EQ(platform::deviceNameMatching(), platform::NameMatching::ignoringCase);
  EXPECT_TRUE(device::openFile(u"\\storage card\\kestrelcallerbox\\db\\a04.idx", u"rb"));
}

TEST_F(FilesPath, WithoutARootPathsAreHostPaths) {
  // Shutting down takes the root away, and from then on a path is used as the host's own, with
  // forward slashes and reaching outside the former root.
  platform::shutdownDevice();
  EXPECT_EQ(platform::deviceRoot(), nullptr);
  const std::filesystem::path host = base / "outside" / "secret.txt";
  device::FileStream stream = device::openFile(platform::toUtf16(host.string()).c_str(), u"rb");
  ASSERT_TRUE(stream);
  char text[7] = {};
  EXPECT_EQ(std::fread(text, 1, 6, stream.get()), 6u);
  EXPECT_STREQ(text, "secret");
}

}  // namespace
