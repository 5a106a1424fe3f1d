/*
 * Forks and execs a server program, then blocks until the child has printed one line into a pipe,
 * so a constructed object already has a port for clients. The free functions serve the same child:
 * its environment, its projects folder and its memory figures by pid.
 */
#include "common/host_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zorvik::bench {

HostProcess::HostProcess(const std::filesystem::path& program,
                         const std::map<std::string, std::string>& env) {
  int pipe_fds[2];
  // The exec closes both pipe ends in the child; the copy dup2 puts on stdout does not inherit
  // O_CLOEXEC and survives.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) {
    throw std::runtime_error("fork failed");
  }
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no death signal would come; a changed parent
    // pid shows that.
    if (::getppid() != parent) {
      ::_exit(1);
    }
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    if (std::getenv("ZORVIK_BENCH_VERBOSE") == nullptr) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDERR_FILENO);
    }
    for (const auto& [name, value] : env) {
      ::setenv(name.c_str(), value.c_str(), 1);
    }
    const std::string path = program.string();
    ::execl(path.c_str(), path.c_str(), "--port", "0", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  std::string line;
  char c;
  while (::read(pipe_fds[0], &c, 1) == 1 && c != '\n') {
    line += c;
  }
  ::close(pipe_fds[0]);
  const auto colon = line.rfind(':');
  // A failed exec ends here too, with an empty line. A throwing constructor runs no destructor, so
  // the child is killed and reaped on the spot.
  if (colon == std::string::npos) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    throw std::runtime_error("the test host did not start: \"" + line + "\"");
  }
  port_ = std::stoi(line.substr(colon + 1));
}

HostProcess::~HostProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::uint64_t proc_status_kib(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // The colon makes the whole field name match; "VmRSS:   5120 kB" then yields 5120.
    if (line.starts_with(field + ":")) {
      std::istringstream in(line.substr(field.size() + 1));
      std::uint64_t kib = 0;
      in >> kib;
      return kib;
    }
  }
  return 0;
}

std::map<std::string, std::string> host_env(const std::filesystem::path& root) {
  return {{"XDG_DATA_HOME", (root / "data").string()},
          {"XDG_CACHE_HOME", (root / "cache").string()},
          {"XDG_CONFIG_HOME", (root / "config").string()}};
}

std::filesystem::path host_projects_root(const std::filesystem::path& root) {
  return root / "data" / "com.velquorin.zorvik" / "projects";
}

}  // namespace zorvik::bench
