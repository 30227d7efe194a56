/*
 * Runs the program with its script on standard input and reads its state back as JSON lines. start
 * comes first; without it, or after finish, sending does nothing, dumps are empty and finish gives
 * -1. The error file is read anew at each call of err, also after finish.
 */
#include "LineProgram.h"

#include <fstream>
#include <sstream>
#include <thread>

namespace linetest {

bool LineProgram::start(const std::filesystem::path& device, const std::vector<std::string>& options,
                        const std::filesystem::path& errPath) {
  errPath_ = errPath;
  std::vector<std::string> argv = {KCB_PROGRAM, "--device", device.string(), "--view", "none", "--script", "-"};
  argv.insert(argv.end(), options.begin(), options.end());
  process_ = std::make_unique<ChildProcess>(argv, std::vector<std::string>{}, errPath);
  return process_->running();
}

void LineProgram::send(std::string_view line) {
  if (process_) process_->send(std::string(line));
}

Json LineProgram::dump() {
  if (!process_) return {};
  process_->send("dump");
  // The first line that starts with a brace is taken as the answer. No answer in time and text
  // that does not parse both give an empty Json.
  std::optional<std::string> line = process_->waitFor("{");
  bool ok = false;
  Json parsed = line ? devicetest::parseJson(*line, &ok) : Json{};
  return ok ? parsed : Json{};
}

Json LineProgram::dumpUntil(const std::function<bool(const Json&)>& done, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < deadline) {
    Json d = dump();
    // An empty dump ends the wait at once, so the caller must check for it before reading fields.
    if (d.isNull() || done(d)) return d;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {};
}

int LineProgram::finish() {
  if (!process_) return -1;
  // The end of its input is what tells the program that the script is over, so it comes before the
  // wait.
  process_->closeInput();
  const int status = process_->wait();
  process_.reset();
  return status;
}

std::string LineProgram::err() const {
  std::ifstream in(errPath_);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace linetest
