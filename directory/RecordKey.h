#pragma once
// The key with which the directory files are enciphered: a setting of the directory data.
// A data folder may hold it in a file named "recordkey" (its bytes, an end of line allowed);
// without that file, or when the file is empty, too long or holds a zero byte, the standard
// key applies.

#include <string_view>

#include "device/types.h"

class RecordKey {
 public:
  // Longest key text that a key file may give, in bytes.
  static constexpr int capacity = 64;
  // Longest record that the precomputed stream covers.
  static constexpr int streamLength = 199;
  // The stream is kept to this length so that it may be combined in whole blocks of 32.
  static constexpr int paddedStreamLength = 224;

  // The standard key.
  RecordKey();
  // A key of 1 to capacity bytes without zero bytes; anything else gives the standard key.
  explicit RecordKey(std::string_view text);

  // The key of the data folder (see above). Reads one small file; never fails.
  static RecordKey load(LPCWSTR folder);
  // The same, read once per data folder and device in a process: the key belongs to the data
  // set, which is replaced whole, so lookups and searches need not read it every time.
  static RecordKey forFolder(LPCWSTR folder);
  static const RecordKey& standard();

  const char* text() const { return text_; }
  int length() const { return length_; }

  // Deciphers length bytes (0 to streamLength) in place, bit for bit as
  // RecordCipher::decipher with this key.
  void decipher(BYTE* buffer, int length) const;
  // The first paddedStreamLength stream bytes.
  const BYTE* stream() const { return stream_; }

 private:
  void assign(std::string_view text);

  char text_[capacity + 1] = {};
  int length_ = 0;
  BYTE stream_[paddedStreamLength] = {};
};
