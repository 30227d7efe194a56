/*
 * Reads contacts from TSV or JSON text into a list, each with one phone, a name and an address
 * converted to UTF-16. Both readers empty the list first and return 1, or 0 with problem filled
 * and the list empty, so a caller never gets part of an input. Numbers are not checked here beyond
 * being present as a field.
 */
#include "OwnContactFormats.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "messages/Messages.h"
#include "platform/Utf.h"

int readTsvContacts(std::string_view bytes, std::vector<Contact>& contacts, InputProblem& problem) {
  contacts.clear();
  for (const InputLine& line : inputLines(bytes)) {
    if (line.text.empty()) continue;
    // Exactly two tabs, so both searches below succeed. The fields themselves may be empty.
    if (std::count(line.text.begin(), line.text.end(), '\t') != 2) {
      problem = {line.number, messages::tr("expected three fields separated by tabs: number, name, address")};
      contacts.clear();
      return 0;
    }
    std::size_t first = line.text.find('\t');
    std::size_t second = line.text.find('\t', first + 1);
    Contact c;
    c.line = line.number;
    c.phones.push_back({platform::toUtf16(line.text.substr(0, first)), {}});
    // For "123", tab, "AB", tab, "C" the tabs are at 3 and 6: the name is 6 - 3 - 1 = 2 units from
    // 4, the address starts at 7.
    c.name = platform::toUtf16(line.text.substr(first + 1, second - first - 1));
    c.address = platform::toUtf16(line.text.substr(second + 1));
    contacts.push_back(std::move(c));
  }
  return 1;
}

namespace {

// Counts the line feeds before position, so a fault at a line feed belongs to the line it ends.
std::uint64_t lineAt(std::string_view bytes, std::size_t position) {
  position = std::min(position, bytes.size());
  return 1 + static_cast<std::uint64_t>(
                 std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(position), '\n'));
}

}  // namespace

int readJsonContacts(std::string_view bytes, std::vector<Contact>& contacts, InputProblem& problem) {
  contacts.clear();
  // The parser reports where it stopped through an exception, which stays inside this call.
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(bytes.begin(), bytes.end());
  } catch (const nlohmann::json::parse_error& e) {
    std::string what = e.what();
    std::size_t colon = what.rfind(": ");
    // e.byte counts from 1, and 0 means no position; less one it is an offset into bytes.
    problem = {lineAt(bytes, e.byte > 0 ? e.byte - 1 : 0),
               messages::fill(messages::tr("not JSON (%1)"), {colon == std::string::npos ? what : what.substr(colon + 2)})};
    return 0;
  } catch (const nlohmann::json::exception& e) {
    // Valid JSON the parser cannot hold, such as a number beyond a double.
    std::string what = e.what();
    std::size_t bracket = what.find("] ");
    problem = {0, messages::fill(messages::tr("cannot be read (%1)"), {bracket == std::string::npos ? what : what.substr(bracket + 2)})};
    return 0;
  }
  if (!document.is_array()) {
    problem = {1, messages::tr("expected an array of objects with number, name and address")};
    return 0;
  }
  std::size_t index = 0;
  for (const nlohmann::json& item : document) {
    // Raised before use, so messages and Contact::line count objects from 1; here line is a place
    // in the array, not a line of the file.
    ++index;
    // Null for a missing key and for a value that is not a string alike. The pointer leads into
    // document, so it must not outlive it.
    auto text = [&](const char* key) -> const std::string* {
      auto it = item.find(key);
      return it != item.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
    };
    const std::string* number = item.is_object() ? text("number") : nullptr;
    if (!number) {
      problem = {0, messages::fill(messages::tr("object %1 of the array has no \"number\" text"), {std::to_string(index)})};
      contacts.clear();
      return 0;
    }
    Contact c;
    c.line = index;
    c.phones.push_back({platform::toUtf16(*number), {}});
    if (const std::string* name = text("name")) c.name = platform::toUtf16(*name);
    if (const std::string* address = text("address")) c.address = platform::toUtf16(*address);
    contacts.push_back(std::move(c));
  }
  return 1;
}
