/*
 * Stores registry keys and values in one SQLite connection whose statements are prepared once and
 * reused. Opening tries the file, then a fresh file in place of a damaged one, and at last an
 * empty database in memory that refuses writes. Reads step a prepared statement and copy the rows
 * out; changes go through inTransaction, so each is stored whole or not at all. Names are matched
 * exactly here, and folding case is left to the caller. The statements are shared by all calls and
 * there is no lock, so callers must not let two calls overlap.
 */
#include "registry/Hive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "files/KeepAside.h"
#include "messages/Messages.h"

namespace platform::registry {
namespace {

constexpr int busyWaitMs = 5000;

// A prepared statement that is reset and unbound on every path out of a use.
class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // Finalizing null does nothing, so a statement that was not prepared, or failed to be, can be
  // destroyed as well.
  ~Statement() { sqlite3_finalize(stmt_); }

  bool prepare(sqlite3* db, const char* sql) { return sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// One run of a prepared statement. Binds can be chained, and the first that fails makes step()
// return an error instead of running with a parameter missing. Two uses of the same statement must
// not overlap, since they would share its cursor and bindings.
class Use {
 public:
  explicit Use(const Statement& s) : stmt_(s.get()) {}
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  ~Use() {
    // The reset also ends a SELECT left before its last row, as value() leaves one, which would
    // otherwise keep its read lock on the file.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Use& text(int index, const std::string& value) {
    ok_ = ok_ && sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    return *this;
  }
  Use& number(int index, std::int64_t value) {
    ok_ = ok_ && sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
    return *this;
  }
  Use& blob(int index, const std::uint8_t* data, std::size_t size) {
    // An empty value stays a blob of no bytes, not NULL.
    const int rc = size == 0 ? sqlite3_bind_zeroblob(stmt_, index, 0)
                             : sqlite3_bind_blob(stmt_, index, data, static_cast<int>(size), SQLITE_TRANSIENT);
    ok_ = ok_ && rc == SQLITE_OK;
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step() { return ok_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_;
  bool ok_ = true;
};

std::string columnText(sqlite3_stmt* stmt, int column) {
  // The text is fetched before its length, because fetching may convert the column to UTF-8 and
  // change the byte count.
  const unsigned char* text = sqlite3_column_text(stmt, column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
              : std::string();
}

bool isBusy(int rc) {
  // Extended codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, or 0x205,
  // and masks to 5, which is SQLITE_BUSY.
  const int primary = rc & 0xFF;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

}  // namespace

struct Hive::Statements {
  Statement keys, addKey, value, names, set, remove, begin, commit, rollback, rows;
};

Hive::Hive(sqlite3* db) : db_(db) {}

Hive::~Hive() {
  // The statements must go first: sqlite3_close refuses to close a connection that still has
  // prepared statements, and the file would stay open.
  statements_.reset();
  sqlite3_close(db_);
}

bool Hive::prepare() {
  statements_ = std::make_unique<Statements>();
  Statements& s = *statements_;
  // The tables must exist by now, since preparing a statement looks them up. The chain stops at
  // the first failure, so the connection's error code still tells of it. UNION drops duplicates,
  // so a key named in both tables is listed once.
  return s.keys.prepare(db_, "SELECT key FROM keys UNION SELECT key FROM registry WHERE key IS NOT NULL") &&
         s.addKey.prepare(db_, "INSERT OR IGNORE INTO keys(key) VALUES(?1)") &&
         s.value.prepare(db_, "SELECT type, data FROM registry WHERE key = ?1 AND name = ?2") &&
         s.names.prepare(db_, "SELECT name FROM registry WHERE key = ?1 AND name IS NOT NULL") &&
         s.set.prepare(db_,
                       "INSERT INTO registry(key, name, type, data) VALUES(?1, ?2, ?3, ?4) "
                       "ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data") &&
         s.remove.prepare(db_, "DELETE FROM registry WHERE key = ?1 AND name = ?2") &&
         s.rows.prepare(db_, "SELECT key, name, type, data FROM registry WHERE key IS NOT NULL AND name IS NOT NULL "
                             "ORDER BY key, name") &&
         s.begin.prepare(db_, "BEGIN IMMEDIATE") && s.commit.prepare(db_, "COMMIT") &&
         s.rollback.prepare(db_, "ROLLBACK");
}

// Returns null with failure and reason set when any step fails. The failure counts as damage
// unless a step finds it to be a lock or a lack of access, and open() moves a file aside only for
// damage.
std::unique_ptr<Hive> Hive::tryOpen(const std::filesystem::path& file, OpenFailure& failure, std::string& reason) {
  failure = OpenFailure::damaged;
  struct stat st {};
  // lstat looks at a symbolic link itself, so a link is refused even when it leads to a regular
  // file. A missing file passes this test and the next and is created by the open below.
  if (lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    reason = "not a file";
    return nullptr;
  }
  // A hive this user may not read or write is no damaged one: it is kept as it is.
  if (lstat(file.c_str(), &st) == 0 && access(file.c_str(), R_OK | W_OK) != 0) {
    failure = OpenFailure::denied;
    reason = std::strerror(errno);
    return nullptr;
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
  // The hive takes the connection before the result is looked at, because SQLite usually hands one
  // back even when opening fails, and it has to be closed.
  std::unique_ptr<Hive> hive(new Hive(db));
  if (rc != SQLITE_OK) {
    reason = sqlite3_errstr(rc);
    return nullptr;
  }
  // Set before the first statement runs, so that a lock held briefly by another process is waited
  // out for up to 5 seconds.
  sqlite3_busy_timeout(db, busyWaitMs);
  sqlite3_extended_result_codes(db, 1);

  // Copies the message at once, since the next call on the connection may replace it. Of the
  // failures seen here, only a busy or locked one changes the kind.
  auto check = [&](int code) {
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) return true;
    if (isBusy(code)) failure = OpenFailure::busy;
    reason = sqlite3_errmsg(db);
    return false;
  };
  if (!check(sqlite3_exec(db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr))) return nullptr;
  if (!check(sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr))) return nullptr;
  {
    Statement quickCheck;
    if (!check(quickCheck.prepare(db, "PRAGMA quick_check") ? SQLITE_OK : sqlite3_errcode(db))) return nullptr;
    rc = sqlite3_step(quickCheck.get());
    if (!check(rc)) return nullptr;
    // A sound file gives the single row "ok"; otherwise the rows describe the problems, so the
    // first one is enough to decide.
    if (rc != SQLITE_ROW || columnText(quickCheck.get(), 0) != "ok") {
      reason = "integrity check failed";
      return nullptr;
    }
  }
  // A table of ours in another shape makes the file no hive of ours; it is found before
  // anything is written to it.
  struct Shape {
    const char* table;
    const char* probe;
  };
  for (const Shape& shape : {Shape{"registry", "SELECT key, name, type, data FROM registry LIMIT 0"},
                             Shape{"keys", "SELECT key FROM keys LIMIT 0"}}) {
    Statement present, probe;
    if (!check(present.prepare(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1") ? SQLITE_OK
                                                                                                   : sqlite3_errcode(db)))
      return nullptr;
    sqlite3_bind_text(present.get(), 1, shape.table, -1, SQLITE_STATIC);
    rc = sqlite3_step(present.get());
    if (!check(rc)) return nullptr;
    // Preparing the probe is the whole test: a column that does not exist fails there, before any
    // row is read. A table that is absent is fine, as the schema below creates it.
    if (rc == SQLITE_ROW && !probe.prepare(db, shape.probe)) {
      reason = sqlite3_errmsg(db);
      return nullptr;
    }
  }
  const char* schema =
      "CREATE TABLE IF NOT EXISTS registry(key TEXT, name TEXT, type INTEGER, data BLOB, PRIMARY KEY(key, name));"
      "CREATE TABLE IF NOT EXISTS keys(key TEXT PRIMARY KEY);";
  if (!check(sqlite3_exec(db, schema, nullptr, nullptr, nullptr))) return nullptr;
  if (!hive->prepare()) {
    // Called only to fill in failure and reason; the open has failed whatever it returns.
    check(sqlite3_errcode(db));
    return nullptr;
  }
  failure = OpenFailure::none;
  return hive;
}

// Reads as an empty registry; nothing written to it would outlast the run, so every write
// fails as a write to a hive that cannot be written does.
std::unique_ptr<Hive> Hive::inMemory() {
  OpenFailure failure;
  std::string reason;
  // SQLite takes this name for a private database in memory. It gets the same tables and
  // statements as a file, so reads work and find nothing.
  std::unique_ptr<Hive> hive = tryOpen(":memory:", failure, reason);
  if (hive) hive->durable_ = false;
  return hive;
}

std::unique_ptr<Hive> Hive::open(const std::filesystem::path& file) {
  OpenFailure failure;
  std::string reason;
  std::unique_ptr<Hive> hive = tryOpen(file, failure, reason);
  if (hive) return hive;
  // A locked file may be perfectly good, so it stays where it is, as does one this user may not
  // access.
  if (failure == OpenFailure::busy) {
    std::fprintf(stderr, "%s\n",
                 messages::fill(messages::tr("device: the registry %1 is locked by another process (%2); this run reads an "
                                             "empty registry and cannot write it"),
                                {file.string(), reason})
                     .c_str());
    return inMemory();
  }
  if (failure == OpenFailure::denied) {
    std::fprintf(stderr, "device: the registry %s cannot be opened (%s); it is kept as it is, and this run reads an empty registry and cannot write it\n",
                 file.c_str(), reason.c_str());
    return inMemory();
  }
  // Only damage gets this far. The file has to leave its name before a new one can be made there.
  std::optional<std::filesystem::path> kept = files::keepDamagedAside(file);
  if (!kept) {
    std::fprintf(stderr, "%s\n",
                 messages::fill(messages::tr("device: the registry %1 cannot be read (%2) nor moved aside; this run reads an "
                                             "empty registry and cannot write it"),
                                {file.string(), reason})
                     .c_str());
    return inMemory();
  }
  std::fprintf(stderr, "%s\n",
               messages::fill(messages::tr("device: the registry %1 cannot be read (%2); it is kept as %3 and the device "
                                           "starts with an empty registry"),
                              {file.string(), reason, kept->string()})
                   .c_str());
  // This is the last try with a file: a second failure, of whatever kind, leads to the hive in
  // memory.
  hive = tryOpen(file, failure, reason);
  if (hive) return hive;
  std::fprintf(stderr, "%s\n",
               messages::fill(messages::tr("device: a new registry %1 cannot be made (%2); this run reads an empty registry "
                                           "and cannot write it"),
                              {file.string(), reason})
                   .c_str());
  return inMemory();
}

// True only once the commit has gone through. The work must not start a transaction itself, as
// SQLite does not nest them.
bool Hive::inTransaction(const std::function<bool()>& work) {
  if (!durable_) return false;
  // BEGIN IMMEDIATE takes the write lock here, so a competing writer shows up before any of the
  // work is done. Resetting the statement afterwards does not end the transaction.
  if (Use(statements_->begin).step() != SQLITE_DONE) return false;
  if (work() && Use(statements_->commit).step() == SQLITE_DONE) return true;
  // Needed after a failed COMMIT too, which can leave the transaction open; the next BEGIN would
  // then fail.
  Use(statements_->rollback).step();
  return false;
}

std::optional<std::vector<std::string>> Hive::keys() {
  Use use(statements_->keys);
  std::vector<std::string> out;
  int rc;
  while ((rc = use.step()) == SQLITE_ROW) out.push_back(columnText(use.get(), 0));
  // A list cut short by an error is not returned, since a caller would take the keys it lacks for
  // missing ones.
  if (rc != SQLITE_DONE) return std::nullopt;
  return out;
}

bool Hive::addKeys(const std::vector<std::string>& paths) {
  // One transaction for all paths, so a key is not stored without the parents listed with it. A
  // path already there is ignored and counts as success.
  return inTransaction([&] {
    for (const std::string& path : paths) {
      if (Use(statements_->addKey).text(1, path).step() != SQLITE_DONE) return false;
    }
    return true;
  });
}

namespace {

Hive::Value columnValue(sqlite3_stmt* stmt, int typeColumn) {
  Hive::Value out;
  out.type = static_cast<std::uint32_t>(sqlite3_column_int64(stmt, typeColumn));
  const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, typeColumn + 1));
  const int size = sqlite3_column_bytes(stmt, typeColumn + 1);
  // SQLite gives a null pointer for a blob of no bytes, which becomes an empty vector here.
  out.data.assign(bytes, bytes + (bytes ? size : 0));
  return out;
}

}  // namespace

Hive::Result Hive::value(const std::string& key, const std::string& name, Value& out) {
  Use use(statements_->value);
  // Key and name form the primary key, so there is at most one row and a single step is enough.
  const int rc = use.text(1, key).text(2, name).step();
  if (rc == SQLITE_DONE) return Result::absent;
  if (rc != SQLITE_ROW) return Result::failed;
  // Copied while the row is current; the column's memory is no longer valid once the statement is
  // reset.
  out = columnValue(use.get(), 0);
  return Result::done;
}

std::optional<std::vector<Hive::Row>> Hive::rows() {
  Use use(statements_->rows);
  std::vector<Row> out;
  int rc;
  while ((rc = use.step()) == SQLITE_ROW)
    out.push_back(Row{columnText(use.get(), 0), columnText(use.get(), 1), columnValue(use.get(), 2)});
  if (rc != SQLITE_DONE) return std::nullopt;
  return out;
}

std::optional<std::vector<std::string>> Hive::valueNames(const std::string& key) {
  Use use(statements_->names);
  use.text(1, key);
  std::vector<std::string> out;
  int rc;
  while ((rc = use.step()) == SQLITE_ROW) out.push_back(columnText(use.get(), 0));
  if (rc != SQLITE_DONE) return std::nullopt;
  return out;
}

bool Hive::setValue(const std::string& key, const std::string& name, std::uint32_t type, const std::uint8_t* data,
                    std::size_t size) {
  return inTransaction([&] {
    // The key is recorded together with its value, so it goes on existing after its last value is
    // deleted.
    if (Use(statements_->addKey).text(1, key).step() != SQLITE_DONE) return false;
    // A value already there keeps its row and gets the new type and bytes.
    return Use(statements_->set).text(1, key).text(2, name).number(3, type).blob(4, data, size).step() == SQLITE_DONE;
  });
}

Hive::Result Hive::deleteValue(const std::string& key, const std::string& name) {
  Result result = Result::failed;
  const bool ok = inTransaction([&] {
    if (Use(statements_->remove).text(1, key).text(2, name).step() != SQLITE_DONE) return false;
    // The count is that of the latest change, so it is read straight after the DELETE. Zero means
    // that there was no such value.
    result = sqlite3_changes(db_) > 0 ? Result::done : Result::absent;
    return true;
  });
  // What the work found holds only if the commit succeeded: a row deleted but then rolled back is
  // reported as failed.
  return ok ? result : Result::failed;
}

}  // namespace platform::registry
