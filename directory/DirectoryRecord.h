#pragma once
// A directory record: read from the record file where its index entry points, deciphered,
// converted to UTF-16 and split into name and address.

#include <cstdio>

#include "device/types.h"

struct IndexEntry;
struct SubscriberRecord;
class RecordKey;

// Longest record in bytes; it is read into a buffer of one byte more.
inline constexpr int maxRecordLength = 199;
inline constexpr int recordBufferSize = maxRecordLength + 1;

// Fills record's name and address (zero-filled by the caller) from length bytes of bytes,
// which are deciphered in place. 1, or 0 with nothing written when length is not 0 to 199.
int decodeDirectoryRecord(BYTE* bytes, int length, SubscriberRecord& record);
int decodeDirectoryRecord(BYTE* bytes, int length, SubscriberRecord& record, const RecordKey& key);

// The same from length bytes already deciphered (left unchanged).
int decodePlainRecord(const BYTE* plain, int length, SubscriberRecord& record);

// Reads entry's record from the open record file into buffer (recordBufferSize bytes,
// zero after the record). 1, or 0 when the length exceeds 199, the record runs past the end
// of the file or the read comes up short.
int readDirectoryRecord(FILE* recordFile, const IndexEntry& entry, BYTE* buffer);
