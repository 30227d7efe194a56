/*
 * Boots a platform device on a temporary folder of its own for each test and removes both
 * afterwards. A test calls runScript, which collects the script's output while a program entry
 * runs, then turns each output line that starts with a brace into a Json tree through parseJson
 * and JsonReader. The script output callbacks are shared by the whole process, so they are set
 * before the runner starts and reset once it has stopped. Lookups in a Json tree yield a null
 * value for what is absent, so tests can chain them without checks.
 */
#pragma once
// A fresh device for every test (its own temporary root), a module's resources, and scripts
// run against a program entry with their dumps read back as parsed JSON.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Device.h"
#include "platform/Resources.h"
#include "script/LineInput.h"
#include "script/ScriptCommands.h"
#include "script/ScriptRunner.h"

namespace devicetest {

// Just enough JSON to read the device's dumps.
struct Json {
  enum class Kind { null, boolean, number, string, array, object };
  // Tells which of the members below holds the value; the others keep their defaults.
  Kind kind = Kind::null;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<Json> array;
  std::vector<std::pair<std::string, Json>> object;

  bool isNull() const { return kind == Kind::null; }
  // Drops any fraction. A double holds whole numbers exactly up to 2 to the 53rd, so larger ids
  // could come back rounded.
  long long integer() const { return static_cast<long long>(number); }
  // Kinds other than array have their count taken from the object list, which is empty for
  // strings, numbers, booleans and null, so those give 0.
  std::size_t size() const { return kind == Kind::array ? array.size() : object.size(); }
  bool has(std::string_view key) const {
    for (const auto& [k, v] : object) {
      if (k == key) return true;
    }
    return false;
  }
  // Members stay in the order they were read, and the first of two equal keys wins. On anything
  // but an object the list is empty, so the result is missing().
  const Json& operator[](std::string_view key) const {
    for (const auto& [k, v] : object) {
      if (k == key) return v;
    }
    return missing();
  }
  const Json& operator[](std::size_t index) const { return index < array.size() ? array[index] : missing(); }
  // The first element of an array whose field equals the value.
  const Json& find(std::string_view field, long long value) const {
    // An element without the field, or one that is no object, yields the null value here, and the
    // test of its kind keeps it from matching a search for 0.
    for (const auto& e : array) {
      if (e[field].kind == Kind::number && e[field].integer() == value) return e;
    }
    return missing();
  }

  // One shared null value that lives until the program ends, so the lookups can return references
  // even for what is absent. In dump["a"]["b"] with no "a", the second lookup runs on this value
  // and yields it again.
  static const Json& missing() {
    static const Json none;
    return none;
  }
};

// A recursive descent reader with one position and one sticky ok_ flag: once a step clears the
// flag nothing sets it again, and the loops over members and elements stop. It serves for one
// text, since read() does not rewind.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : s_(text) {}

  // Nullopt-like: ok() false when the text is no single JSON value.
  Json read() {
    Json v = value();
    blanks();
    // Anything but blanks after the value makes the text invalid, so {} {} is refused.
    if (at_ != s_.size()) ok_ = false;
    return v;
  }
  bool ok() const { return ok_; }

 private:
  void blanks() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\t' || s_[at_] == '\r')) ++at_;
  }
  // Consumes c if it is the next character after blanks. Blanks stay skipped even when c is not
  // there, which is harmless between tokens; inside a string text() compares characters itself.
  bool eat(char c) {
    blanks();
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool word(std::string_view w) {
    if (s_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }
  // Writes one code point as one to four UTF-8 bytes: the lead byte carries the top bits, each
  // later byte six more. For example 0xE9 becomes 0xC0 | 3 and 0x80 | 0x29, which is C3 A9.
  static void appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  unsigned hex4() {
    if (at_ + 4 > s_.size()) {
      ok_ = false;
      return 0;
    }
    unsigned v = static_cast<unsigned>(std::stoul(std::string(s_.substr(at_, 4)), nullptr, 16));
    at_ += 4;
    return v;
  }
  // Reads the rest of a string whose opening quote has been eaten. Running out of text, even just
  // after a backslash, ends the loop with no quote to eat, which clears ok_.
  std::string text() {
    std::string out;
    while (at_ < s_.size() && s_[at_] != '"') {
      char c = s_[at_++];
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= s_.size()) break;
      char e = s_[at_++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          unsigned cp = hex4();
          if (cp >= 0xD800 && cp < 0xDC00 && word("\\u")) cp = 0x10000 + ((cp - 0xD800) << 10) + (hex4() - 0xDC00);
          appendUtf8(out, cp);
          break;
        }
        default: out += e; break;
      }
    }
    if (!eat('"')) ok_ = false;
    return out;
  }
  Json value() {
    Json v;
    blanks();
    if (at_ >= s_.size()) {
      ok_ = false;
    } else if (eat('{')) {
      v.kind = Json::Kind::object;
      if (eat('}')) return v;
      // A comma must be followed by another key, so {"a":1,} fails at the missing quote. In the
      // array loop below, a trailing comma fails when value() finds a bracket where a number
      // should be.
      do {
        if (!eat('"')) {
          ok_ = false;
          return v;
        }
        std::string key = text();
        if (!eat(':')) ok_ = false;
        v.object.emplace_back(std::move(key), value());
      } while (ok_ && eat(','));
      if (!eat('}')) ok_ = false;
    } else if (eat('[')) {
      v.kind = Json::Kind::array;
      if (eat(']')) return v;
      do {
        v.array.push_back(value());
      } while (ok_ && eat(','));
      if (!eat(']')) ok_ = false;
    } else if (eat('"')) {
      v.kind = Json::Kind::string;
      v.string = text();
    } else if (word("true") || word("false")) {
      v.kind = Json::Kind::boolean;
      // word() has moved past the literal, so the four characters before the position are "true"
      // or "alse".
      v.boolean = s_[at_ - 1] == 'e' && s_.substr(at_ - 4, 4) == "true";
    } else if (word("null")) {
    } else {
      // What remains is tried as a number. stod converts the longest prefix it can and reports its
      // length: for 12,3] it gives 12 and used is 2. If it throws, used stays 0 and the position
      // does not move.
      std::size_t used = 0;
      try {
        v.number = std::stod(std::string(s_.substr(at_)), &used);
      } catch (...) {
        ok_ = false;
      }
      v.kind = Json::Kind::number;
      at_ += used;
      if (used == 0) ok_ = false;
    }
    return v;
  }

  std::string_view s_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

inline Json parseJson(std::string_view text, bool* ok = nullptr) {
  JsonReader reader(text);
  Json v = reader.read();
  if (ok) *ok = reader.ok();
  return v;
}

struct ScriptRun {
  int result = 0;
  std::vector<Json> dumps;
  std::vector<std::string> out;     // every line written to the script's output
  // the error lines, without their "script: " prefix and the place of the line that failed
  std::vector<std::string> errors;
};

// Drops the place from an error of a script line: line N ("excerpt"): error.
inline void dropErrorPlace(std::string_view& line) {
  if (line.substr(0, 5) != "line ") return;
  std::size_t at = line.find(" (\"");
  if (at == std::string_view::npos) return;
  for (std::size_t i = at + 3; i < line.size(); ++i) {
    // A backslash hides the next character, so an escaped quote inside the excerpt does not end
    // it.
    if (line[i] == '\\') {
      ++i;
    } else if (line[i] == '"') {
      if (line.substr(i, 4) == "\"): ") line.remove_prefix(i + 4);
      return;
    }
  }
}

class DeviceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X characters, so the pattern must be a writable
    // string.
    std::string pattern = (std::filesystem::temp_directory_path() / "kcb-device-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    platform::DeviceOptions options;
    options.root = root;
    options.screenWidth = 240;
    options.screenHeight = 320;
    ASSERT_TRUE(platform::bootDevice(options));
  }

  void TearDown() override {
    // Runs even when SetUp failed. The callbacks go first, so that nothing written during shutdown
    // reaches them, and the folder goes last, after the device that uses it.
    platform::script::setScriptOutput({});
    platform::shutdownDevice();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  HINSTANCE registerResources(std::shared_ptr<const platform::ResourceTable> table) {
    return platform::registerModule(std::move(table));
  }

  // Runs the entry with the script as the device's script; the entry's result, the dumps and
  // the error lines.
  ScriptRun runScript(const std::function<int()>& entry, std::string_view script) {
    ScriptRun run;
    platform::script::setScriptOutput({
        [&run](std::string_view line) { run.out.emplace_back(line); },
        [&run](std::string_view line) {
          // The prefix has to go first, because dropErrorPlace recognizes a place only at the very
          // start of the line.
          constexpr std::string_view prefix = "script: ";
          if (line.substr(0, prefix.size()) == prefix) line.remove_prefix(prefix.size());
          dropErrorPlace(line);
          run.errors.emplace_back(line);
        },
    });
    std::vector<std::unique_ptr<platform::script::LineInput>> inputs;
    // Pushed rather than listed in braces, because an initializer list would have to copy the
    // unique_ptr.
    inputs.push_back(std::make_unique<platform::script::TextLines>(script));
    platform::script::ScriptRunner runner(std::move(inputs));
    runner.start();
    run.result = entry();
    runner.stop();
    // The callbacks refer to the local run, so they must be gone before this method returns.
    platform::script::setScriptOutput({});
    for (const std::string& line : run.out) {
      if (line.empty() || line.front() != '{') continue;
      bool ok = false;
      // The dump is kept even if it fails to parse, so indexes into dumps still match the lines
      // that start with a brace.
      run.dumps.push_back(parseJson(line, &ok));
      EXPECT_TRUE(ok) << "not JSON: " << line;
    }
    return run;
  }

  std::filesystem::path root;
};

}  // namespace devicetest
