/*
 * Each test boots a device on its own temporary folder, and shuts it down before deleting that
 * folder. A reboot keeps the folder, so host files survive it. Helper programs run as child
 * processes that write into a pipe, and their handle kills them when it is destroyed.
 */
#include "KernelTestDevice.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/Device.h"

void KernelTestDevice::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kcb-kernel-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  base = pattern;
  root = base / "device";
  boot();
}

void KernelTestDevice::TearDown() {
  platform::shutdownDevice();
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
}

void KernelTestDevice::boot() {
  platform::DeviceOptions options;
  options.root = root;
  ASSERT_TRUE(platform::bootDevice(options));
}

void KernelTestDevice::reboot() {
  platform::shutdownDevice();
  boot();
}

void KernelTestDevice::writeHostFile(const std::filesystem::path& relative, const std::string& bytes) const {
  std::filesystem::create_directories((root / relative).parent_path());
  std::ofstream(root / relative, std::ios::binary) << bytes;
}

std::string KernelTestDevice::readHostFile(const std::filesystem::path& relative) const {
  std::ifstream in(root / relative, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string HelperProcess::readLine() {
  std::string line;
  // One byte per read, so that nothing after the line end is taken from the pipe and lost to the
  // next call.
  char c;
  while (read(outFd, &c, 1) == 1 && c != '\n') line.push_back(c);
  return line;
}

void HelperProcess::kill() {
  // ::kill with 0 or -1 would signal many processes at once; the -1 set below also makes the
  // destructor's second call do nothing.
  if (pid <= 0) return;
  ::kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

HelperProcess::~HelperProcess() {
  kill();
  if (outFd >= 0) close(outFd);
}

HelperProcess startHelper(std::initializer_list<std::string> args) {
  HelperProcess helper;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return helper;
  std::vector<std::string> argv{KCB_KERNEL_HELPER};
  argv.insert(argv.end(), args);
  helper.pid = fork();
  if (helper.pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    execv(raw[0], raw.data());
    _exit(127);
  }
  // While the parent held this write end, readLine would never see the end of the output.
  close(pipeFds[1]);
  helper.outFd = pipeFds[0];
  return helper;
}
