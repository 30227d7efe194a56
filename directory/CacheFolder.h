#pragma once
// The user's cache folder of this program ($XDG_CACHE_HOME, or ~/.cache, then
// kestrelcallerbox/order), where what is learnt of an area's files is kept for as long as they
// stay the same files, unchanged: device, inode, size, and times of last change.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "device/types.h"

namespace cache {

// What an open file is now, in identityWords values; false for anything but a regular file.
inline constexpr int identityWords = 5;
bool identify(int fd, std::uint64_t* identity);

// The folder, from the environment: empty when neither XDG_CACHE_HOME nor HOME is set.
std::string folder();

// The file of the cache folder for the index file open as indexFile, whose identity is given
// (named after where the file lies), with suffix; empty without a cache folder.
std::string fileFor(INT areaCode, int indexFile, const std::uint64_t* identity, const char* suffix);

struct Piece {
  const void* data;
  std::size_t size;
};

// Writes pieces one after the other as the file at path of the cache folder, whole or not at
// all: written beside it, then renamed over it, so that of two processes storing the same file
// the one renamed last stays. The folder is made for the user alone where missing, and what is
// old in it taken out first: the orders of records unused for a month, the memos of an index
// in order written a month ago or more (read again, the index is checked again), and what a
// store that never ended left an hour ago or more.
void store(const std::string& path, std::initializer_list<Piece> pieces);

}  // namespace cache
