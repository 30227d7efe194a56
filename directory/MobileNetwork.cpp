/*
 * Finds a network by a linear search on the first two digits and names it by index.
 */
#include "directory/MobileNetwork.h"

#include <iterator>

namespace {

constexpr LPCWSTR names[] = {u"Viettel", u"Vinaphone", u"MobiFone", u"Vietnamobile", u"Gmobile", u"Itelecom",
                             u"Reddi"};

// network is an index into names, so the order of names must not change without this table.
struct Issued {
  char prefix[3];
  int network;
};

constexpr Issued prefixes[] = {
    {"32", 0}, {"33", 0}, {"34", 0}, {"35", 0}, {"36", 0}, {"37", 0}, {"38", 0}, {"39", 0}, {"86", 0},
    {"96", 0}, {"97", 0}, {"98", 0}, {"81", 1}, {"82", 1}, {"83", 1}, {"84", 1}, {"85", 1}, {"88", 1},
    {"91", 1}, {"94", 1}, {"70", 2}, {"76", 2}, {"77", 2}, {"78", 2}, {"79", 2}, {"89", 2}, {"90", 2},
    {"93", 2}, {"52", 3}, {"56", 3}, {"58", 3}, {"92", 3}, {"59", 4}, {"99", 4}, {"87", 5}, {"55", 6},
};

}  // namespace

int mobileNetworkOf(std::string_view nationalNumber) {
  if (nationalNumber.size() < 2) return -1;
  for (const Issued& p : prefixes) {
    // A number starting 91 matches network 1, Vinaphone.
    if (nationalNumber.substr(0, 2) == p.prefix) return p.network;
  }
  return -1;
}

LPCWSTR mobileNetworkName(int network) {
  // The -1 of an unknown prefix may be passed straight in.
  if (network < 0 || network >= static_cast<int>(std::size(names))) return u"";
  return names[network];
}
