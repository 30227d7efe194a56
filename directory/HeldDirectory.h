#pragma once
// The directory held open for many lookups in a row, such as a list of numbers looked up at
// once: an area's files are opened and seen whole at its first number and kept until the
// object goes, and the private entries are read once. Each answer is the one
// DirectoryStore::lookup gives over the files as they were when first read. Lookups may run
// on several threads at once.

#include <memory>

#include "device/types.h"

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
  // As DirectoryStore::findPrivate.
  int findPrivate(INT areaCode, INT localNumber, SubscriberRecord& record);

 private:
  struct State;
  std::unique_ptr<State> state_;
};
