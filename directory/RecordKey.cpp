/*
 * Holds a directory key together with its keystream, computed once, so that deciphering a record
 * is a plain XOR. load takes the key from a folder's key file or falls back to the standard one,
 * and forFolder remembers the last folder's result. assign sets text, length and stream together,
 * which keeps them in agreement.
 */
#include "directory/RecordKey.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "device/files.h"
#include "directory/DataFiles.h"
#include "directory/RecordCipher.h"
#include "platform/FileSystem.h"

namespace {

// The key of the directory files when the data folder names no other.
constexpr std::string_view standardKeyText = "qiv";

bool acceptable(std::string_view text) {
  if (text.empty() || text.size() > static_cast<std::size_t>(RecordKey::capacity)) return false;
  // The cipher stops at the first zero, so characters after one would be ignored.
  return text.find('\0') == std::string_view::npos;
}

}  // namespace

RecordKey::RecordKey() { assign(standardKeyText); }

RecordKey::RecordKey(std::string_view text) { assign(acceptable(text) ? text : standardKeyText); }

void RecordKey::assign(std::string_view text) {
  length_ = static_cast<int>(text.size());
  // Running up to and including capacity leaves a terminator even after the longest key.
  for (int p = 0; p <= capacity; ++p) text_[p] = p < length_ ? text[p] : '\0';
  RecordCipher::keystream(text_, length_, stream_, paddedStreamLength);
}

const RecordKey& RecordKey::standard() {
  static const RecordKey key;
  return key;
}

RecordKey RecordKey::load(LPCWSTR folder) {
  WCHAR path[pathCapacity];
  if (!formatRecordKeyPath(folder, path)) return standard();
  device::FileStream file = device::openFile(path, u"rb");
  if (!file) return standard();
  // One byte more than a key may have, plus an end of line, tells an overlong file apart.
  char bytes[capacity + 3];
  std::size_t got = std::fread(bytes, 1, sizeof bytes, file.get());
  std::string_view text(bytes, got);
  // The line feed goes first, so a key followed by CR LF loses both; only one line end is removed.
  if (text.ends_with('\n')) text.remove_suffix(1);
  if (text.ends_with('\r')) text.remove_suffix(1);
  // A full buffer means the file is longer than the longest key with CR LF.
  if (got == sizeof bytes) return standard();
  return RecordKey(text);
}

RecordKey RecordKey::forFolder(LPCWSTR folder) {
  struct Known {
    std::u16string folder;
    std::optional<std::filesystem::path> root;
    RecordKey key;
  };
  static std::mutex guard;
  static std::optional<Known> known;
  std::u16string name = folder == nullptr ? std::u16string() : std::u16string(folder);
  const std::filesystem::path* root = platform::deviceRoot();
  std::optional<std::filesystem::path> rootNow = root ? std::optional(*root) : std::nullopt;
  std::lock_guard lock(guard);
  // The same folder name under another device root is loaded again.
  if (!known || known->folder != name || known->root != rootNow) known = Known{name, rootNow, load(folder)};
  // The copy is made while the lock is still held.
  return known->key;
}

void RecordKey::decipher(BYTE* buffer, int length) const {
  // Beyond the prepared stream, the cipher generates the same stream from its start.
  if (length > streamLength) {
    RecordCipher::decipher(buffer, length, text_, length_);
    return;
  }
  int p = 0;
  // For 21 bytes, two words cover 16 and the last loop does 5; XOR gives the same bytes in either
  // byte order.
  for (; p + 8 <= length; p += 8) {
    std::uint64_t word;
    std::uint64_t stream;
    std::memcpy(&word, buffer + p, 8);
    std::memcpy(&stream, stream_ + p, 8);
    word ^= stream;
    std::memcpy(buffer + p, &word, 8);
  }
  for (; p < length; ++p) buffer[p] ^= stream_[p];
}
