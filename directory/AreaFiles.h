#pragma once
// An area code's index and record files as the one pair they are: read together and
// replaced together, so that no reader pairs an index with the records of another build.

#include <string>

#include "device/files.h"
#include "device/types.h"
#include "platform/FilePair.h"

// The pair's paths; empty when the folder is too long for the data files.
platform::FilePair areaFilePair(LPCWSTR folder, INT areaCode);

// Opens both files for reading, of one build. 1 with both open; 0 with neither open when
// either is missing or cannot be read (errno says why).
int openAreaFiles(LPCWSTR folder, INT areaCode, device::FileStream& index, device::FileStream& records);
