#pragma once
// A contact as an address book hands it over (a vCard, a row of a CSV export, a line of the
// tool's own TSV or an object of its JSON), before it is checked against the private store.

#include <cstdint>
#include <string>
#include <vector>

struct ContactPhone {
  std::u16string number;  // as the file gives it: "+84 24 3825 1234", "tel:+84-24-..."
  std::string types;      // lower case, comma-separated ("cell,voice"); empty when none
};

struct Contact {
  std::uint64_t line = 0;  // where the contact begins in the input
  std::u16string name;
  std::u16string address;
  std::vector<ContactPhone> phones;
};
