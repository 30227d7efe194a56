#pragma once
// A throw-away device with a data folder, and writers of small directory and private files
// made byte by byte, independently of the engine's readers.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "device/types.h"

class DataFolder {
 public:
  DataFolder();
  ~DataFolder();
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

  // The data folder as the device names it.
  LPCWSTR folder() const { return u"\\DB"; }
  std::filesystem::path host(const std::string& name) const;

  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::filesystem::path root_;
};

struct FixtureSubscriber {
  INT number;
  std::u16string name;
  std::u16string address;
};

// TCVN3 bytes of text (letters of the encoding and ASCII only).
std::string tcvn3Bytes(std::u16string_view text);
// name, the 0xA0 separator and address, enciphered with the standard key or the one given.
std::string directoryRecord(std::u16string_view name, std::u16string_view address, const char* key = nullptr);
std::string indexEntry(INT number, DWORD offset, DWORD length);
// Writes A0<code>.idx and A0<code>.vns with the subscribers in the order given.
void writeDirectory(const DataFolder& data, INT areaCode, const std::vector<FixtureSubscriber>& subscribers);

// One 412-byte private entry holding text (zero-padded to 200 units).
std::string privateEntry(INT areaCode, INT localNumber, std::u16string_view text, DWORD lengthWord = 0);
std::string privateEntry(INT areaCode, INT localNumber, std::u16string_view name, std::u16string_view address);

std::u16string textOf(const WCHAR* units);
