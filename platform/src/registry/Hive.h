#pragma once
// The registry's store on the host: one SQLite file in the device root.
//
//   registry(key TEXT, name TEXT, type INTEGER, data BLOB, PRIMARY KEY(key, name))
//     one row per value. key is the full path from its root key, spelled as the key was
//     created ("HKEY_LOCAL_MACHINE\Software\Maker\Product"); name is the value's name, ""
//     for the key's default value; type is the value's type (1 REG_SZ, 4 REG_DWORD); data is
//     the value's bytes exactly as set (a string as UTF-16LE with its terminator).
//   keys(key TEXT PRIMARY KEY)
//     one row per created key and per key above it, so that a created key without values
//     exists. A key that only rows of registry name exists as well.
//
// Every change is one transaction, on disk when the call returns (rollback journal,
// synchronous=FULL). A file that cannot be read as a hive is kept aside under a new name and
// the device starts with an empty one. When no hive file can be opened (one locked by another
// process, one that cannot be moved aside or made), the run reads an empty registry and
// every change fails, since none would reach the disk.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::registry {

class Hive {
 public:
  // The hive in file, recovering from a damaged one as above; never null.
  static std::unique_ptr<Hive> open(const std::filesystem::path& file);
  ~Hive();
  Hive(const Hive&) = delete;
  Hive& operator=(const Hive&) = delete;

  enum class Result { done, absent, failed };

  struct Value {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
  };

  // Every key path the hive names (UTF-8), or nullopt when it cannot be read.
  std::optional<std::vector<std::string>> keys();
  bool addKeys(const std::vector<std::string>& paths);
  Result value(const std::string& key, const std::string& name, Value& out);
  std::optional<std::vector<std::string>> valueNames(const std::string& key);
  bool setValue(const std::string& key, const std::string& name, std::uint32_t type, const std::uint8_t* data,
                std::size_t size);
  Result deleteValue(const std::string& key, const std::string& name);

  struct Row {
    std::string key, name;
    Value value;
  };
  // Every value, ordered by key and name; nullopt when the hive cannot be read.
  std::optional<std::vector<Row>> rows();

 private:
  explicit Hive(sqlite3* db);
  enum class OpenFailure { none, damaged, busy, denied };
  static std::unique_ptr<Hive> tryOpen(const std::filesystem::path& file, OpenFailure& failure, std::string& reason);
  static std::unique_ptr<Hive> inMemory();
  bool prepare();
  bool inTransaction(const std::function<bool()>& work);

  sqlite3* db_ = nullptr;
  bool durable_ = true;
  struct Statements;
  std::unique_ptr<Statements> statements_;
};

}  // namespace platform::registry
