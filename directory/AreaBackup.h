#pragma once
// The pair of an area that a build is about to replace, kept beside it as A0<code>.idx.bak
// and A0<code>.vns.bak (the backup of an earlier build is replaced). The caller holds the
// area's lock, so that both files are of one generation.

#include <string>

#include "device/types.h"

// 1 when both files are kept (or the area has no pair yet: nothing to keep), else 0 with the
// file and the system's reason in error; the old backup is then gone or partial, the area's
// own files untouched.
int keepAreaBackup(LPCWSTR folder, INT areaCode, std::string& error);

// The backup's names beside the area's files ("A04.idx.bak").
std::u16string indexBackupPath(LPCWSTR folder, INT areaCode);
std::u16string recordBackupPath(LPCWSTR folder, INT areaCode);
