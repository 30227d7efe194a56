// Rows of phone.sqlite3's call log as another program may have left them: any type in any
// column (numbers, texts of any bytes, blobs, nulls). Every row is read back, in order.

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFolder.h"
#include "phone/CallLogStore.h"
#include "platform/PhoneSettings.h"

namespace {

// Binds the next value the bytes give: its type from one byte, then its bytes.
void bindNext(sqlite3_stmt* insert, int column, std::string_view& bytes) {
  unsigned kind = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % 5;
  if (!bytes.empty()) bytes.remove_prefix(1);
  std::size_t length = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % 24;
  if (!bytes.empty()) bytes.remove_prefix(1);
  std::string_view value = bytes.substr(0, length);
  bytes.remove_prefix(value.size());
  std::int64_t number = 0;
  for (char c : value) number = number << 8 | static_cast<unsigned char>(c);
  switch (kind) {
    case 0: sqlite3_bind_null(insert, column); break;
    case 1: sqlite3_bind_int64(insert, column, number); break;
    case 2: sqlite3_bind_double(insert, column, static_cast<double>(number) / 7.0); break;
    case 3: sqlite3_bind_text(insert, column, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT); break;
    default: sqlite3_bind_blob(insert, column, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzFolder& f = rootedFolder();
  f.remove("phone.sqlite3");
  f.remove("phone.sqlite3.damaged");
  sqlite3* db = nullptr;
  if (sqlite3_open((f.path() / "phone.sqlite3").c_str(), &db) != SQLITE_OK) std::abort();
  sqlite3_exec(db, "CREATE TABLE calls(id INTEGER PRIMARY KEY, start_utc INTEGER, kind INTEGER, number TEXT, name TEXT)",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO calls(start_utc, kind, number, name) VALUES(?1, ?2, ?3, ?4)", -1, &insert, nullptr);
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t rows = 0;
  while (!bytes.empty() && rows < 64) {
    for (int column = 1; column <= 4; ++column) bindNext(insert, column, bytes);
    if (sqlite3_step(insert) == SQLITE_DONE) ++rows;
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_close(db);
  std::optional<std::vector<platform::phone::CallRecord>> log = platform::phone::readCallLog();
  if (!log || log->size() != rows) std::abort();
  return 0;
}
