/*
 * Turns the launcher's arguments into a CommandLine and writes the usage from the same table.
 * Parsing starts from the default device folder and goes left to right: an argument is looked up
 * among the rows first, then among the program's own options. A row's function stores its value in
 * the CommandLine and returns an error text, empty when it accepts. The first error ends parsing
 * and leaves the line partly filled, so a caller has to look at error before using the rest.
 */
#include "CommandLine.h"

#include <charconv>
#include <optional>

#include "messages/Messages.h"
#include "platform/ProgramHelp.h"
#include "platform/Telephony.h"

namespace platform::launcher {
namespace {

using messages::fill;
using messages::tr;

// Accepts 1 to 4096 written as plain digits. from_chars skips no spaces and takes no plus sign,
// and ptr must reach the end, so "240px" is refused although 240 was read; a number too big for
// int comes back in ec.
std::optional<int> parseDimension(std::string_view text) {
  int value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value <= 0 || value > 4096) {
    return std::nullopt;
  }
  return value;
}

// Splits at the first x, so "240x320x2" leaves "320x2" as the height and is refused. Both sides
// are read before either is stored: a refused text leaves the options as they were.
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

// An empty XDG_DATA_HOME counts as unset. With HOME empty as well, the folder is relative to the
// current one: ./.local/share/kestrelcallerbox/device.
std::filesystem::path defaultRoot(const std::string& xdgDataHome, const std::string& home) {
  std::filesystem::path base;
  if (!xdgDataHome.empty()) {
    base = xdgDataHome;
  } else {
    base = std::filesystem::path(home.empty() ? "." : home) / ".local" / "share";
  }
  return base / "kestrelcallerbox" / "device";
}

std::string setRoot(CommandLine& line, const std::string& value) {
  if (value.empty()) return tr("--device needs a folder");
  line.device.root = value;
  return "";
}

std::string setView(CommandLine& line, const std::string& value) {
  if (value != "console" && value != "qt" && value != "none") return fill(tr("--view is console, qt or none, not %1"), {value});
  line.device.view = value;
  line.viewGiven = true;
  line.unattended = value == "none";
  return "";
}

std::string setScript(CommandLine& line, const std::string& value) {
  if (value.empty()) return tr("--script needs a file or -");
  line.device.script = value;
  return "";
}

std::string setStrict(CommandLine& line, const std::string&) {
  line.strict = true;
  return "";
}

std::string setScreen(CommandLine& line, const std::string& value) {
  return parseScreen(value, line.device) ? "" : fill(tr("--screen is WIDTHxHEIGHT, not %1"), {value});
}

// A real line gives the device work of its own: it may run with nothing shown.
std::string setLine(CommandLine& line, const std::string& value) {
  // The line is stored only after the check returns an empty text; otherwise its message becomes
  // the parse error.
  std::string error = platform::telephony::checkLineChoice(value);
  if (!error.empty()) return error;
  line.device.line = value;
  if (value != "emulated") line.unattended = true;
  return "";
}

std::string setHidden(CommandLine& line, const std::string&) {
  line.device.startHidden = true;
  return "";
}

std::string askHelp(CommandLine& line, const std::string&) {
  line.help = true;
  return "";
}

std::string askVersion(CommandLine& line, const std::string&) {
  line.version = true;
  return "";
}

// Add an option here, in the order the usage lists it. An option for the program rather than
// the device appends itself (and its value) to line.device.programArgs.
constexpr OptionRow rows[] = {
    {"--device", "DIR", N_("host folder playing the device's file system\n(default $XDG_DATA_HOME/kestrelcallerbox/device)"),
     setRoot},
    {"--view", "console|qt|none",
     N_("console: show the window in front and read commands from the terminal;\nqt: the phone in a desktop window; "
        "none: nothing shown\n(default: qt on a desktop where it was built, else console at a terminal)"),
     setView},
    {"--script", "FILE|-",
     N_("run the commands of FILE (- for standard input), then close the program;\na line that cannot be carried out "
        "is reported with its number"),
     setScript},
    {"--strict", "", N_("the first such line ends the run, with exit status 3"), setStrict},
    {"--screen", "WxH", N_("screen size in pixels (default 240x320)"), setScreen},
    {"--line", "LINE",
     N_("the phone line: emulated (calls from the script, console or window),\nmodemmanager[:MODEM] (a modem on the "
        "system bus; MODEM its number or\nobject path, else the first with voice), sip:HOST:PORT (a softphone's\ncontrol "
        "socket); default: the line the device kept (line keep), else emulated"),
     setLine},
    {"--hidden", "", N_("qt: the window starts in the desktop's tray (a click on its icon shows it)"), setHidden},
    {"--help", "", N_("this text (also -h)"), askHelp},
    {"-h", "", "", askHelp},
    {"--version", "", N_("the program's version and licence"), askVersion},
};

// Names match whole, so "--view=qt" does not find the --view row; a value has to be the next
// argument. The pointer is into the constant table and stays valid.
const OptionRow* findRow(std::string_view name) {
  for (const OptionRow& row : rows)
    if (row.name == name) return &row;
  return nullptr;
}

// An option the program takes (ProgramHelp.h) goes to it with its value; false for none.
bool programTakes(const std::string& arg, const std::vector<std::string>& args, std::size_t& i, CommandLine& line) {
  // True means the argument was dealt with, even when its value is missing, so the caller must
  // look at line.error too. Moving i onto the value keeps the caller's loop from reading it as an
  // option. The value is passed on as it stands, even if it begins with a dash.
  for (const ProgramOption& option : programOptions()) {
    if (option.name != arg) continue;
    line.device.programArgs.push_back(arg);
    if (option.takesValue) {
      if (i + 1 >= args.size()) {
        line.error = fill(tr("%1 needs a value"), {arg});
        return true;
      }
      line.device.programArgs.push_back(args[++i]);
    }
    return true;
  }
  return false;
}

// The same folder as written, "." and ".." and a trailing separator aside.
bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
  // Works on the text alone: links are not followed, and a relative path differs from its absolute
  // form. "/a/b/" keeps its trailing separator when normalized and so has no filename; parent_path
  // makes it "/a/b". A root has no filename either, but is kept.
  const auto plain = [](const std::filesystem::path& p) {
    std::filesystem::path n = p.lexically_normal();
    return n.has_filename() || n == n.root_path() ? n : n.parent_path();
  };
  return plain(a) == plain(b);
}

}  // namespace

std::span<const OptionRow> optionTable() { return rows; }

CommandLine parseCommandLine(const std::vector<std::string>& args, const std::string& xdgDataHome,
                             const std::string& home) {
  CommandLine line;
  const std::filesystem::path own = defaultRoot(xdgDataHome, home);
  line.device.root = own;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const OptionRow* row = findRow(arg);
    // Reached only when no row matches, so a row wins over a program option of the same name.
    if (!row && programTakes(arg, args, i, line)) {
      if (!line.error.empty()) return line;
      continue;
    }
    if (!row) {
      // A lone "-" is reported as an unexpected argument, not as an unknown option.
      line.error = fill(arg.rfind('-', 0) == 0 && arg != "-" ? tr("unknown option %1") : tr("unexpected argument %1"), {arg});
      return line;
    }
    std::string value;
    if (!row->valueName.empty()) {
      if (i + 1 >= args.size()) {
        line.error = fill(tr("%1 needs a value"), {arg});
        return line;
      }
      // A forgotten value would otherwise take the next option as a folder or a script.
      if (findRow(args[i + 1]) || args[i + 1].rfind("--", 0) == 0) {
        line.error = fill(tr("%1 needs a value, and %2 is an option (write ./%2 for a file of that name)"), {arg, args[i + 1]});
        return line;
      }
      // "--script -" gets here, since "-" is neither a row nor starts with "--". "-h" does not: it
      // is refused as a value because it is a row.
      value = args[++i];
    }
    // A flag's function gets an empty value. When an option is repeated, its function runs again,
    // so the later --device or --script replaces the earlier.
    line.error = row->apply(line, value);
    if (!line.error.empty()) return line;
  }
  // Compared after the loop, when the root is final. Naming the default folder with --device
  // counts as the own device, just as leaving the option out does.
  line.device.ownDevice = sameFolder(line.device.root, own);
  return line;
}

std::string usageText(const std::string& programName) {
  std::string details;
  for (const OptionRow& row : rows) {
    // Drops "-h" from the list; the help of --help mentions it.
    if (row.help.empty()) continue;
    const std::string form = std::string(row.name) + (row.valueName.empty() ? "" : " " + std::string(row.valueName));
    // data() passes no length, so a row's help must be a zero-ended literal, not a piece of a
    // longer text.
    std::string_view help = tr(row.help.data());
    std::string lead = "  " + form;
    while (true) {
      const auto end = help.find('\n');
      // Help starts at column 26: "  --device DIR" has 14 characters and gets 12 spaces. A form of
      // 26 or more still gets one space. Further help lines begin with an empty lead, which
      // becomes 26 spaces.
      lead.resize(std::max<std::size_t>(lead.size() + 1, 26), ' ');
      details += lead + std::string(help.substr(0, end)) + "\n";
      if (end == std::string_view::npos) break;
      help.remove_prefix(end + 1);
      lead.clear();
    }
  }
  return fill(tr("usage: %1 [OPTION]...\n"), {programName}) + details + tr(programOptionsHelp().c_str()) +
         tr("Exit status: 0 after --help, --version or a second start (the running one is brought forward);\n"
            "1 when the program ends (Exit, a close request, the end of a script); 2 for bad options or an\n"
            "unreadable script; 3 when --strict ended the run; 4 when the device cannot start.\n");
}

// Both macros must be string literals, because they are joined to the literals beside them at
// compile time.
std::string versionText(const std::string& programName) {
  return programName + " " KCB_VERSION "\n" KCB_LICENSE_NOTICE "\n";
}

}  // namespace platform::launcher
