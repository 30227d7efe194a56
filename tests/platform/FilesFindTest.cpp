/*
 * Exercises the device's file search, delete and create-folder calls against a small tree of real
 * host files. SetUp builds the tree through host paths, the tests reach it through device paths,
 * and the results are compared with what the host file system then shows. search runs one find
 * from first entry to close, and names reduces that to a sorted list. Error codes are shared
 * state, so each is read straight after the call that set it. Open find handles are counted by the
 * platform, which lets the tests notice a handle left behind.
 */
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "KernelTestDevice.h"
#include "device/winbase.h"
#include "platform/DeviceObjects.h"

namespace {

class FilesFind : public KernelTestDevice {
 protected:
  void SetUp() override {
    // Has to come first: the files below are placed under the root that the base fixture provides.
    KernelTestDevice::SetUp();
    // The 24 bytes are what the size check on this entry expects.
    writeHostFile("Storage Card/KestrelCallerBox/DB/A04.idx", std::string(24, 'i'));
    // Empty, yet a search must still list it. Its longer name also tells the ? wildcard from the *
    // wildcard.
    writeHostFile("Storage Card/KestrelCallerBox/DB/A0210.idx", "");
    writeHostFile("Storage Card/KestrelCallerBox/DB/A04.vns", "v");
    writeHostFile("Storage Card/KestrelCallerBox/DB/UserData.dat", "u");
    writeHostFile("Storage Card/KestrelCallerBox/DB/noext", "n");
    writeHostFile("Storage Card/.hidden/inner/x", "x");
    std::filesystem::create_directories(root / "Empty");
    // Leads out of the device's root. The tests expect it to be left out of listings and refused
    // as a folder to search, delete or create in.
    std::filesystem::create_directory_symlink(base, root / "Storage Card" / "link");
  }

  // Every entry a search yields, by name, with its attributes.
  std::map<std::u16string, WIN32_FIND_DATA> search(const char16_t* pattern) {
    std::map<std::u16string, WIN32_FIND_DATA> found;
    WIN32_FIND_DATA data;
    HANDLE handle = FindFirstFile(pattern, &data);
    if (handle == INVALID_HANDLE_VALUE) return found;
    // FindFirstFile has already filled data with the first entry, so it is stored before the next
    // one is asked for.
    do found.emplace(data.cFileName, data);
    while (FindNextFile(handle, &data));
    // Shows that the loop ended because the entries ran out and not through another error. It is
    // read before FindClose, which could change the code.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(handle));
    return found;
  }

  std::vector<std::u16string> names(const char16_t* pattern) {
    std::vector<std::u16string> out;
    for (const auto& [name, data] : search(pattern)) out.push_back(name);
    return out;
  }
};

TEST_F(FilesFind, EntriesCarryDirectoryAndHiddenAttributes) {
  auto card = search(u"\\Storage Card\\*.*");
  ASSERT_EQ(card.size(), 2u);  // the link is not listed, nor the folder itself or its parent
  // Masked to the two bits under test, so other attributes may be set without failing the check.
  EXPECT_EQ(card.at(u"KestrelCallerBox").dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN),
            FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(card.at(u".hidden").dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN),
            FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);

  auto rootEntries = search(u"\\*.*");
  EXPECT_EQ(rootEntries.count(u"."), 0u);
  EXPECT_EQ(rootEntries.count(u".."), 0u);
  ASSERT_EQ(rootEntries.count(u".run"), 1u);
  EXPECT_NE(rootEntries.at(u".run").dwFileAttributes & FILE_ATTRIBUTE_HIDDEN, 0u);

  // A pattern without wildcards finds the one file whatever the case, and the entry carries the
  // name as stored, not as asked for.
  auto index = search(u"\\storage card\\kestrelcallerbox\\db\\a04.IDX");
  ASSERT_EQ(index.size(), 1u);
  const WIN32_FIND_DATA& file = index.begin()->second;
  EXPECT_EQ(std::u16string(file.cFileName), u"A04.idx");
  EXPECT_EQ(file.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN), 0u);
  EXPECT_EQ(file.nFileSizeLow, 24u);
  EXPECT_EQ(file.nFileSizeHigh, 0u);
}

TEST_F(FilesFind, WildcardsSelectNames) {
  struct Case {
    const char16_t* pattern;
    std::vector<std::u16string> expected;
  };
  // In the order of the map's keys, by code unit: digits, then capitals, then small letters. So
  // A0210 comes before A04, and noext comes last.
  const std::u16string all[] = {u"A0210.idx", u"A04.idx", u"A04.vns", u"UserData.dat", u"noext"};
  // *.* also selects noext, so the dot is not required. In a0?.IDX the ? stands for one character,
  // which fits A04.idx but not A0210.idx, and a lone ? finds nothing because no name here has a
  // single character.
  const Case cases[] = {
      {u"*.*", {std::begin(all), std::end(all)}},
      {u"*", {std::begin(all), std::end(all)}},
      {u"*.idx", {u"A0210.idx", u"A04.idx"}},
      {u"a0?.IDX", {u"A04.idx"}},
      {u"A0*", {u"A0210.idx", u"A04.idx", u"A04.vns"}},
      {u"*data*", {u"UserData.dat"}},
      {u"noext", {u"noext"}},
      {u"?", {}},
      {u"*.bak", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string_view(c.pattern)));
    std::u16string pattern = std::u16string(u"\\Storage Card\\KestrelCallerBox\\DB\\") + c.pattern;
    EXPECT_EQ(names(pattern.c_str()), c.expected);
  }
}

TEST_F(FilesFind, FailedSearchesSayWhy) {
  WIN32_FIND_DATA data;
  // An existing folder with no match gives ERROR_FILE_NOT_FOUND, even when it is empty, as no
  // entries for itself or its parent are listed. A folder that is missing or reached through a
  // link gives ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(FindFirstFile(u"\\Empty\\*.*", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFile(u"\\Storage Card\\KestrelCallerBox\\DB\\*.bak", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFile(u"\\Missing\\*.*", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(FindFirstFile(u"\\Storage Card\\link\\*.*", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(FindFirstFile(u"\\..\\*.*", &data), INVALID_HANDLE_VALUE);
  // None of the failed searches may leave a handle behind.
  EXPECT_EQ(platform::openFindHandles(), 0);
}

TEST_F(FilesFind, HandlesAreCountedAndClosedWithTheDevice) {
  WIN32_FIND_DATA data;
  HANDLE first = FindFirstFile(u"\\*.*", &data);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  HANDLE second = FindFirstFile(u"\\Storage Card\\*", &data);
  ASSERT_NE(second, INVALID_HANDLE_VALUE);
  EXPECT_EQ(platform::openFindHandles(), 2);
  EXPECT_TRUE(FindClose(first));
  // A closed handle must be refused by both calls and must not lower the count a second time;
  // second is still open, so the count stays at 1.
  EXPECT_FALSE(FindClose(first));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(FindNextFile(first, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(platform::openFindHandles(), 1);
  // second is left open on purpose: the restart has to close it, and the old handle value must not
  // work afterwards.
  reboot();
  EXPECT_EQ(platform::openFindHandles(), 0);
  EXPECT_FALSE(FindNextFile(second, &data));
}

TEST_F(FilesFind, DeleteAndCreateFollowTheDevicesRules) {
  EXPECT_TRUE(DeleteFile(u"\\storage card\\kestrelcallerbox\\db\\a04.VNS"));
  EXPECT_FALSE(std::filesystem::exists(root / "Storage Card/KestrelCallerBox/DB/A04.vns"));

  struct Failure {
    const char16_t* path;
    DWORD error;
  };
  // The first row relies on the delete above having removed A04.vns. The last row leads back to an
  // existing file inside the root, but a path with .. is refused all the same.
  const Failure deleteFailures[] = {
      {u"\\Storage Card\\KestrelCallerBox\\DB\\A04.vns", ERROR_FILE_NOT_FOUND},
      {u"\\Missing\\A04.vns", ERROR_PATH_NOT_FOUND},
      {u"\\Storage Card\\KestrelCallerBox\\DB", ERROR_ACCESS_DENIED},
      {u"\\Storage Card\\link", ERROR_ACCESS_DENIED},
      {u"\\..\\device\\Storage Card\\KestrelCallerBox\\DB\\noext", ERROR_ACCESS_DENIED},
  };
  for (const Failure& f : deleteFailures) {
    SCOPED_TRACE(testing::PrintToString(std::u16string_view(f.path)));
    EXPECT_FALSE(DeleteFile(f.path));
    EXPECT_EQ(GetLastError(), f.error);
  }
  // The refused deletes must have left both the file and the link in place.
  EXPECT_TRUE(std::filesystem::exists(root / "Storage Card/KestrelCallerBox/DB/noext"));
  EXPECT_TRUE(std::filesystem::is_symlink(root / "Storage Card" / "link"));

  EXPECT_TRUE(CreateDirectory(u"\\storage card\\New Folder", nullptr));
  EXPECT_TRUE(std::filesystem::is_directory(root / "Storage Card" / "New Folder"));
  // Differs from the folder just made in case alone, so it counts as the same name.
  EXPECT_FALSE(CreateDirectory(u"\\Storage Card\\NEW FOLDER", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectory(u"\\Missing\\New Folder", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(CreateDirectory(u"\\Storage Card\\link\\New Folder", nullptr));
  // base is where the link leads, so a folder created through it would show up here.
  EXPECT_FALSE(std::filesystem::exists(base / "New Folder"));
}

}  // namespace
