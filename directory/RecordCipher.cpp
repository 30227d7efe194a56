#include "directory/RecordCipher.h"

#include <cstring>
#include <utility>

namespace {

constexpr int stateSize = 256;

// The prepared key's first stateSize characters, zero past its end. Preparing a prefix gives
// the prefix of the prepared whole, so a longer key needs no more room.
void preparedKeyArray(const char* key, int keyLength, BYTE (&k)[stateSize]) {
  char text[stateSize + 1] = {};
  if (key != nullptr) {
    for (int p = 0; p < stateSize && key[p] != 0; ++p) text[p] = key[p];
  }
  RecordCipher::prepareKey(text);
  // Only the first keyLength - 1 characters enter the key array; the rest stays zero.
  for (int x = 0; x < stateSize; ++x) k[x] = x < keyLength - 1 ? static_cast<BYTE>(text[x]) : 0;
}

class StreamState {
 public:
  StreamState(const char* key, int keyLength) {
    BYTE k[stateSize];
    preparedKeyArray(key, keyLength, k);
    for (int x = 0; x < stateSize; ++x) s_[x] = static_cast<BYTE>(x);
    BYTE j = 0;
    for (int x = 0; x < stateSize; ++x) {
      j = static_cast<BYTE>(j + s_[x] + k[x]);
      std::swap(s_[x], s_[j]);
    }
  }

  BYTE next() {
    i_ = static_cast<BYTE>(i_ + 1);
    j_ = static_cast<BYTE>(j_ + s_[i_]);
    std::swap(s_[i_], s_[j_]);
    return s_[static_cast<BYTE>(s_[i_] + s_[j_])];
  }

 private:
  BYTE s_[stateSize];
  BYTE i_ = 0;
  BYTE j_ = 0;
};

}  // namespace

char* RecordCipher::prepareKey(char* key) {
  if (key == nullptr) return key;
  std::size_t n = std::strlen(key);
  for (std::size_t p = 0; p + 1 < n; ++p) {
    for (std::size_t q = p + 1; q < n; ++q) {
      if (key[q] == key[p]) key[q] = ' ';
    }
  }
  return key;
}

BYTE* RecordCipher::decipher(BYTE* buffer, int length, const char* key, int keyLength) {
  StreamState state(key, keyLength);
  for (int p = 0; p < length; ++p) buffer[p] ^= state.next();
  return buffer;
}

void RecordCipher::keystream(const char* key, int keyLength, BYTE* stream, int count) {
  StreamState state(key, keyLength);
  for (int p = 0; p < count; ++p) stream[p] = state.next();
}
