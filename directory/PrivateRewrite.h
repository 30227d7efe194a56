#pragma once
// The end of every rewrite of the private store: the new file beside the store (its work
// file) is synced and renamed over it, or removed when anything failed, so that the store is
// replaced whole or stays as it was.

#include <string>

#include "device/files.h"
#include "device/types.h"

// The store's work file: the same for every writer, so that each removes what a killed one
// left.
std::u16string privateRewritePath(LPCWSTR storePath);

// With ok, syncs and closes target and renames it over storePath. 1, or 0 with errno kept
// and the work file removed.
int finishPrivateRewrite(device::FileStream& target, LPCWSTR storePath, bool ok);
