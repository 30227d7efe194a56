#pragma once
// The user's cache folder of this program ($XDG_CACHE_HOME, or ~/.cache, then
// kestrelcallerbox/order), where what is learnt of an area's files is kept for as long as they
// stay the same files, unchanged: device, inode, size, and times of last change.

#include <cstddef>
#include <cstdint>
#include <string>

#include "device/types.h"

namespace cache {

// What an open file is now, in identityWords values; false for anything but a regular file.
inline constexpr int identityWords = 5;
bool identify(int fd, std::uint64_t* identity);

// The folder, from the environment: empty when neither XDG_CACHE_HOME nor HOME is set.
std::string folder();

// The file of the cache folder for the index file open as indexFile (named after where it
// lies), with suffix; empty without a cache folder.
std::string fileFor(INT areaCode, int indexFile, const char* suffix);

// Makes every folder of path that is missing, for the user alone.
bool makeFolders(const std::string& path);

bool writeAll(int fd, const void* data, std::size_t size);

// Takes out of folder the orders of records unused for a month, the memos of an index in order
// written a month ago or more (read again, the index is checked again), and what a store that
// never ended left an hour ago or more.
void prune(const std::string& folder);

}  // namespace cache
