#include "BatchLookup.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "CommandLine.h"
#include "DataFolder.h"
#include "LookupAnswer.h"
#include "Output.h"
#include "Utf8Text.h"
#include "directory/HeldDirectory.h"
#include "messages/Messages.h"
#include "directory/UsableCores.h"
#include "platform/Utf.h"

namespace {

using messages::fill;
using messages::tr;

// Lines are answered in chunks, each shared out among threads in runs of consecutive lines,
// and the answers are written in the order of the lines.
constexpr std::size_t chunkLines = 1 << 16;
constexpr std::size_t linesPerThread = 4096;
constexpr std::size_t readSize = 1 << 20;
// No way of writing a number (separators, "tel:", "+84") comes near this.
constexpr std::size_t longestNumberLine = 256;

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

struct RunAnswers {
  std::string out;
  bool allFound = true;
  std::set<INT> areasNotFound;
  // Each area whose index answered a number with a damaged entry, with the first such number.
  std::map<INT, INT> damaged;
};

void answer(HeldDirectory& held, bool json, NumberPlan plan, const std::vector<std::string>& lines, std::size_t from,
            std::size_t to, RunAnswers& answers) {
  LookupOutcome o;
  std::u16string text;
  for (std::size_t k = from; k < to; ++k) {
    // A line that is no UTF-8 is shown with replacement characters; it holds no number anyway.
    o.number = validUtf8(lines[k]) ? lines[k] : platform::toUtf8(platform::toUtf16(lines[k]));
    text.assign(o.number.begin(), o.number.end());
    if (!isAscii(o.number)) text = platform::toUtf16(o.number);
    o.found = false;
    o.isPrivate = false;
    readLookupNumber(o, text, plan);
    if (o.todaysPlan && o.read.kind == NumberKind::mobile) {
      o.found = o.isPrivate = held.findPrivate(o.areaCode, o.localNumber, o.record) == 1;
    } else if (o.row >= 0) {
      o.found = held.lookup(o.areaCode, o.localNumber, o.record, o.isPrivate) == 1;
    }
    if (!o.found) {
      answers.allFound = false;
      if (o.row >= 0) answers.areasNotFound.insert(o.areaCode);
      if (o.row >= 0 && held.damaged(o.areaCode, o.localNumber)) answers.damaged.try_emplace(o.areaCode, o.localNumber);
    }
    if (json) {
      appendLookupJson(answers.out, o);
    } else {
      appendLookupText(answers.out, o);
    }
  }
}

class BatchRun {
 public:
  BatchRun(const CommandLine& line, const DataFolder& folder)
      : json_(line.json), plan_(line.plan), held_(folder.engineFolder()) {}

  void add(std::string line) {
    // Blank lines and # comments of a list are no numbers: they get no answer.
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') return;
    lines_.push_back(std::move(line));
    if (lines_.size() == chunkLines) flush();
  }

  void flush() {
    std::size_t threads = std::clamp<std::size_t>(lines_.size() / linesPerThread, 1,
                                                  static_cast<std::size_t>(usableCores()));
    std::vector<RunAnswers> runs(threads);
    std::vector<std::thread> workers;
    std::size_t per = (lines_.size() + threads - 1) / threads;
    auto part = [&](std::size_t t) {
      answer(held_, json_, plan_, lines_, std::min(t * per, lines_.size()), std::min((t + 1) * per, lines_.size()), runs[t]);
    };
    std::size_t started = 1;
    try {
      for (; started < threads; ++started) workers.emplace_back(part, started);
    } catch (const std::system_error&) {
      // The parts no thread could take are answered here.
    }
    for (std::size_t t = started; t < threads; ++t) part(t);
    part(0);
    for (std::thread& w : workers) w.join();
    for (RunAnswers& r : runs) {
      writeOut(r.out);
      allFound_ = allFound_ && r.allFound;
      areasNotFound_.insert(r.areasNotFound.begin(), r.areasNotFound.end());
      damaged_.insert(r.damaged.begin(), r.damaged.end());
    }
    lines_.clear();
  }

  bool allFound() const { return allFound_; }
  const std::set<INT>& areasNotFound() const { return areasNotFound_; }
  const std::map<INT, INT>& damaged() const { return damaged_; }

 private:
  bool json_;
  NumberPlan plan_;
  HeldDirectory held_;
  std::vector<std::string> lines_;
  bool allFound_ = true;
  std::set<INT> areasNotFound_;
  std::map<INT, INT> damaged_;
};

}  // namespace

int runBatchLookup(const CommandLine& line, const DataFolder& folder) {
  BatchRun run(line, folder);
  std::string pending;
  // A line longer than any number is refused by its number; it is answered in its place,
  // cut at the limit, and the rest of it is not kept.
  bool overlong = false;
  std::uint64_t lineNumber = 0;
  std::vector<std::uint64_t> refused;
  auto take = [&](std::string_view part) {
    if (overlong) return;
    if (pending.size() + part.size() > longestNumberLine) {
      overlong = true;
      part = part.substr(0, longestNumberLine - pending.size());
    }
    pending.append(part);
  };
  auto endLine = [&] {
    ++lineNumber;
    // Lines from spreadsheets and phones may end with a carriage return.
    if (!overlong && !pending.empty() && pending.back() == '\r') pending.pop_back();
    if (overlong) refused.push_back(lineNumber);
    run.add(std::move(pending));
    pending.clear();
    overlong = false;
  };
  std::vector<char> buffer(readSize);
  for (;;) {
    std::size_t got = std::fread(buffer.data(), 1, buffer.size(), stdin);
    std::string_view data(buffer.data(), got);
    for (std::size_t end; (end = data.find('\n')) != std::string_view::npos; data.remove_prefix(end + 1)) {
      take(data.substr(0, end));
      endLine();
    }
    take(data);
    if (got < buffer.size()) break;
  }
  if (std::ferror(stdin)) return reportError(fill(tr("lookup: standard input cannot be read: %1"), {std::strerror(errno)}));
  if (!pending.empty() || overlong) endLine();
  run.flush();
  // An area without its files answers every number with not found; that is said once.
  int status = run.allFound() ? exitSuccess : exitNotFound;
  for (std::uint64_t number : refused)
    status = reportError(fill(tr("%1: line %2: longer than %3 bytes, no number"),
                              {tr("standard input"), std::to_string(number), std::to_string(longestNumberLine)}));
  for (INT areaCode : run.areasNotFound()) {
    std::string missing = folder.missingAreaFile(areaCode);
    if (!missing.empty()) status = reportMissingDirectory(areaCode, missing);
    // A number not found in a damaged index may be there all the same.
    for (const std::string& damage : missing.empty() ? folder.indexDamage(areaCode) : std::vector<std::string>())
      status = reportError(damage);
  }
  // As one lookup names a damaged entry, once for each damaged file.
  for (const auto& [areaCode, localNumber] : run.damaged()) {
    std::string damaged = folder.damagedEntry(areaCode, localNumber);
    if (!damaged.empty()) status = reportError(damaged);
  }
  return status;
}
