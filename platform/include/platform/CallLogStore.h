#pragma once
// The device's call log, <root>/phone.sqlite3: calls(id, start_utc, kind, number, name) in
// log order by id. A store of its own, without the rest of the device, so that a tool reads
// and clears a device's log while the device's program may be running: every access opens
// the file, works in one transaction and closes it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::phone {

enum class CallKind : int { missed = 0, incoming = 1, outgoing = 2 };

struct CallRecord {
  std::int64_t startUtc = 0;  // seconds since 1970, UTC
  int kind = 0;               // a CallKind value, or whatever the log holds
  std::optional<std::u16string> number;
  std::optional<std::u16string> name;
};

// The log file of the device rooted at root.
std::filesystem::path callLogFile(const std::filesystem::path& root);

// The whole log of file, oldest first; empty when there is no log yet; nullopt when it cannot
// be read. A damaged log is kept aside (".damaged") as the device does.
std::optional<std::vector<CallRecord>> readCallLogFile(const std::filesystem::path& file);

// Removes the calls that began before beforeUtc, or every call without it; the number
// removed (0 when there is no log), or nullopt when the log cannot be written.
std::optional<std::int64_t> clearCallLogFile(const std::filesystem::path& file, std::optional<std::int64_t> beforeUtc);

}  // namespace platform::phone
