/*
 * Builds the index and record files of one area and puts them in place as a pair. Added records
 * are encoded, enciphered and gathered in memory, then written in chunks to a work file, while
 * their numbers, offsets and lengths stay in a list. commit sorts that list, refuses duplicates,
 * lays the records out in index order, writes the index and replaces the old pair. The first error
 * is kept and stops all later work, and a writer destroyed without a commit removes its work
 * files. These are touched only under the area's lock.
 */
#include "directory/DirectoryWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "directory/AreaFiles.h"
#include "directory/DataFiles.h"
#include "directory/DataLock.h"
#include "directory/DirectoryRecord.h"
#include "directory/IndexFile.h"
#include "directory/RecordKey.h"
#include "directory/Tcvn3Encoder.h"
#include "messages/Messages.h"
#include "platform/FileOps.h"
#include "platform/FileSystem.h"
#include "platform/MappedFile.h"
#include "platform/Utf.h"

namespace {

constexpr char kSeparator = static_cast<char>(0xA0);
constexpr std::size_t kChunk = 1 << 20;
constexpr char16_t kOrderedSuffix[] = u".ordered";

// Appends v as four bytes, lowest first, whatever the host's byte order: 0x01020304 becomes 04 03
// 02 01.
void putLittleEndian(std::string& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

std::string codePointText(char32_t c) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
  std::u16string unit;
  // Controls, direction controls and line separators are named by their number alone: shown,
  // they would move the terminal's cursor or turn the rest of the message around.
  const bool unsafe = c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0x202A && c <= 0x202E) ||
                      (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029;
  if (!unsafe && (c < 0xD800 || c > 0xDFFF) && c <= 0x10FFFF) {
    if (c >= 0x10000) {
      // Splits the code point into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper
      // bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
      unit.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      unit.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      unit.push_back(static_cast<char16_t>(c));
    }
    return "'" + platform::toUtf8(unit) + "' (" + hex + ")";
  }
  return hex;
}

}  // namespace

// Only the kinds that concern an input line get the line prefix; those about the folder, a file or
// the lock name a path instead.
std::string DirectoryWriterError::message() const {
  const std::string at = messages::fill(messages::tr("line %1: "), {std::to_string(line)});
  switch (kind) {
    case Kind::none:
      return {};
    case Kind::duplicateNumber:
      return at + messages::fill(messages::tr("number %1 is already on line %2"), {std::to_string(localNumber), std::to_string(firstLine)});
    case Kind::recordTooLong:
      return at + messages::fill(messages::tr("name and address take %1 bytes, more than %2"),
                                 {std::to_string(length), std::to_string(maxRecordLength)});
    case Kind::unencodable:
      return at + messages::fill(messages::tr("character %1 has no TCVN3 byte"), {codePointText(character)});
    case Kind::tooLarge:
      return at + messages::tr("the record file would exceed 4 GiB");
    case Kind::pathTooLong:
      return messages::fill(messages::tr("%1: folder name too long for the data files"), {file});
    case Kind::file:
      return reason.empty() ? messages::fill(messages::tr("%1: cannot be written"), {file})
                           : messages::fill(messages::tr("%1: cannot be written: %2"), {file, reason});
    case Kind::lock:
      return reason.empty() ? messages::fill(messages::tr("%1: cannot take the writers' lock"), {file})
                           : messages::fill(messages::tr("%1: cannot take the writers' lock: %2"), {file, reason});
  }
  return {};
}

// The key is loaded once, so that all records of this writer are enciphered alike. A folder name
// that is too long is not reported here but later, by add, prepare or commit.
DirectoryWriter::DirectoryWriter(std::u16string folder, std::int32_t areaCode)
    : folder_(std::move(folder)), areaCode_(areaCode), key_(RecordKey::load(folder_.c_str())) {
  indexPath_ = indexFilePath(folder_.c_str(), areaCode_);
  recordPath_ = recordFilePath(folder_.c_str(), areaCode_);
  // A folder too long for the data files has no work files either, so that nothing named
  // by a suffix alone is ever written or removed.
  if (indexPath_.empty() || recordPath_.empty()) return;
  pair_ = areaFilePair(folder_.c_str(), areaCode_);
  newIndexPath_ = pair_.newFirst();
  newRecordPath_ = pair_.newSecond();
  orderedRecordPath_ = recordPath_ + kOrderedSuffix;
}

DirectoryWriter::~DirectoryWriter() {
  if (!committed_) discard();
}

// Keeps the first error and drops later ones; once it is set, add, addRecord, prepare and commit
// refuse to work. The 0 returned lets callers record an error and return in one statement.
int DirectoryWriter::fail(DirectoryWriterError error) {
  if (error_.kind == DirectoryWriterError::Kind::none) error_ = std::move(error);
  return 0;
}

int DirectoryWriter::failFile(const std::u16string& path, int error) {
  DirectoryWriterError e;
  e.kind = DirectoryWriterError::Kind::file;
  auto host = platform::namedHostPath(path);
  e.file = host ? host->string() : platform::toUtf8(path);
  if (error != 0) e.reason = std::strerror(error);
  return fail(std::move(e));
}

// errno is read at once, before the calls that build the message can change it.
int DirectoryWriter::failFile(const std::u16string& path) { return failFile(path, errno); }

// Work files have the same names in every writer of the area, so none is made before the
// lock is held; what a killed writer left is put in order first.
int DirectoryWriter::takeLock() {
  // lock_ stays set even when the lock was not obtained; the recorded error is what keeps callers
  // from going on after that.
  if (lock_) return 1;
  lock_ = std::make_unique<AreaLock>(folder_.c_str(), areaCode_);
  if (!lock_->held()) {
    failFile(dataLockPath(folder_.c_str()), lock_->error());
    error_.kind = DirectoryWriterError::Kind::lock;
    error_.reason = lock_->reason();
    return 0;
  }
  std::u16string failed;
  if (!platform::recoverPair(pair_, &failed)) return failFile(failed.empty() ? indexPath_ : failed);
  if (!platform::removeFile(orderedRecordPath_.c_str())) return failFile(orderedRecordPath_);
  return 1;
}

// Opening empties the file, so this must not run again once finishRecords has closed it. The error
// or committed_ that commit leaves behind prevents that.
int DirectoryWriter::openRecords() {
  if (records_) return 1;
  if (!takeLock()) return 0;
  records_ = device::openFile(newRecordPath_.c_str(), u"wb");
  return records_ ? 1 : failFile(newRecordPath_);
}

int DirectoryWriter::flushRecords() {
  if (pending_.empty()) return 1;
  if (!openRecords()) return 0;
  if (!platform::writeAll(records_.get(), pending_.data(), pending_.size())) return failFile(newRecordPath_);
  pending_.clear();
  return 1;
}

int DirectoryWriter::add(std::int32_t localNumber, std::u16string_view name, std::u16string_view address,
                         std::uint64_t line) {
  if (error_.kind != DirectoryWriterError::Kind::none || committed_) return 0;
  if (line == 0) line = entries_.size() + 1;
  if (indexPath_.empty() || recordPath_.empty()) {
    DirectoryWriterError e;
    e.kind = DirectoryWriterError::Kind::pathTooLong;
    e.file = platform::toUtf8(folder_);
    return fail(std::move(e));
  }

  DirectoryWriterError e;
  e.line = line;
  e.localNumber = localNumber;
  encoded_.clear();
  if (!Tcvn3Encoder::encode(name, encoded_, e.character)) {
    e.kind = DirectoryWriterError::Kind::unencodable;
    return fail(std::move(e));
  }
  // The separator is written even when the name or the address is empty, so it counts towards the
  // record's length.
  encoded_.push_back(kSeparator);
  if (!Tcvn3Encoder::encode(address, encoded_, e.character)) {
    e.kind = DirectoryWriterError::Kind::unencodable;
    return fail(std::move(e));
  }
  return addRecord(localNumber, encoded_, line);
}

int DirectoryWriter::addRecord(std::int32_t localNumber, std::string_view plain, std::uint64_t line) {
  if (error_.kind != DirectoryWriterError::Kind::none || committed_) return 0;
  if (line == 0) line = entries_.size() + 1;
  DirectoryWriterError e;
  e.line = line;
  e.localNumber = localNumber;
  // For a record from add, a name of 120 bytes and an address of 79 make 200 with the separator,
  // one too many.
  if (plain.size() > static_cast<std::size_t>(maxRecordLength)) {
    e.kind = DirectoryWriterError::Kind::recordTooLong;
    e.length = plain.size();
    return fail(std::move(e));
  }
  // The index stores offsets in 32 bits; the limit also keeps the running offset in finishRecords
  // from overflowing.
  if (recordBytes_ + plain.size() > UINT32_MAX) {
    e.kind = DirectoryWriterError::Kind::tooLarge;
    return fail(std::move(e));
  }

  // The cipher is its own inverse: deciphering plain text enciphers it.
  BYTE buffer[recordBufferSize] = {};
  std::copy(plain.begin(), plain.end(), buffer);
  key_.decipher(buffer, static_cast<int>(plain.size()));

  entries_.push_back({localNumber, static_cast<std::uint32_t>(recordBytes_),
                      static_cast<std::uint32_t>(plain.size()), line});
  pending_.append(reinterpret_cast<const char*>(buffer), plain.size());
  recordBytes_ += plain.size();
  if (pending_.size() >= kChunk && !flushRecords()) return 0;
  return 1;
}

// Lets a caller find out that the folder or the lock is unusable before it adds records; otherwise
// the lock is first taken when a chunk is written or at commit.
int DirectoryWriter::prepare() {
  if (error_.kind != DirectoryWriterError::Kind::none) return 0;
  if (indexPath_.empty() || recordPath_.empty()) {
    DirectoryWriterError e;
    e.kind = DirectoryWriterError::Kind::pathTooLong;
    e.file = platform::toUtf8(folder_);
    return fail(std::move(e));
  }
  return takeLock();
}

int DirectoryWriter::sortEntries() {
  // Stable, so that a duplicate names the line that came first.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const PendingEntry& a, const PendingEntry& b) { return a.localNumber < b.localNumber; });
  for (std::size_t i = 1; i < entries_.size(); ++i) {
    if (entries_[i].localNumber != entries_[i - 1].localNumber) continue;
    DirectoryWriterError e;
    e.kind = DirectoryWriterError::Kind::duplicateNumber;
    e.localNumber = entries_[i].localNumber;
    e.line = entries_[i].line;
    e.firstLine = entries_[i - 1].line;
    return fail(std::move(e));
  }
  return 1;
}

int DirectoryWriter::finishRecords() {
  std::uint64_t expected = 0;
  bool inOrder = true;
  // Checks whether the sorted entries follow one another in the file without a gap. If number 7
  // came first with 30 bytes and number 3 next with 20, number 3 sorts first but lies at offset
  // 30, not 0, so the file is rewritten with 3 at 0 and 7 at 20.
  for (const PendingEntry& entry : entries_) {
    inOrder = inOrder && entry.offset == expected;
    expected += entry.length;
  }
  if (inOrder) return finishFile(records_, newRecordPath_);

  // Records lie in the order of the index, so that a pass over the index reads the record
  // file front to back. The records as they came are copied in that order to a second file,
  // which then takes their place.
  if (std::fflush(records_.get()) != 0) return failFile(newRecordPath_);
  records_.reset();
  {
    // The inner block ends the mapping before replaceFile puts another file in this one's place,
    // which some platforms refuse while it is mapped. An empty record file does not get here,
    // since its entries all count as in order.
    platform::MappedFile written(newRecordPath_.c_str());
    if (!written.isOpen() || written.size() != recordBytes_) return failFile(newRecordPath_);
    device::FileStream ordered = device::openFile(orderedRecordPath_.c_str(), u"wb");
    if (!ordered) return failFile(orderedRecordPath_);
    std::string chunk;
    chunk.reserve(kChunk + recordBufferSize);
    std::uint32_t at = 0;
    for (PendingEntry& entry : entries_) {
      chunk.append(reinterpret_cast<const char*>(written.data()) + entry.offset, entry.length);
      // writeIndex stores these new offsets, so it has to run after this loop.
      entry.offset = at;
      at += entry.length;
      if (chunk.size() < kChunk) continue;
      if (!platform::writeAll(ordered.get(), chunk.data(), chunk.size())) return failFile(orderedRecordPath_);
      chunk.clear();
    }
    if (!platform::writeAll(ordered.get(), chunk.data(), chunk.size())) return failFile(orderedRecordPath_);
    if (!finishFile(ordered, orderedRecordPath_)) return 0;
  }
  if (!platform::replaceFile(orderedRecordPath_.c_str(), newRecordPath_.c_str())) return failFile(newRecordPath_);
  return 1;
}

int DirectoryWriter::writeIndex() {
  device::FileStream index = device::openFile(newIndexPath_.c_str(), u"wb");
  if (!index) return failFile(newIndexPath_);
  std::string chunk;
  chunk.reserve(kChunk + IndexFile::entrySize);
  // The one turn past the last entry writes what is left in the chunk. With no entries nothing is
  // written and the index is an empty file.
  for (std::size_t i = 0; i <= entries_.size(); ++i) {
    if (i < entries_.size()) {
      putLittleEndian(chunk, static_cast<std::uint32_t>(entries_[i].localNumber));
      putLittleEndian(chunk, entries_[i].offset);
      putLittleEndian(chunk, entries_[i].length);
    }
    if (chunk.size() >= kChunk || (i == entries_.size() && !chunk.empty())) {
      if (!platform::writeAll(index.get(), chunk.data(), chunk.size())) return failFile(newIndexPath_);
      chunk.clear();
    }
  }
  return finishFile(index, newIndexPath_);
}

// Syncs the data before the file may replace an older one. The stream is released before fclose,
// because fclose ends it even when it fails and the owner must not close it a second time.
int DirectoryWriter::finishFile(device::FileStream& file, const std::u16string& path) {
  if (!platform::flushAndSync(file.get())) return failFile(path);
  std::FILE* raw = file.release();
  if (std::fclose(raw) != 0) return failFile(path);
  return 1;
}

// Needs both work files complete and closed, and the lock held.
int DirectoryWriter::putInPlace() {
  std::u16string failed;
  if (!platform::replacePair(pair_, &failed)) return failFile(failed.empty() ? indexPath_ : failed);
  return 1;
}

int DirectoryWriter::commit() {
  if (committed_ || error_.kind != DirectoryWriterError::Kind::none) return 0;
  if (indexPath_.empty() || recordPath_.empty()) return add(0, u"", u"");
  // openRecords comes first so that the lock is held and a record file exists even with no
  // records. Sorting precedes finishRecords, which lays the records out in that order, and the
  // index follows because the offsets are settled only then.
  if (!openRecords() || !flushRecords() || !sortEntries() || !finishRecords()) return 0;
  if (!writeIndex() || !putInPlace()) return 0;
  committed_ = true;
  return 1;
}

// The work files belong to whoever holds the lock, so without it they may be another writer's and
// are left alone. The stream is closed first, since some platforms do not remove an open file.
void DirectoryWriter::discard() {
  records_.reset();
  if (!lock_ || !lock_->held()) return;
  for (const std::u16string* path : {&newIndexPath_, &newRecordPath_, &orderedRecordPath_}) {
    if (!path->empty()) platform::removeFile(path->c_str());
  }
}
