#pragma once
// The directory held open for many lookups in a row, such as a list of numbers looked up at
// once: an area's files are opened and seen whole at its first number and kept until the
// object goes, and the private entries are read once. Each answer is the one
// DirectoryStore::lookup gives over the files as they were when first read. Lookups may run
// on several threads at once.

#include <memory>

#include "device/types.h"

struct HeldArea;
struct SubscriberRecord;

class HeldDirectory {
 public:
  // folder is not owned and must outlive the object.
  explicit HeldDirectory(LPCWSTR folder);
  ~HeldDirectory();
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;

  // As DirectoryStore::lookup; isPrivate tells whether a private entry answered.
  int lookup(INT areaCode, INT localNumber, SubscriberRecord& record, bool& isPrivate);
  // Whether the index entry of a number that lookup did not answer is damaged: it gives a
  // record longer than a record may be or one that the record file does not hold whole.
  bool damaged(INT areaCode, INT localNumber);
  // As DirectoryStore::findPrivate.
  int findPrivate(INT areaCode, INT localNumber, SubscriberRecord& record);

 private:
  struct State;
  // The area's files, opened and seen whole at its first call; null without them.
  HeldArea* heldArea(INT areaCode);
  std::unique_ptr<State> state_;
};
