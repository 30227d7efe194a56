#pragma once
// File steps that the fault seam counts (FileFaults), for writers that must leave stored data
// whole: write, flush with sync, and replacing one file by another. On failure errno says why.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "device/types.h"

namespace platform {

// Writes size bytes; false when the seam fails it or the stream takes fewer.
bool writeAll(FILE* file, const void* data, std::size_t size);
// Flushes the stream and syncs it to storage (two counted steps).
bool flushAndSync(FILE* file);
// Renames from over to (device or host paths) and syncs the folder; one counted step. The
// file keeps the mode, owner and group of the one it replaces, as far as it may.
bool replaceFile(LPCWSTR from, LPCWSTR to);
// Gives the file from a second name to (which must not exist) and syncs the folder; one
// counted step.
bool linkFile(LPCWSTR from, LPCWSTR to);
// Removes a file and syncs the folder; one counted step. True also when it did not exist.
bool removeFile(LPCWSTR path);
// Cuts the stream's file to size bytes (after flushing what the stream holds).
bool truncateFile(FILE* file, std::int64_t size);

// Reads up to size bytes at offset without moving the stream or using its buffer; the
// bytes read (fewer at the end of the file, 0 on error).
std::size_t readAt(FILE* file, std::int64_t offset, void* data, std::size_t size);
// The size of the stream's file in bytes, or -1.
std::int64_t fileSize(FILE* file);

}  // namespace platform
