/*
 * Reads and writes the hive file through SQLite directly, bypassing the registry code under test.
 * Both functions open a connection of their own and close it before returning, so they hold no
 * lock between calls.
 */
#include "RegistryTestHive.h"

#include <sqlite3.h>

std::optional<HiveRow> hiveRow(const std::filesystem::path& hive, const std::string& key, const std::string& name) {
  sqlite3* db = nullptr;
  std::optional<HiveRow> row;
  // Read-only, so a missing hive gives nullopt and is not created by looking at it.
  if (sqlite3_open_v2(hive.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, data FROM registry WHERE key = ?1 AND name = ?2", -1, &stmt, nullptr) ==
        SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(stmt, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(stmt) == SQLITE_ROW) {
        row.emplace();
        row->type = sqlite3_column_int64(stmt, 0);
        const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, 1));
        // The blob belongs to the statement and is gone once that is finalized, so the bytes are
        // copied here.
        row->data.assign(bytes, bytes + sqlite3_column_bytes(stmt, 1));
      }
    }
    // Also right after a failed prepare: the statement is then null, which SQLite ignores.
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return row;
}

bool hiveExecute(const std::filesystem::path& hive, const std::string& sql) {
  sqlite3* db = nullptr;
  // Unlike hiveRow this creates a missing file, as fixtures need. sqlite3_exec runs several
  // statements in a row and stops at the first error.
  bool ok = sqlite3_open(hive.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  // A failed open can still leave a handle that has to be closed.
  sqlite3_close(db);
  return ok;
}
