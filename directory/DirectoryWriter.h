#pragma once
// Writes the index and record files of one area code from (local number, name, address)
// entries. Records are streamed to the new record file as they come; only the index (a few
// bytes an entry) stays in memory until it is sorted and written. The record file ends up
// in the order of the index. Both files replace the old
// pair whole or not at all, for every reader and also after a kill at any step: nothing is
// written when any entry is refused. The writer holds the area's lock from its first file to
// its end, and first finishes or undoes what a writer killed before it left.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <memory>

#include "device/files.h"
#include "directory/RecordKey.h"
#include "platform/FilePair.h"

class AreaLock;

struct DirectoryWriterError {
  enum class Kind { none, duplicateNumber, recordTooLong, unencodable, tooLarge, pathTooLong, file, lock };
  Kind kind = Kind::none;
  std::uint64_t line = 0;       // the entry's line as the caller numbered it
  std::uint64_t firstLine = 0;  // duplicate: the line that holds the number first
  std::int32_t localNumber = 0;
  char32_t character = 0;  // unencodable: the character
  std::size_t length = 0;  // record too long: its length in bytes
  std::string file;        // file, lock: the file that failed (UTF-8)
  std::string reason;      // file, lock: the system's reason

  // One readable line (UTF-8), naming the line or the file.
  std::string message() const;
};

class DirectoryWriter {
 public:
  DirectoryWriter(std::u16string folder, std::int32_t areaCode);
  ~DirectoryWriter();
  DirectoryWriter(const DirectoryWriter&) = delete;
  DirectoryWriter& operator=(const DirectoryWriter&) = delete;

  // Adds one entry; line names it in errors (0: its position among the entries, from 1).
  // Returns 1, or 0 after the first error, which every later call repeats.
  int add(std::int32_t localNumber, std::u16string_view name, std::u16string_view address,
          std::uint64_t line = 0);

  // Adds one record as its TCVN3 bytes (name, 0xA0, address) before enciphering, such as
  // one read from the area's present files, which thereby stays byte for byte.
  int addRecord(std::int32_t localNumber, std::string_view plain, std::uint64_t line = 0);

  // Takes the area's lock now, finishing or undoing a replacement that a killed writer left,
  // so that the present pair can be read whole before it is replaced. 1, or 0 with error().
  int prepare();

  // Sorts and writes the index, then puts both files in place. Returns 1, or 0 with error()
  // set and the old files (if any) untouched.
  int commit();

  const DirectoryWriterError& error() const { return error_; }
  std::size_t count() const { return entries_.size(); }

 private:
  struct PendingEntry {
    std::int32_t localNumber;
    std::uint32_t offset;
    std::uint32_t length;
    std::uint64_t line;
  };

  int fail(DirectoryWriterError error);
  int failFile(const std::u16string& path, int error);
  int failFile(const std::u16string& path);
  int takeLock();
  int openRecords();
  int flushRecords();
  int sortEntries();
  int finishRecords();
  int writeIndex();
  int finishFile(device::FileStream& file, const std::u16string& path);
  int putInPlace();
  void discard();

  std::u16string folder_;
  std::int32_t areaCode_;
  RecordKey key_;
  std::u16string indexPath_, recordPath_, newIndexPath_, newRecordPath_, orderedRecordPath_;
  platform::FilePair pair_;
  std::unique_ptr<AreaLock> lock_;
  device::FileStream records_;
  std::string pending_;  // enciphered records not yet handed to the record file
  std::uint64_t recordBytes_ = 0;
  std::vector<PendingEntry> entries_;
  std::string encoded_;
  DirectoryWriterError error_;
  bool committed_ = false;
};
