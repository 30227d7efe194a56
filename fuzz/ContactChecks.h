#pragma once
// What every contact reader promises, whatever its input: a refusal says why and leaves no
// contacts; what is read is within the input's bounds.

#include <cstdlib>
#include <string>
#include <vector>

#include "tools/kestreldir/Contact.h"
#include "tools/kestreldir/InputLines.h"

inline void checkRead(int read, const std::vector<Contact>& contacts, const InputProblem& problem, std::size_t size,
                      std::size_t lines) {
  if (!read && (problem.message.empty() || !contacts.empty() || problem.line > lines + 1)) std::abort();
  if (!read) return;
  for (const Contact& c : contacts) {
    if (c.line > lines + 1 || c.name.size() > size || c.address.size() > size) std::abort();
    for (const ContactPhone& p : c.phones) {
      if (p.number.size() > size) std::abort();
    }
  }
}

// The input as the importer hands it to a reader: its lines checked first.
inline bool prepared(const std::uint8_t* data, std::size_t size, bool utf8, std::string& bytes, std::size_t& lines) {
  bytes.assign(reinterpret_cast<const char*>(data), size);
  InputProblem problem;
  if (!checkInputLines(bytes, utf8, problem)) {
    if (problem.message.empty()) std::abort();
    return false;
  }
  lines = inputLines(bytes).size();
  return true;
}
