/*
 * Splits the command line at blanks and stores the numbering plan that each --plan names; other
 * words are passed over. The first missing or unknown value, or a failed write, ends the pass with
 * 0 and a message, and a plan stored earlier on the same line stays stored.
 */
#include "app/ProgramOptions.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "messages/Messages.h"
#include "platform/Utf.h"
#include "settings/NumberPlanSetting.h"

const char* const programOptionsHelpText = N_(
    "Options of kestrelcallerbox:\n"
    "  --plan today|parts  read numbers by today's numbering plan (2017 area codes, +84, 0084,\n"
    "                   tel: and sip: forms, separators, mobile numbers) or by the directory's\n"
    "                   own plan (parts, the default); remembered on the device\n");

namespace {

std::vector<std::string> words(LPCWSTR commandLine) {
  std::vector<std::string> out;
  const std::string line = commandLine ? platform::toUtf8(commandLine) : std::string();
  std::size_t at = 0;
  while (at < line.size()) {
    // Without a further blank, find gives npos and min turns it into the line's size, so the last
    // word is taken and the loop ends. For "a  b" the second blank gives end == at, and no empty
    // word is added.
    const std::size_t end = std::min(line.find(' ', at), line.size());
    if (end > at) out.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

}  // namespace

int applyProgramOptions(LPCWSTR commandLine, std::string& error) {
  const std::vector<std::string> args = words(commandLine);
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--plan") continue;
    if (i + 1 >= args.size()) {
      error = messages::tr("--plan needs today or parts");
      return 0;
    }
    const std::optional<NumberPlan> plan = numberPlanNamed(args[++i]);
    if (!plan) {
      error = messages::fill(messages::tr("--plan is today or parts, not %1"), {args[i]});
      return 0;
    }
    if (!writeNumberPlanSetting(*plan)) {
      error = messages::tr("--plan: the device's registry cannot be written");
      return 0;
    }
  }
  return 1;
}
