#include "platform/FilePair.h"

#include <sys/stat.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "files/DevicePath.h"
#include "platform/FileOps.h"
#include "platform/FileSystem.h"

namespace platform {
namespace {

constexpr char journalHeading[] = "kcb-pair 1\n";
// A reader that keeps meeting a replacement under way tries this often before it gives up.
constexpr int readerAttempts = 1000;

std::u16string oldName(const std::u16string& path) { return path + u".old"; }
std::u16string journalWork(const FilePair& pair) { return pair.journal + u".new"; }

std::optional<struct stat> statOf(const std::u16string& path) {
  std::optional<std::filesystem::path> host = resolvePath(path);
  struct stat st {};
  if (!host || ::stat(host->c_str(), &st) != 0) return std::nullopt;
  return st;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the stream is still the file that path names.
bool stillNamed(const device::FileStream& file, const std::u16string& path) {
  struct stat opened {};
  if (!file || ::fstat(::fileno(file.get()), &opened) != 0) return false;
  std::optional<struct stat> named = statOf(path);
  return named && sameFile(opened, *named);
}

// Both files still the ones opened, before and after a moment without a journal: every
// name change of a replacement or of its undo happens while its journal is there, so the
// names held the opened pair together at that moment. The first file alone would not do:
// an undo puts the same old first file back after a reader paired it with the new second.
bool namedTogether(const FilePair& pair, const device::FileStream& first, const device::FileStream& second,
                   const files::ResolvedPath& journal) {
  auto bothNamed = [&] { return stillNamed(first, pair.first) && stillNamed(second, pair.second); };
  struct stat now {};
  return bothNamed() && (journal.state == files::PathState::refused || ::stat(journal.host.c_str(), &now) != 0) &&
         bothNamed();
}

// The journal is ours and always spelled as here, so it is looked for as spelled: a reader
// pays no search of the folder for its absence.
files::ResolvedPath journalOf(const FilePair& pair) { return files::resolveDevicePath(pair.journal, false); }

std::int64_t sizeOf(const std::u16string& path) {
  std::optional<struct stat> st = statOf(path);
  return st ? static_cast<std::int64_t>(st->st_size) : -1;
}

bool writeJournal(const FilePair& pair, std::int64_t firstSize, std::int64_t secondSize) {
  std::string text = std::string(journalHeading) + std::to_string(firstSize) + " " + std::to_string(secondSize) + "\n";
  std::u16string work = journalWork(pair);
  device::FileStream file = device::openFile(work.c_str(), u"wb");
  if (!file) return false;
  bool ok = writeAll(file.get(), text.data(), text.size()) && flushAndSync(file.get());
  int saved = errno;
  if (std::fclose(file.release()) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  errno = saved;
  return ok && replaceFile(work.c_str(), pair.journal.c_str());
}

// The sizes the journal gives, or false when it cannot be read as one.
bool readJournal(const FilePair& pair, std::int64_t& firstSize, std::int64_t& secondSize) {
  device::FileStream file = device::openFile(pair.journal.c_str(), u"rb");
  if (!file) return false;
  char text[128] = {};
  std::size_t got = std::fread(text, 1, sizeof text - 1, file.get());
  std::string_view view(text, got);
  std::string_view heading(journalHeading);
  if (view.substr(0, heading.size()) != heading) return false;
  long long a = -1, b = -1;
  char end = 0;
  if (std::sscanf(text + heading.size(), "%lld %lld%c", &a, &b, &end) != 3 || end != '\n') return false;
  firstSize = a;
  secondSize = b;
  return a >= 0 && b >= 0;
}

// The new file is whole when it lies under its work name or, renamed already, in place.
bool newFileWhole(const std::u16string& target, std::int64_t size) {
  std::u16string work = target + u".new";
  std::int64_t workSize = sizeOf(work);
  if (workSize >= 0) return workSize == size;
  return sizeOf(target) == size;
}

bool putNewInPlace(const std::u16string& target) {
  std::u16string work = target + u".new";
  if (sizeOf(work) < 0) return true;
  return replaceFile(work.c_str(), target.c_str());
}

std::u16string backName(const std::u16string& path) { return path + u".back"; }

// Back to the old file where it kept its second name, which it keeps until the journal is
// gone, for the readers that follow the journal to it.
bool putOldBack(const std::u16string& target) {
  std::u16string old = oldName(target);
  if (sizeOf(old) < 0) return true;
  std::u16string back = backName(target);
  return removeFile(back.c_str()) && linkFile(old.c_str(), back.c_str()) && replaceFile(back.c_str(), target.c_str());
}

// The file a failed step was about, for the writer's message; the first failure is kept.
struct FailedPath {
  std::u16string* path;
  bool operator()(const std::u16string& at, bool ok) const {
    if (!ok && path != nullptr && path->empty()) *path = at;
    return ok;
  }
};

bool removeAll(std::initializer_list<std::u16string> paths, FailedPath failed) {
  bool ok = true;
  int error = 0;
  for (const std::u16string& path : paths) {
    if (failed(path, removeFile(path.c_str()))) continue;
    if (ok) error = errno;
    ok = false;
  }
  if (!ok) errno = error;
  return ok;
}

bool removeSecondNames(const FilePair& pair, FailedPath failed) {
  return removeAll({oldName(pair.first), oldName(pair.second), backName(pair.first), backName(pair.second)}, failed);
}

}  // namespace

bool openedTogether(const FilePair& pair, const device::FileStream& first, const device::FileStream& second) {
  return namedTogether(pair, first, second, journalOf(pair));
}

int openPair(const FilePair& pair, device::FileStream& first, device::FileStream& second) {
  files::ResolvedPath journal = journalOf(pair);
  const bool journalNamed = journal.state != files::PathState::refused;
  int error = ENOENT;
  for (int attempt = 0; attempt < readerAttempts; ++attempt) {
    first = device::openFile(pair.first.c_str(), u"rb");
    if (first) second = device::openFile(pair.second.c_str(), u"rb");
    error = errno;
    struct stat now {};
    if (!journalNamed || ::stat(journal.host.c_str(), &now) != 0) {
      if (!first || (second ? namedTogether(pair, first, second, journal) : stillNamed(first, pair.first))) break;
    } else {
      // A replacement under way or cut short: the old pair under its second names, which
      // stay while the journal stays the same file.
      first.reset();
      second.reset();
      int journalFd = ::open(journal.host.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
      struct stat pinned {};
      if (journalFd >= 0 && ::fstat(journalFd, &pinned) == 0) {
        first = device::openFile(oldName(pair.first).c_str(), u"rb");
        if (first) second = device::openFile(oldName(pair.second).c_str(), u"rb");
        error = errno;
        bool settled = ::stat(journal.host.c_str(), &now) == 0 && sameFile(now, pinned);
        ::close(journalFd);
        if (settled) break;
      } else if (journalFd >= 0) {
        ::close(journalFd);
      }
    }
    error = EAGAIN;
    first.reset();
    second.reset();
    ::sched_yield();
  }
  if (first && second) return 1;
  first.reset();
  second.reset();
  errno = error;
  return 0;
}

bool recoverPair(const FilePair& pair, std::u16string* failedPath) {
  FailedPath failed{failedPath};
  bool ok = true;
  if (sizeOf(pair.journal) >= 0) {
    std::int64_t firstSize = -1, secondSize = -1;
    bool whole = readJournal(pair, firstSize, secondSize) && newFileWhole(pair.second, secondSize) &&
                 newFileWhole(pair.first, firstSize);
    if (whole) {
      ok = failed(pair.second, putNewInPlace(pair.second)) && failed(pair.first, putNewInPlace(pair.first));
    } else {
      ok = failed(pair.second, putOldBack(pair.second)) && failed(pair.first, putOldBack(pair.first));
    }
    // Until the journal goes, readers keep to the old pair; a failure leaves it for the next.
    if (!ok || !failed(pair.journal, removeFile(pair.journal.c_str()))) return false;
  }
  return removeAll({pair.newFirst(), pair.newSecond(), journalWork(pair)}, failed) && removeSecondNames(pair, failed) &&
         ok;
}

bool replacePair(const FilePair& pair, std::u16string* failedPath) {
  FailedPath failed{failedPath};
  std::int64_t firstSize = sizeOf(pair.newFirst());
  std::int64_t secondSize = sizeOf(pair.newSecond());
  if (firstSize < 0 || secondSize < 0) {
    failed(firstSize < 0 ? pair.newFirst() : pair.newSecond(), false);
    errno = ENOENT;
    return false;
  }
  auto fail = [&](bool journalWritten) {
    int saved = errno;
    if (journalWritten) {
      // Readers keep to the second names until the journal is gone.
      if (putOldBack(pair.second) && putOldBack(pair.first)) removeFile(pair.journal.c_str());
    } else {
      removeFile(journalWork(pair).c_str());
    }
    if (sizeOf(pair.journal) < 0) removeSecondNames(pair, FailedPath{nullptr});
    errno = saved;
    return false;
  };

  if (!removeSecondNames(pair, failed)) return fail(false);
  for (const std::u16string* target : {&pair.first, &pair.second}) {
    if (sizeOf(*target) >= 0 && !failed(oldName(*target), linkFile(target->c_str(), oldName(*target).c_str())))
      return fail(false);
  }
  if (!failed(pair.journal, writeJournal(pair, firstSize, secondSize))) return fail(false);
  if (!failed(pair.second, replaceFile(pair.newSecond().c_str(), pair.second.c_str()))) return fail(true);
  if (!failed(pair.first, replaceFile(pair.newFirst().c_str(), pair.first.c_str()))) return fail(true);
  // Readers take the new pair once the journal is gone; the second names left by a failure
  // from here on are the next writer's to remove.
  if (!failed(pair.journal, removeFile(pair.journal.c_str()))) return fail(true);
  removeSecondNames(pair, FailedPath{nullptr});
  return true;
}

}  // namespace platform
