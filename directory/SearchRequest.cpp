/*
 * Hands each caller a reference to one shared, function-local request.
 */
#include "directory/SearchRequest.h"

SearchRequest& SearchRequest::instance() {
  static SearchRequest request{};
  return request;
}
