/*
 * Ends a store rewrite in the order sync, close, rename, so the store's name passes only to data
 * already synced.
 */
#include "directory/PrivateRewrite.h"

#include <cerrno>
#include <cstdio>

#include "platform/FileOps.h"

std::u16string privateRewritePath(LPCWSTR storePath) { return std::u16string(storePath) + u".new"; }

int finishPrivateRewrite(device::FileStream& target, LPCWSTR storePath, bool ok) {
  const std::u16string rewritePath = privateRewritePath(storePath);
  if (ok) ok = platform::flushAndSync(target.get());
  if (std::fclose(target.release()) != 0) ok = false;
  if (ok) ok = platform::replaceFile(rewritePath.c_str(), storePath);
  if (ok) return 1;
  // Removing the work file may change errno, so the first cause is saved.
  int error = errno;
  platform::removeFile(rewritePath.c_str());
  errno = error;
  return 0;
}
