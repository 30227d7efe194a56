#pragma once
// Two files of one folder that are read together and replaced together (an area code's
// index and record files), so that a reader never pairs a file of one replacement with the
// other file of another, whatever happens to the writer.
//
// A writer writes <file>.new for both and, holding its lock, puts them in place: the old
// files keep a second name, <file>.old, the journal is written, both are renamed, the
// journal goes and then the second names. A reader that finds the journal reads the .old
// pair; one that finds none reads the files in place and checks afterwards that nothing
// moved meanwhile. A writer killed at any step leaves the journal, and the next writer
// finishes the replacement (or undoes it) before it does anything else.
//
// The journal is a small text file: "kcb-pair 1", then the sizes in bytes of the first and
// the second new file, each line ended by a line feed.

#include <string>

#include "device/files.h"

namespace platform {

struct FilePair {
  std::u16string first;    // device or host paths
  std::u16string second;
  std::u16string journal;  // in the same folder

  std::u16string newFirst() const { return first + u".new"; }
  std::u16string newSecond() const { return second + u".new"; }
};

// Opens both files for reading, of one replacement. 1 with both open; 0 with neither open
// when either is missing or cannot be read (errno says why: ENOENT when missing).
int openPair(const FilePair& pair, device::FileStream& first, device::FileStream& second);

// Whether first and second, opened from the pair's names, are one replacement's pair: both
// still in place around a moment with no replacement under way. openPair's check.
bool openedTogether(const FilePair& pair, const device::FileStream& first, const device::FileStream& second);

// For a writer holding its lock, before it writes anything: finishes a replacement that was
// cut short when its journal says the new files are whole, undoes it otherwise, and removes
// the work files (.new, .old) left behind. False when the folder cannot be put in order,
// with the file at fault in failedPath (when given) and errno saying why.
bool recoverPair(const FilePair& pair, std::u16string* failedPath = nullptr);

// For a writer holding its lock: puts newFirst() and newSecond() (written whole and synced)
// in place of the pair, both or neither. False with the old pair in place (errno says why);
// the new files are then left to the caller, and failedPath (when given) names the file at
// fault.
bool replacePair(const FilePair& pair, std::u16string* failedPath = nullptr);

}  // namespace platform
