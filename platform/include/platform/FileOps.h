#pragma once
// File steps that the fault seam counts (FileFaults), for writers that must leave stored data
// whole: write, flush with sync, and replacing one file by another.

#include <cstddef>
#include <cstdio>

#include "device/types.h"

namespace platform {

// Writes size bytes; false when the seam fails it or the stream takes fewer.
bool writeAll(FILE* file, const void* data, std::size_t size);
// Flushes the stream and syncs it to storage (two counted steps).
bool flushAndSync(FILE* file);
// Renames from over to (device or host paths) and syncs the folder; one counted step.
bool replaceFile(LPCWSTR from, LPCWSTR to);
// Removes a file; one counted step. True also when it did not exist.
bool removeFile(LPCWSTR path);

}  // namespace platform
