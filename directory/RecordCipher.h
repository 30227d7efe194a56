#pragma once
// The stream cipher of the directory records. Enciphering and deciphering are the same
// operation, so the directory writer uses decipher too.

#include "device/types.h"

class RecordCipher {
 public:
  // Replaces every later repeat of a character in the zero-terminated key by a space;
  // returns key.
  static char* prepareKey(char* key);

  // Prepares (a copy of) key, then deciphers length bytes of buffer in place; returns buffer.
  // Key units past the key's terminator count as zero.
  static BYTE* decipher(BYTE* buffer, int length, const char* key, int keyLength);

  // The stream bytes that decipher would combine with a buffer of count bytes, for a
  // caller that deciphers many records with one key.
  static void keystream(const char* key, int keyLength, BYTE* stream, int count);
};
