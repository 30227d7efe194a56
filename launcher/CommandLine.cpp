#include "CommandLine.h"

#include <charconv>
#include <optional>

#include "platform/ProgramHelp.h"
#include "platform/Telephony.h"

namespace platform::launcher {
namespace {

std::optional<int> parseDimension(std::string_view text) {
  int value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value <= 0 || value > 4096) {
    return std::nullopt;
  }
  return value;
}

bool parseScreen(std::string_view text, DeviceOptions& options) {
  const auto x = text.find('x');
  if (x == std::string_view::npos) return false;
  auto w = parseDimension(text.substr(0, x));
  auto h = parseDimension(text.substr(x + 1));
  if (!w || !h) return false;
  options.screenWidth = *w;
  options.screenHeight = *h;
  return true;
}

std::filesystem::path defaultRoot(const std::string& xdgDataHome, const std::string& home) {
  std::filesystem::path base;
  if (!xdgDataHome.empty()) {
    base = xdgDataHome;
  } else {
    base = std::filesystem::path(home.empty() ? "." : home) / ".local" / "share";
  }
  return base / "kestrelcallerbox" / "device";
}

// The same folder as written, "." and ".." and a trailing separator aside.
bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
  const auto plain = [](const std::filesystem::path& p) {
    std::filesystem::path n = p.lexically_normal();
    return n.has_filename() || n == n.root_path() ? n : n.parent_path();
  };
  return plain(a) == plain(b);
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args, const std::string& xdgDataHome,
                             const std::string& home) {
  CommandLine line;
  DeviceOptions& d = line.device;
  bool rootGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takesValue =
        arg == "--device" || arg == "--view" || arg == "--script" || arg == "--screen" || arg == "--line";
    if (arg == "--help" || arg == "-h") {
      line.help = true;
      continue;
    }
    if (arg == "--version") {
      line.version = true;
      continue;
    }
    if (arg == "--strict") {
      line.strict = true;
      continue;
    }
    if (arg == "--hidden") {
      d.startHidden = true;
      continue;
    }
    if (!takesValue) {
      d.programArgs.push_back(arg);
      continue;
    }
    if (i + 1 >= args.size()) {
      line.error = arg + " needs a value";
      return line;
    }
    // A forgotten value would otherwise take the next option as a folder or a script.
    if (args[i + 1].rfind("--", 0) == 0 || args[i + 1] == "-h") {
      line.error = arg + " needs a value, and " + args[i + 1] + " is an option (write ./" + args[i + 1] +
                   " for a file of that name)";
      return line;
    }
    const std::string& value = args[++i];
    if (arg == "--device") {
      if (value.empty()) {
        line.error = "--device needs a folder";
        return line;
      }
      d.root = value;
      rootGiven = true;
    } else if (arg == "--view") {
      if (value != "console" && value != "qt" && value != "none") {
        line.error = "--view is console, qt or none, not " + value;
        return line;
      }
      d.view = value;
      line.viewGiven = true;
    } else if (arg == "--script") {
      if (value.empty()) {
        line.error = "--script needs a file or -";
        return line;
      }
      d.script = value;
    } else if (arg == "--line") {
      line.error = platform::telephony::checkLineChoice(value);
      if (!line.error.empty()) return line;
      d.line = value;
    } else if (!parseScreen(value, d)) {
      line.error = "--screen is WIDTHxHEIGHT, not " + value;
      return line;
    }
  }
  const std::filesystem::path own = defaultRoot(xdgDataHome, home);
  if (!rootGiven) d.root = own;
  d.ownDevice = sameFolder(d.root, own);
  return line;
}

std::string usageText(const std::string& programName) {
  return "usage: " + programName +
         " [--device DIR] [--view console|qt|none] [--script FILE|-] [--strict] [--screen WxH]\n"
         "       [--line LINE] [--hidden] [-h|--help] [--version] [PROGRAM ARGS]\n"
         "  --device DIR     host folder playing the device's file system\n"
         "                   (default $XDG_DATA_HOME/kestrelcallerbox/device)\n"
         "  --view VIEW      console: show the window in front and read commands from the terminal;\n"
         "                   qt: the phone in a desktop window; none: nothing shown\n"
         "                   (default: qt on a desktop where it was built, else none)\n"
         "  --script FILE    run the commands of FILE (- for standard input), then close the program;\n"
         "                   a line that cannot be carried out is reported with its number\n"
         "  --strict         the first such line ends the run, with exit status 3\n"
         "  --screen WxH     screen size in pixels (default 240x320)\n"
         "  --line LINE      the phone line: emulated (calls from the script, console or window),\n"
         "                   modemmanager[:MODEM] (a modem on the system bus; MODEM its number or\n"
         "                   object path, else the first with voice), sip:HOST:PORT (a softphone's\n"
         "                   control socket); default: the line the device kept (line keep), else emulated\n"
         "  --hidden         qt: the window starts in the desktop's tray (a click on its icon shows it)\n"
         "  -h, --help       this text\n"
         "  --version        the program's version\n"
         "Other arguments go to the program.\n" +
         programOptionsHelp();
}

std::string versionText(const std::string& programName) { return programName + " " KCB_VERSION "\n"; }

}  // namespace platform::launcher
