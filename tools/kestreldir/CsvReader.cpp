/*
 * Splits CSV bytes into records in one pass, carrying a byte position and a line count so that
 * each record and each refusal can name its line. The caller passes the delimiter, which
 * csvDelimiter can guess from the first line; csvField goes the other way and writes one field in
 * a form the reader takes back.
 */
#include "CsvReader.h"

#include <algorithm>

#include "messages/Messages.h"

int readCsvRecords(std::string_view bytes, char delimiter, std::vector<CsvRecord>& records, InputProblem& problem) {
  records.clear();
  std::uint64_t line = 1;
  std::size_t i = 0;
  auto refuse = [&](std::uint64_t at, std::string message) {
    problem = {at, std::move(message)};
    records.clear();
    return 0;
  };
  while (i < bytes.size()) {
    CsvRecord record;
    record.line = line;
    std::string field;
    bool ended = false;
    while (!ended) {
      field.clear();
      if (i < bytes.size() && bytes[i] == '"') {
        std::uint64_t opened = line;
        ++i;
        for (;;) {
          if (i >= bytes.size()) return refuse(opened, messages::tr("the quoted field that opens here has no closing quote"));
          char c = bytes[i++];
          if (c == '"') {
            if (i < bytes.size() && bytes[i] == '"') {
              field.push_back('"');
              ++i;
              continue;
            }
            break;
          }
          // Breaks inside quotes are counted too, or later records would be given line numbers
          // that are too low.
          if (c == '\n') ++line;
          field.push_back(c);
        }
        if (i < bytes.size() && bytes[i] != delimiter && bytes[i] != '\n' &&
            !(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') &&
            !(bytes[i] == '\r' && i + 1 == bytes.size()))
          return refuse(line, messages::tr("text after the closing quote of a field (a quote inside a field is written twice)"));
      } else {
        while (i < bytes.size() && bytes[i] != delimiter && bytes[i] != '\n') {
          if (bytes[i] == '"')
            return refuse(
                line,
                messages::tr("a quote inside a field that does not begin with one (quote the field and write the quote twice)"));
          field.push_back(bytes[i++]);
        }
        // Only a carriage return that ends the line is dropped; one in the middle of a field stays
        // part of it.
        if (!field.empty() && field.back() == '\r' && (i >= bytes.size() || bytes[i] == '\n')) field.pop_back();
      }
      record.fields.push_back(field);
      // The loop goes round again even at the end of the input, so "a," gives two fields, the
      // second empty.
      if (i < bytes.size() && bytes[i] == delimiter) {
        ++i;
        continue;
      }
      // Only a quoted field can leave its line's carriage return here; the unquoted branch has
      // consumed it.
      if (i < bytes.size() && bytes[i] == '\r') ++i;
      if (i < bytes.size() && bytes[i] == '\n') {
        ++i;
        ++line;
      }
      ended = true;
    }
    // A line of just two quotes counts as blank as well.
    bool empty = record.fields.size() == 1 && record.fields[0].empty();
    if (!empty) records.push_back(std::move(record));
  }
  return 1;
}

char csvDelimiter(std::string_view bytes) {
  std::string_view first = bytes.substr(0, bytes.find('\n'));
  return std::count(first.begin(), first.end(), ';') > std::count(first.begin(), first.end(), ',') ? ';' : ',';
}

std::string csvField(std::string_view text) {
  // Either delimiter forces quotes, so the field can go into a file that uses commas or
  // semicolons.
  if (text.find_first_of(",;\"\r\n") == std::string_view::npos &&
      (text.empty() || (text.front() != ' ' && text.back() != ' ')))
    return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  return out + "\"";
}
