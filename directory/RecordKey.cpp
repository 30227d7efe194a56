#include "directory/RecordKey.h"

#include <cstdio>

#include "device/files.h"
#include "directory/DataFiles.h"
#include "directory/RecordCipher.h"

namespace {

// The key of the directory files when the data folder names no other.
constexpr std::string_view standardKeyText = "qiv";

bool acceptable(std::string_view text) {
  if (text.empty() || text.size() > static_cast<std::size_t>(RecordKey::capacity)) return false;
  return text.find('\0') == std::string_view::npos;
}

}  // namespace

RecordKey::RecordKey() { assign(standardKeyText); }

RecordKey::RecordKey(std::string_view text) { assign(acceptable(text) ? text : standardKeyText); }

void RecordKey::assign(std::string_view text) {
  length_ = static_cast<int>(text.size());
  for (int p = 0; p <= capacity; ++p) text_[p] = p < length_ ? text[p] : '\0';
  RecordCipher::keystream(text_, length_, stream_, streamLength);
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
  if (text.ends_with('\n')) text.remove_suffix(1);
  if (text.ends_with('\r')) text.remove_suffix(1);
  if (got == sizeof bytes) return standard();
  return RecordKey(text);
}

void RecordKey::decipher(BYTE* buffer, int length) const {
  if (length > streamLength) {
    RecordCipher::decipher(buffer, length, text_, length_);
    return;
  }
  for (int p = 0; p < length; ++p) buffer[p] ^= stream_[p];
}
