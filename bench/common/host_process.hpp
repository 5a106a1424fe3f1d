// The test host as a child of the benchmark: started with its own data folders, its port read
// from its first line, ended (SIGTERM, then waited for) when this object goes. The child also
// ends when the benchmark dies.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace zorvik::bench {

class HostProcess {
 public:
  // `env` is added to this process's environment for the child.
  HostProcess(const std::filesystem::path& program, const std::map<std::string, std::string>& env);
  ~HostProcess();
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// A field of /proc/<pid>/status in KiB ("VmHWM", "VmRSS"), 0 when missing.
std::uint64_t proc_status_kib(pid_t pid, const std::string& field);

// The data folders of a host under `root`: XDG_DATA_HOME, XDG_CACHE_HOME, XDG_CONFIG_HOME.
std::map<std::string, std::string> host_env(const std::filesystem::path& root);

// Where that host keeps its projects.
std::filesystem::path host_projects_root(const std::filesystem::path& root);

}  // namespace zorvik::bench
