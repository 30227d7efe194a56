/*
 * Keeps the phone's calls in an SQLite file that is opened afresh for each operation. Reading,
 * appending and clearing each check the file first and move a damaged one aside, so that the rest
 * of the operation meets either a usable log or none. A missing file or table counts as an empty
 * log when reading and clearing, while appending creates both. Failures come back as nullopt or
 * false, kept apart from an empty result.
 */
#include "phone/CallLogStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "files/KeepAside.h"

#include "messages/Messages.h"
#include "platform/FileSystem.h"
#include "platform/Utf.h"

namespace platform::phone {
namespace {

constexpr const char* createTable =
    "CREATE TABLE IF NOT EXISTS calls(id INTEGER PRIMARY KEY, start_utc INTEGER, kind INTEGER, number TEXT, "
    "name TEXT)";
constexpr const char* selectCalls = "SELECT start_utc, kind, number, name FROM calls ORDER BY id";
constexpr const char* insertCall = "INSERT INTO calls(start_utc, kind, number, name) VALUES(?1, ?2, ?3, ?4)";
// How long SQLite keeps retrying a locked database before a call gives up as busy.
constexpr int busyTimeoutMs = 2000;

std::optional<std::filesystem::path> logPath() {
  const std::filesystem::path* root = deviceRoot();
  if (!root) return std::nullopt;
  return callLogFile(*root);
}

// Owns the connection. SQLite usually hands out a handle even when opening fails; the destructor
// closes that one too, and closing null does nothing.
struct Database {
  sqlite3* db = nullptr;
  Database() = default;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database() { sqlite3_close(db); }
  bool open(const std::filesystem::path& path, int flags) {
    // The no-follow flag makes SQLite refuse a path that is a symbolic link.
    if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) return false;
    sqlite3_busy_timeout(db, busyTimeoutMs);
    return true;
  }
};

// A failed prepare leaves stmt null, which callers test before use. Declare it after its Database:
// destruction then runs in reverse and finalizes the statement first, whereas sqlite3_close
// refuses a connection that still has statements.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt); }
};

std::optional<std::u16string> textColumn(sqlite3_stmt* stmt, int column) {
  if (sqlite3_column_type(stmt, column) == SQLITE_NULL) return std::nullopt;
  const unsigned char* text = sqlite3_column_text(stmt, column);
  // Asked for after the text, so that it counts the bytes of the UTF-8 form just fetched.
  const int bytes = sqlite3_column_bytes(stmt, column);
  if (!text) return std::u16string{};
  return toUtf16(std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes)));
}

bool bindText(sqlite3_stmt* stmt, int index, const std::optional<std::u16string>& text) {
  if (!text) return sqlite3_bind_null(stmt, index) == SQLITE_OK;
  const std::string utf8 = toUtf8(*text);
  // SQLITE_TRANSIENT makes SQLite take its own copy, needed because utf8 is gone when this
  // function returns, before the statement is stepped.
  return sqlite3_bind_text(stmt, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

// nullopt when the file is no readable database.
std::optional<bool> tableExists(sqlite3* db) {
  Statement query(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'calls'");
  if (!query.stmt) return std::nullopt;
  switch (sqlite3_step(query.stmt)) {
    case SQLITE_ROW:
      return true;
    case SQLITE_DONE:
      return false;
    default:
      return std::nullopt;
  }
}

// Why the file is no call log of ours (no database, one that fails its check, calls kept in
// another shape), or empty when it is one or cannot be told (busy, not readable).
std::string damage(const std::filesystem::path& path) {
  struct stat st {};
  // lstat looks at the link itself, so a symbolic link is reported as "not a file" whatever it
  // points to. A path that cannot be examined, a missing one included, is not called damaged.
  if (lstat(path.c_str(), &st) != 0) return {};
  if (!S_ISREG(st.st_mode)) return "not a file";
  Database database;
  if (!database.open(path, SQLITE_OPEN_READONLY)) return {};
  sqlite3_extended_result_codes(database.db, 1);
  Statement check(database.db, "PRAGMA quick_check");
  int rc = check.stmt ? sqlite3_step(check.stmt) : sqlite3_errcode(database.db);
  // Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and 779
  // & 0xFF is 11, SQLITE_CORRUPT.
  int primary = rc & 0xFF;
  if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) return sqlite3_errstr(rc);
  // Other errors, such as a busy database, say nothing about the content, so a log in use by
  // another process is not moved away for them.
  if (rc != SQLITE_ROW) return {};
  const unsigned char* verdict = sqlite3_column_text(check.stmt, 0);
  if (verdict == nullptr || std::string(reinterpret_cast<const char*>(verdict)) != "ok") return "integrity check failed";
  std::optional<bool> hasTable = tableExists(database.db);
  // Preparing is enough to test the shape: it fails when one of the columns is missing, and no row
  // is read. A database without the table passes, since appendCall can add it.
  if (hasTable && *hasTable && !Statement(database.db, "SELECT start_utc, kind, number, name FROM calls LIMIT 0").stmt)
    return "a calls table of another shape";
  return {};
}

// A damaged log would lose every later call; it is kept aside once and a fresh one begins.
void keepAsideWhenDamaged(const std::filesystem::path& path) {
  std::string why = damage(path);
  if (why.empty()) return;
  std::optional<std::filesystem::path> kept = files::keepDamagedAside(path);
  // The file stays where it is, and the caller goes on to try it and report its own failure.
  if (!kept) {
    std::fprintf(stderr, "%s\n", messages::fill(messages::tr("device: the call log %1 cannot be read (%2) nor moved aside"), {path.string(), why}).c_str());
    return;
  }
  std::fprintf(stderr, "%s\n",
               messages::fill(messages::tr("device: the call log %1 cannot be read (%2); it is kept as %3 and a new call log begins"),
                              {path.string(), why, kept->string()})
                   .c_str());
}

}  // namespace

std::filesystem::path callLogFile(const std::filesystem::path& root) { return root / "phone.sqlite3"; }

std::optional<std::vector<CallRecord>> readCallLog() {
  std::optional<std::filesystem::path> path = logPath();
  if (!path) return std::nullopt;
  return readCallLogFile(*path);
}

std::optional<std::vector<CallRecord>> readCallLogFile(const std::filesystem::path& file) {
  const std::filesystem::path* path = &file;
  keepAsideWhenDamaged(*path);
  std::error_code error;
  // Checked after the damage test, because a log just moved aside leaves no file here and must
  // read as empty. An error in the check itself is not taken for absence.
  if (!std::filesystem::exists(*path, error)) {
    if (error) return std::nullopt;
    return std::vector<CallRecord>{};
  }
  Database database;
  if (!database.open(*path, SQLITE_OPEN_READONLY)) return std::nullopt;
  std::optional<bool> hasTable = tableExists(database.db);
  if (!hasTable) return std::nullopt;
  if (!*hasTable) return std::vector<CallRecord>{};
  Statement query(database.db, selectCalls);
  if (!query.stmt) return std::nullopt;
  std::vector<CallRecord> records;
  int step;
  while ((step = sqlite3_step(query.stmt)) == SQLITE_ROW) {
    CallRecord record;
    record.startUtc = sqlite3_column_int64(query.stmt, 0);
    record.kind = sqlite3_column_int(query.stmt, 1);
    record.number = textColumn(query.stmt, 2);
    record.name = textColumn(query.stmt, 3);
    records.push_back(std::move(record));
  }
  // Leaving the loop on anything but SQLITE_DONE means an error midway; the rows gathered so far
  // are dropped so that a partial log does not pass for the whole.
  if (step != SQLITE_DONE) return std::nullopt;
  return records;
}

bool appendCall(const CallRecord& record, std::string* why) {
  std::optional<std::filesystem::path> path = logPath();
  if (!path) return false;
  keepAsideWhenDamaged(*path);
  Database database;
  // Takes the message while the connection is still open. A null handle means SQLite could not
  // even allocate one, so there is no connection to ask.
  auto fail = [&] {
    if (why != nullptr) *why = database.db != nullptr ? sqlite3_errmsg(database.db) : "out of memory";
    return false;
  };
  if (!database.open(*path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) return fail();
  // Harmless on an existing table, and gives a new or table-less file its table before the insert
  // is prepared, which would fail without it.
  if (sqlite3_exec(database.db, createTable, nullptr, nullptr, nullptr) != SQLITE_OK) return fail();
  Statement insert(database.db, insertCall);
  if (!insert.stmt) return fail();
  if (sqlite3_bind_int64(insert.stmt, 1, record.startUtc) != SQLITE_OK) return fail();
  if (sqlite3_bind_int(insert.stmt, 2, record.kind) != SQLITE_OK) return fail();
  if (!bindText(insert.stmt, 3, record.number) || !bindText(insert.stmt, 4, record.name)) return fail();
  return sqlite3_step(insert.stmt) == SQLITE_DONE || fail();
}

std::optional<std::int64_t> clearCallLogFile(const std::filesystem::path& file, std::optional<std::int64_t> beforeUtc) {
  keepAsideWhenDamaged(file);
  std::error_code error;
  if (!std::filesystem::exists(file, error)) {
    if (error) return std::nullopt;
    return 0;
  }
  Database database;
  if (!database.open(file, SQLITE_OPEN_READWRITE)) return std::nullopt;
  std::optional<bool> hasTable = tableExists(database.db);
  if (!hasTable) return std::nullopt;
  if (!*hasTable) return 0;
  // The limit is exclusive: with beforeUtc 100, a call at 99 goes and one at 100 stays. Without a
  // limit the whole table is emptied, and the statement has no parameter to bind.
  Statement remove(database.db, beforeUtc ? "DELETE FROM calls WHERE start_utc < ?1" : "DELETE FROM calls");
  if (!remove.stmt) return std::nullopt;
  if (beforeUtc && sqlite3_bind_int64(remove.stmt, 1, *beforeUtc) != SQLITE_OK) return std::nullopt;
  if (sqlite3_step(remove.stmt) != SQLITE_DONE) return std::nullopt;
  // The number of rows the DELETE removed, so 0 is a success with nothing to clear.
  return static_cast<std::int64_t>(sqlite3_changes(database.db));
}

}  // namespace platform::phone
