/*
 * Gives each caller the same result set, held in a static local.
 */
#include "directory/SearchResults.h"

SearchResults& SearchResults::instance() {
  static SearchResults results{};
  return results;
}
