/*
 * Zeroes both text fields to their full length, leaving the numbers untouched.
 */
#include "directory/SubscriberRecord.h"

#include <algorithm>
#include <iterator>

void SubscriberRecord::clearTexts() {
  std::fill(std::begin(name), std::end(name), WCHAR{0});
  std::fill(std::begin(address), std::end(address), WCHAR{0});
}
