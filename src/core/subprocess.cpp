#include "core/subprocess.hpp"

#include "core/unique_fd.hpp"

#include <fmt/format.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

extern char** environ;

namespace zorvik::core {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBackgroundNice = 10;
constexpr std::size_t kReadBufferBytes = 64 * 1024;
// After the child has ended, output still arriving comes from something it started that kept
// the pipe; we take what is there but stop after this much so such a writer cannot hold us.
constexpr std::size_t kDrainLimitBytes = 16 * 1024 * 1024;
// Without a process file descriptor the reader looks for the child's end this often.
constexpr int kExitPollMillis = 20;

std::error_code errno_code(int value = errno) {
  return {value, std::generic_category()};
}

// A close-on-exec pipe whose ends are both above the standard streams, so arranging the child's
// 0, 1 and 2 can never overwrite one of them.
std::expected<std::pair<UniqueFd, UniqueFd>, std::error_code> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    return std::unexpected(errno_code());
  }
  UniqueFd ends[2] = {UniqueFd(fds[0]), UniqueFd(fds[1])};
  for (auto& end : ends) {
    if (end.get() < 3) {
      const int moved = ::fcntl(end.get(), F_DUPFD_CLOEXEC, 3);
      if (moved < 0) {
        return std::unexpected(errno_code());
      }
      end = UniqueFd(moved);
    }
  }
  return std::pair{std::move(ends[0]), std::move(ends[1])};
}

void set_nonblocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) {
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  }
}

bool is_executable_file(const std::filesystem::path& path, bool& exists) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return false;
  }
  exists = true;
  return S_ISREG(info.st_mode) && ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

struct Resolved {
  std::optional<std::filesystem::path> path;
  bool found_not_executable = false;
};

Resolved search_path(std::string_view name, std::string_view path_value) {
  Resolved resolved;
  if (name.empty() || name.find('/') != std::string_view::npos) {
    return resolved;
  }
  std::size_t start = 0;
  while (start <= path_value.size()) {
    const std::size_t end = std::min(path_value.find(':', start), path_value.size());
    const std::string_view folder = path_value.substr(start, end - start);
    std::filesystem::path candidate =
        folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
    candidate /= name;
    bool exists = false;
    if (is_executable_file(candidate, exists)) {
      std::error_code error;
      auto absolute = std::filesystem::absolute(candidate, error);
      resolved.path = error ? candidate : absolute;
      return resolved;
    }
    resolved.found_not_executable = resolved.found_not_executable || exists;
    start = end + 1;
  }
  return resolved;
}

// The child's environment as "NAME=value" entries.
std::vector<std::string> build_environment(const EnvironmentOptions& options) {
  std::map<std::string, std::string> variables;
  std::vector<std::string> order;
  auto put = [&](const std::string& name, std::string value) {
    if (variables.emplace(name, value).second) {
      order.push_back(name);
    } else {
      variables[name] = std::move(value);
    }
  };
  if (options.inherit && environ != nullptr) {
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string_view text(*entry);
      const auto equals = text.find('=');
      if (equals == std::string_view::npos || equals == 0) {
        continue;
      }
      put(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
  }
  for (const auto& name : options.unset) {
    variables.erase(name);
  }
  for (const auto& [name, value] : options.set) {
    put(name, value);
  }
  std::vector<std::string> entries;
  entries.reserve(variables.size());
  for (const auto& name : order) {
    if (const auto found = variables.find(name); found != variables.end()) {
      entries.push_back(name + "=" + found->second);
    }
  }
  return entries;
}

std::optional<std::string> find_variable(const std::vector<std::string>& entries,
                                         std::string_view name) {
  for (const auto& entry : entries) {
    if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') {
      return entry.substr(name.size() + 1);
    }
  }
  return std::nullopt;
}

std::string default_search_path() {
  if (const char* ours = std::getenv("PATH")) {
    return ours;
  }
  return "/usr/local/bin:/usr/bin:/bin";
}

std::expected<std::filesystem::path, SpawnError> resolve_program(
    const std::string& program, const std::vector<std::string>& environment) {
  const auto fail = [&](SpawnError::Kind kind, int code) {
    return std::unexpected(SpawnError{kind, program, errno_code(code)});
  };
  if (program.empty()) {
    return fail(SpawnError::Kind::program_not_found, ENOENT);
  }
  if (program.find('/') != std::string::npos) {
    std::error_code error;
    // Made absolute here because the child changes its working folder before it starts.
    auto path = std::filesystem::absolute(program, error);
    if (error) {
      path = program;
    }
    bool exists = false;
    if (is_executable_file(path, exists)) {
      return path;
    }
    return exists ? fail(SpawnError::Kind::not_executable, EACCES)
                  : fail(SpawnError::Kind::program_not_found, ENOENT);
  }
  const auto child_path = find_variable(environment, "PATH");
  const auto resolved = search_path(program, child_path ? *child_path : default_search_path());
  if (resolved.path) {
    return *resolved.path;
  }
  return resolved.found_not_executable ? fail(SpawnError::Kind::not_executable, EACCES)
                                       : fail(SpawnError::Kind::program_not_found, ENOENT);
}

int pidfd_open_or_minus_one(pid_t pid) {
#ifdef SYS_pidfd_open
  const long fd = ::syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) {
    ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
  }
#else
  (void)pid;
#endif
  return -1;
}

// One output stream of the child as the reader sees it.
struct OutputStream {
  OutputOptions options;
  UniqueFd fd;
  std::string captured;
  bool truncated = false;
  std::string partial_line;
  bool last_was_carriage_return = false;
  bool callbacks_failed = false;  // a callback threw; the rest goes unseen by them

  void deliver_line(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    options.on_line(line);
  }

  void split_lines(std::string_view data) {
    for (const char c : data) {
      const bool after_carriage_return = last_was_carriage_return;
      last_was_carriage_return = false;
      if (c == '\n') {
        // "\r\n" with carriage returns as line ends: the line ended at the "\r" already.
        if (!(after_carriage_return && options.carriage_return_ends_line)) {
          deliver_line(partial_line);
        }
        partial_line.clear();
      } else if (c == '\r' && options.carriage_return_ends_line) {
        deliver_line(partial_line);
        partial_line.clear();
        last_was_carriage_return = true;
      } else {
        partial_line.push_back(c);
        if (partial_line.size() >= OutputOptions::kMaxLineBytes) {
          options.on_line(partial_line);
          partial_line.clear();
        }
      }
    }
  }

  void consume(std::string_view data) {
    if (options.capture) {
      const std::size_t room = options.capture_limit_bytes - captured.size();
      if (data.size() > room) {
        truncated = true;
      }
      captured.append(data.substr(0, std::min(room, data.size())));
    }
    if (callbacks_failed) {
      return;
    }
    try {
      if (options.on_chunk) {
        options.on_chunk(data);
      }
      if (options.on_line) {
        split_lines(data);
      }
    } catch (...) {
      callbacks_failed = true;
    }
  }

  void finish() {
    if (options.on_line && !partial_line.empty() && !callbacks_failed) {
      try {
        deliver_line(partial_line);
      } catch (...) {
        callbacks_failed = true;
      }
    }
    partial_line.clear();
  }

  // Reads what is there, up to `budget` bytes. Closes the stream at its end or on an error.
  void read_available(std::size_t budget) {
    std::array<char, kReadBufferBytes> buffer;
    std::size_t taken = 0;
    while (fd && taken < budget) {
      const ssize_t count = ::read(fd.get(), buffer.data(), buffer.size());
      if (count > 0) {
        consume(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
        taken += static_cast<std::size_t>(count);
        continue;
      }
      if (count < 0 && errno == EINTR) {
        continue;
      }
      if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;
      }
      fd.reset();
    }
  }

  bool needed() const { return options.capture || options.on_chunk || options.on_line; }
};

// Keeps SIGPIPE from ending the process while we write to a child that stopped reading: the
// signal is blocked for the calling thread and, when the write raised it, taken back off.
class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigset_t pipe_set;
    sigemptyset(&pipe_set);
    sigaddset(&pipe_set, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_set, &old_mask_);
  }
  ~SigpipeGuard() {
    if (raised_ && !was_pending_) {
      sigset_t pipe_set;
      sigemptyset(&pipe_set);
      sigaddset(&pipe_set, SIGPIPE);
      const timespec zero{0, 0};
      while (sigtimedwait(&pipe_set, nullptr, &zero) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
  }
  void note_broken_pipe() { raised_ = true; }

 private:
  sigset_t old_mask_{};
  bool was_pending_ = false;
  bool raised_ = false;
};

// Signals whose action a child gets back at the default even where we ignore them (SIGPIPE).
constexpr std::array kDefaultedSignals = {SIGPIPE, SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,
                                          SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM, SIGTTIN,
                                          SIGTTOU, SIGTSTP, SIGXFSZ};
constexpr int kLowestNice = 19;
// The child runs on this stack between the clone and the exec; it only makes system calls.
constexpr std::size_t kChildStackBytes = 64 * 1024;

// The null device as a close-on-exec descriptor above the standard streams.
std::expected<UniqueFd, std::error_code> open_null_device(int flags) {
  UniqueFd fd(::open("/dev/null", flags | O_CLOEXEC));
  if (!fd) {
    return std::unexpected(errno_code());
  }
  if (fd.get() < 3) {
    UniqueFd moved(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3));
    if (!moved) {
      return std::unexpected(errno_code());
    }
    fd = std::move(moved);
  }
  return fd;
}

// How far the child closes descriptors one by one when the kernel cannot close a range.
int descriptor_limit() {
  constexpr long kMaxCloseLoop = 1 << 16;
  const long open_max = ::sysconf(_SC_OPEN_MAX);
  return static_cast<int>(open_max > 0 ? std::min(open_max, kMaxCloseLoop) : 1024);
}

// What a new child does between the clone and the exec. Until the exec it shares our memory and
// runs on a stack of its own while the thread that cloned it waits, so it makes only system calls
// and writes nothing but its own failure fields.
struct ChildPlan {
  const char* program = nullptr;
  char* const* argv = nullptr;
  char* const* envp = nullptr;
  std::array<int, 3> streams{-1, -1, -1};  // become the child's 0, 1 and 2; each above 2
  const char* working_folder = nullptr;
  pid_t parent = -1;
  int nice_value = 0;
  int descriptor_limit = 0;
  // The descriptors the child keeps under their own numbers: ascending, distinct, each above 2.
  const int* passed = nullptr;
  std::size_t passed_count = 0;

  // Set by a child that failed before its exec; read once the clone has returned.
  enum class Step { none, setup, working_folder, exec };
  Step failed_step = Step::none;
  int error = 0;
};

int child_main(void* argument) {
  auto& plan = *static_cast<ChildPlan*>(argument);
  const auto fail = [&plan](ChildPlan::Step step) {
    plan.error = errno;
    plan.failed_step = step;
    ::_exit(127);
  };
  // A handler of ours would run our code on our memory here; every signal that has one, and
  // every signal we ignore that a program expects at its default, goes back to the default.
  // Signals stay blocked (the spawner thread blocks them all) until just before the exec.
  for (int number = 1; number < NSIG; ++number) {
    struct sigaction action {};
    if (::sigaction(number, nullptr, &action) != 0) {
      continue;
    }
    const bool handled = (action.sa_flags & SA_SIGINFO) != 0 ||
                         (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN);
    const bool defaulted = std::find(kDefaultedSignals.begin(), kDefaultedSignals.end(), number) !=
                           kDefaultedSignals.end();
    if (handled || defaulted) {
      struct sigaction fresh {};
      fresh.sa_handler = SIG_DFL;
      sigemptyset(&fresh.sa_mask);
      ::sigaction(number, &fresh, nullptr);
    }
  }
  if (::setpgid(0, 0) != 0) {
    fail(ChildPlan::Step::setup);
  }
  // The child, and only the child (its own children do not inherit this), is killed when the
  // thread that started it ends: the spawner thread, which lives as long as the process.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
    fail(ChildPlan::Step::setup);
  }
  // Had we ended before the line above, no signal would ever come: the child was handed on.
  if (::getppid() != plan.parent) {
    errno = ESRCH;
    fail(ChildPlan::Step::setup);
  }
  ::setpriority(PRIO_PROCESS, 0, plan.nice_value);  // a raise we may not make is left out
  for (int target = 0; target < 3; ++target) {
    if (::dup2(plan.streams[target], target) < 0) {
      fail(ChildPlan::Step::setup);
    }
  }
  // The files handed on lose close-on-exec (in the child's own table: the clone shares no
  // descriptors), and every other descriptor, also those other code opened without
  // close-on-exec, stays out of the child.
  unsigned from = 3;
  for (std::size_t i = 0; i <= plan.passed_count; ++i) {
    const bool last = i == plan.passed_count;
    const unsigned kept = last ? ~0U : static_cast<unsigned>(plan.passed[i]);
    if (!last && ::fcntl(plan.passed[i], F_SETFD, 0) != 0) {
      fail(ChildPlan::Step::setup);
    }
    if (from < kept && ::close_range(from, last ? ~0U : kept - 1, 0) != 0) {
      const int end = last ? plan.descriptor_limit : static_cast<int>(kept);
      for (int fd = static_cast<int>(from); fd < end; ++fd) {
        ::close(fd);
      }
    }
    from = last ? kept : kept + 1;
  }
  if (plan.working_folder != nullptr && ::chdir(plan.working_folder) != 0) {
    fail(ChildPlan::Step::working_folder);
  }
  sigset_t no_signals;
  sigemptyset(&no_signals);
  ::sigprocmask(SIG_SETMASK, &no_signals, nullptr);
  ::execve(plan.program, plan.argv, plan.envp);
  fail(ChildPlan::Step::exec);
  return 127;
}

// Clones the child with the shared memory and the wait of vfork, so that starting a child costs
// the same in a large process as in a small one. Answers the child's id, or -1 with the failure
// in the plan (a child that failed before its exec is collected here).
pid_t clone_child(ChildPlan& plan) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t size = kChildStackBytes + page;
  void* memory =
      ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (memory == MAP_FAILED) {
    plan.error = errno;
    plan.failed_step = ChildPlan::Step::setup;
    return -1;
  }
  ::mprotect(memory, page, PROT_NONE);  // an overflow faults instead of writing our memory
  const pid_t pid = ::clone(child_main, static_cast<char*>(memory) + size,
                            CLONE_VM | CLONE_VFORK | SIGCHLD, &plan);
  const int clone_error = errno;
  ::munmap(memory, size);
  if (pid < 0) {
    plan.error = clone_error;
    plan.failed_step = ChildPlan::Step::setup;
    return -1;
  }
  if (plan.failed_step != ChildPlan::Step::none) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return -1;
  }
  return pid;
}

// Starts every child from one thread that lives as long as the process. A child asks to be
// killed when its parent ends, and on Linux its parent is the thread that started it, not the
// process: a child started by a short-lived worker thread would die with that worker.
class Spawner {
 public:
  static Spawner& instance() {
    static auto* spawner = new Spawner();  // never destroyed: threads may still start children
    return *spawner;
  }

  // Starts the child on the spawner thread and waits for it; `clone_child`'s answer.
  pid_t start(ChildPlan& plan) {
    if (::getpid() != owner_) {
      // A copy of the process made by fork has no spawner thread: its own thread starts the child.
      return clone_child(plan);
    }
    Request request{&plan};
    std::unique_lock lock(mutex_);
    if (!running_) {
      try {
        std::thread([this] { serve(); }).detach();
        running_ = true;
      } catch (const std::system_error& error) {
        plan.error = error.code().value();
        plan.failed_step = ChildPlan::Step::setup;
        return -1;
      }
    }
    queue_.push_back(&request);
    changed_.notify_all();
    changed_.wait(lock, [&] { return request.done; });
    return request.pid;
  }

 private:
  struct Request {
    ChildPlan* plan;
    pid_t pid = -1;
    bool done = false;
  };

  Spawner() : owner_(::getpid()) {}

  void serve() {
    // Signals meant for the process are taken by other threads; a child starts with all of them
    // blocked, so none can run a handler of ours before its exec.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    pthread_setname_np(pthread_self(), "spawner");
    std::unique_lock lock(mutex_);
    while (true) {
      changed_.wait(lock, [&] { return !queue_.empty(); });
      Request* request = queue_.front();
      queue_.pop_front();
      lock.unlock();
      const pid_t pid = clone_child(*request->plan);
      lock.lock();
      request->pid = pid;
      request->done = true;
      changed_.notify_all();
    }
  }

  const pid_t owner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Request*> queue_;  // guarded by mutex_
  bool running_ = false;        // guarded by mutex_
};

}  // namespace

OutputOptions OutputOptions::captured(std::size_t limit_bytes) {
  OutputOptions options;
  options.capture = true;
  options.capture_limit_bytes = limit_bytes;
  return options;
}

OutputOptions OutputOptions::chunks(std::function<void(std::string_view)> callback) {
  OutputOptions options;
  options.on_chunk = std::move(callback);
  return options;
}

OutputOptions OutputOptions::lines(std::function<void(std::string_view)> callback) {
  OutputOptions options;
  options.on_line = std::move(callback);
  return options;
}

std::string SpawnError::message() const {
  switch (kind) {
    case Kind::program_not_found:
      return fmt::format("program `{}` was not found", program);
    case Kind::not_executable:
      return fmt::format("program `{}` is not an executable file", program);
    case Kind::working_folder_missing:
      return fmt::format("the working folder for `{}` does not exist", program);
    case Kind::system:
      break;
  }
  return fmt::format("could not start `{}`: {}", program, error.message());
}

std::optional<std::filesystem::path> find_on_path(std::string_view name,
                                                  std::string_view path_value) {
  return search_path(name, path_value).path;
}

std::optional<std::filesystem::path> find_on_path(std::string_view name) {
  return find_on_path(name, default_search_path());
}

std::optional<std::filesystem::path> find_in_folder(std::string_view name,
                                                    const std::filesystem::path& folder) {
  if (name.empty() || name.find('/') != std::string_view::npos) {
    return std::nullopt;
  }
  auto candidate = folder / name;
  bool exists = false;
  if (!is_executable_file(candidate, exists)) {
    return std::nullopt;
  }
  return candidate;
}

struct Subprocess::Impl {
  pid_t pid = -1;
  UniqueFd pidfd;
  UniqueFd wake;  // an eventfd: kill requests and cancellation interrupt the reader's poll

  std::mutex stdin_mutex;
  UniqueFd stdin_fd;  // owned by the reader for StdinMode::data, by the caller for pipe
  StdinMode stdin_mode = StdinMode::null;
  std::string stdin_data;
  std::size_t stdin_written = 0;

  OutputStream out;
  OutputStream err;

  std::optional<std::chrono::milliseconds> timeout;
  std::optional<CancelFlag> cancel;
  std::chrono::milliseconds kill_grace{0};

  std::atomic<int> kill_request{0};  // 0, or a KillMode value

  std::mutex mutex;
  std::condition_variable done_changed;
  bool done = false;  // guarded by `mutex`; the result is final once set
  SubprocessResult result;

  CancelSubscription cancel_subscription;
  std::thread reader;

  ~Impl() {
    // The subscription goes first so that no callback touches `wake` while it closes.
    cancel_subscription = CancelSubscription();
    if (reader.joinable()) {
      kill_request.store(static_cast<int>(KillMode::immediate));
      poke();
      reader.join();
    }
  }

  void poke() const {
    const std::uint64_t one = 1;
    if (wake) {
      [[maybe_unused]] const auto ignored = ::write(wake.get(), &one, sizeof one);
    }
  }

  bool child_has_ended() const {
    siginfo_t info{};
    // WNOWAIT leaves the child unreaped: while it stays a zombie its id (and so its process
    // group id) cannot be handed to another process, which keeps a later group kill safe.
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
      return errno == ECHILD;  // reaped behind our back (SIGCHLD ignored): it has ended
    }
    return info.si_pid != 0;
  }

  void write_pending_stdin() {
    while (stdin_fd && stdin_written < stdin_data.size()) {
      const ssize_t count = ::write(stdin_fd.get(), stdin_data.data() + stdin_written,
                                    stdin_data.size() - stdin_written);
      if (count > 0) {
        stdin_written += static_cast<std::size_t>(count);
      } else if (count < 0 && errno == EINTR) {
        continue;
      } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;
      } else {
        break;  // the child closed its input
      }
    }
    stdin_fd.reset();
  }

  std::expected<void, std::error_code> connect_streams(ChildPlan& plan,
                                                       std::vector<UniqueFd>& child_ends);
  void run_reader();

  // The reader's own state and steps, used by its thread only.
  enum class StopReason { none, by_request, by_timeout, by_cancel };
  StopReason stop_reason = StopReason::none;
  std::optional<Clock::time_point> timeout_at;
  std::optional<Clock::time_point> sigkill_at;  // when a graceful stop turns into SIGKILL
  bool sigkill_sent = false;
  bool feeds_stdin = false;

  void send_sigkill();
  void begin_kill(StopReason why, KillMode mode);
  void apply_stop_requests();
  int poll_wait_millis() const;
  bool serve_pipes_once();
  void reap_and_publish();
};

void Subprocess::Impl::run_reader() {
  // Writes to a child that stopped reading must fail with EPIPE, not end the process.
  sigset_t pipe_set;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_set, nullptr);

  if (timeout) {
    timeout_at = Clock::now() + *timeout;
  }
  feeds_stdin = stdin_mode == StdinMode::data;
  while (true) {
    apply_stop_requests();
    if (child_has_ended() || !serve_pipes_once()) {
      break;
    }
  }
  reap_and_publish();
}

void Subprocess::Impl::send_sigkill() {
  if (!sigkill_sent) {
    ::kill(-pid, SIGKILL);
    sigkill_sent = true;
  }
}

// The first reason to stop is the one reported. A graceful stop sends SIGTERM and leaves the
// group the grace period before SIGKILL.
void Subprocess::Impl::begin_kill(StopReason why, KillMode mode) {
  if (stop_reason == StopReason::none) {
    stop_reason = why;
  }
  if (mode == KillMode::immediate || kill_grace.count() <= 0) {
    send_sigkill();
  } else if (!sigkill_at && !sigkill_sent) {
    ::kill(-pid, SIGTERM);
    sigkill_at = Clock::now() + kill_grace;
  }
}

// The cancel flag, kill requests, the time-out and the end of a grace period.
void Subprocess::Impl::apply_stop_requests() {
  if (cancel && cancel->is_set()) {
    begin_kill(StopReason::by_cancel, KillMode::graceful);
  }
  if (const int request = kill_request.exchange(0); request != 0) {
    begin_kill(StopReason::by_request, static_cast<KillMode>(request));
  }
  const auto now = Clock::now();
  if (timeout_at && now >= *timeout_at && stop_reason == StopReason::none) {
    begin_kill(StopReason::by_timeout, KillMode::graceful);
  }
  if (sigkill_at && now >= *sigkill_at) {
    send_sigkill();
  }
}

// How long the next poll may wait: until the time-out or the end of a grace period, and without a
// pidfd to wake it no longer than the exit poll interval.
int Subprocess::Impl::poll_wait_millis() const {
  std::optional<Clock::time_point> wake_at;
  const auto earliest = [&](std::optional<Clock::time_point> at) {
    if (at && (!wake_at || *at < *wake_at)) {
      wake_at = at;
    }
  };
  if (stop_reason == StopReason::none) {
    earliest(timeout_at);
  }
  if (!sigkill_sent) {
    earliest(sigkill_at);
  }
  int wait_millis = -1;
  if (wake_at) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*wake_at - Clock::now());
    wait_millis = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 60'000));
  }
  if (!pidfd && (wait_millis < 0 || wait_millis > kExitPollMillis)) {
    wait_millis = kExitPollMillis;
  }
  return wait_millis;
}

// One wait for the child's pipes, its end or a wake-up, then the reads and writes it allows.
// False when the wait itself failed.
bool Subprocess::Impl::serve_pipes_once() {
  std::vector<pollfd> fds;
  fds.push_back({wake.get(), POLLIN, 0});
  if (pidfd) {
    fds.push_back({pidfd.get(), POLLIN, 0});
  }
  const auto watch = [&](const UniqueFd& fd, short events) {
    if (fd) {
      fds.push_back({fd.get(), events, 0});
    }
  };
  watch(out.fd, POLLIN);
  watch(err.fd, POLLIN);
  if (feeds_stdin) {
    watch(stdin_fd, POLLOUT);
  }
  if (::poll(fds.data(), fds.size(), poll_wait_millis()) < 0 && errno != EINTR) {
    return false;  // cannot happen with valid descriptors; reap rather than spin
  }
  for (const auto& entry : fds) {
    if (entry.revents == 0) {
      continue;
    }
    if (entry.fd == wake.get()) {
      std::uint64_t count = 0;
      [[maybe_unused]] const auto ignored = ::read(wake.get(), &count, sizeof count);
    } else if (out.fd && entry.fd == out.fd.get()) {
      out.read_available(kReadBufferBytes * 4);
    } else if (err.fd && entry.fd == err.fd.get()) {
      err.read_available(kReadBufferBytes * 4);
    } else if (feeds_stdin && stdin_fd && entry.fd == stdin_fd.get()) {
      write_pending_stdin();
    }
  }
  return true;
}

// The child has ended: everything it wrote is in the pipes now. Reads the rest, ends what else
// runs in a stopped group, reaps the child and hands out the result.
void Subprocess::Impl::reap_and_publish() {
  out.read_available(kDrainLimitBytes);
  err.read_available(kDrainLimitBytes);
  out.fd.reset();
  err.fd.reset();
  if (feeds_stdin) {
    stdin_fd.reset();
  }
  // The unreaped child still holds the group id, so the signal cannot reach a stranger.
  if (stop_reason != StopReason::none) {
    sigkill_sent = false;
    send_sigkill();
  }

  int status = 0;
  pid_t reaped = -1;
  do {
    reaped = ::waitpid(pid, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  out.finish();
  err.finish();

  SubprocessResult final_result;
  if (reaped == pid) {
    if (WIFEXITED(status)) {
      final_result.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      final_result.term_signal = WTERMSIG(status);
      final_result.exit_code = 128 + WTERMSIG(status);
    }
  }
  final_result.killed = stop_reason != StopReason::none;
  final_result.timed_out = stop_reason == StopReason::by_timeout;
  final_result.cancelled = stop_reason == StopReason::by_cancel;
  final_result.stdout_text = std::move(out.captured);
  final_result.stderr_text = std::move(err.captured);
  final_result.stdout_truncated = out.truncated;
  final_result.stderr_truncated = err.truncated;
  {
    std::lock_guard lock(mutex);
    result = std::move(final_result);
    done = true;
  }
  done_changed.notify_all();
}

Subprocess::Subprocess(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Subprocess::Subprocess(Subprocess&&) noexcept = default;
Subprocess& Subprocess::operator=(Subprocess&&) noexcept = default;
Subprocess::~Subprocess() = default;

namespace {

// Pointers to the texts, ended by a null pointer, as exec takes them. The texts must outlive them.
std::vector<char*> c_string_list(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (auto& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// Niceness belongs to a thread on Linux: the child takes it from the thread that asked for it,
// not from the spawner thread that starts it.
int child_nice_value(bool background_priority) {
  errno = 0;
  const int caller_nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
  const int nice_value = caller_nice == -1 && errno != 0 ? 0 : caller_nice;
  return background_priority ? std::min(nice_value + kBackgroundNice, kLowestNice) : nice_value;
}

// What a clone that did not reach its exec reports.
SpawnError failed_spawn(const ChildPlan& plan, const std::string& program) {
  const auto kind = plan.failed_step == ChildPlan::Step::working_folder
                        ? SpawnError::Kind::working_folder_missing
                    : plan.failed_step != ChildPlan::Step::exec ? SpawnError::Kind::system
                    : plan.error == ENOENT ? SpawnError::Kind::program_not_found
                    : plan.error == EACCES ? SpawnError::Kind::not_executable
                                           : SpawnError::Kind::system;
  return SpawnError{kind, program, errno_code(plan.error)};
}

}  // namespace

// The child's three standard streams: the null device, or a pipe whose other end `impl` keeps.
// The child's ends go into `child_ends`, to be closed once the child has them.
std::expected<void, std::error_code> Subprocess::Impl::connect_streams(
    ChildPlan& plan, std::vector<UniqueFd>& child_ends) {
  const auto null_device = [&](int flags) -> std::expected<int, std::error_code> {
    auto fd = open_null_device(flags);
    if (!fd) {
      return std::unexpected(fd.error());
    }
    child_ends.push_back(std::move(*fd));
    return child_ends.back().get();
  };
  if (stdin_mode == StdinMode::null) {
    const auto fd = null_device(O_RDONLY);
    if (!fd) {
      return std::unexpected(fd.error());
    }
    plan.streams[STDIN_FILENO] = *fd;
  } else {
    auto pipe = make_pipe();
    if (!pipe) {
      return std::unexpected(pipe.error());
    }
    plan.streams[STDIN_FILENO] = pipe->first.get();
    child_ends.push_back(std::move(pipe->first));
    stdin_fd = std::move(pipe->second);
    if (stdin_mode == StdinMode::data) {
      set_nonblocking(stdin_fd.get());
    }
  }
  for (auto [stream, target] : {std::pair{&out, STDOUT_FILENO}, std::pair{&err, STDERR_FILENO}}) {
    if (!stream->needed()) {
      const auto fd = null_device(O_WRONLY);
      if (!fd) {
        return std::unexpected(fd.error());
      }
      plan.streams[target] = *fd;
      continue;
    }
    auto pipe = make_pipe();
    if (!pipe) {
      return std::unexpected(pipe.error());
    }
    plan.streams[target] = pipe->second.get();
    child_ends.push_back(std::move(pipe->second));
    stream->fd = std::move(pipe->first);
    set_nonblocking(stream->fd.get());
  }
  return {};
}

std::expected<Subprocess, SpawnError> Subprocess::start(SubprocessOptions options) {
  auto environment = build_environment(options.environment);
  auto program = resolve_program(options.program, environment);
  if (!program) {
    return std::unexpected(program.error());
  }
  if (options.working_folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(*options.working_folder, error)) {
      return std::unexpected(SpawnError{SpawnError::Kind::working_folder_missing, options.program,
                                        error ? error : errno_code(ENOENT)});
    }
  }

  // Checked before any descriptor of this start is opened, so a closed one is not taken for a
  // pipe made below under the same number.
  std::vector<int> passed = options.passed_files;
  std::ranges::sort(passed);
  passed.erase(std::unique(passed.begin(), passed.end()), passed.end());
  for (const int fd : passed) {
    if (fd <= STDERR_FILENO || ::fcntl(fd, F_GETFD) < 0) {
      return std::unexpected(
          SpawnError{SpawnError::Kind::system, options.program, errno_code(EBADF)});
    }
  }

  auto impl = std::make_unique<Impl>();
  impl->stdin_mode = options.stdin_mode;
  impl->stdin_data = std::move(options.stdin_data);
  impl->out.options = std::move(options.stdout_options);
  impl->err.options = std::move(options.stderr_options);
  impl->timeout = options.timeout;
  impl->cancel = options.cancel;
  impl->kill_grace = options.kill_grace;

  // The child's ends of the pipes and of the null device; closed here once the child has them.
  std::vector<UniqueFd> child_ends;
  ChildPlan plan;
  if (auto connected = impl->connect_streams(plan, child_ends); !connected) {
    return std::unexpected(
        SpawnError{SpawnError::Kind::system, options.program, connected.error()});
  }

  plan.passed = passed.data();
  plan.passed_count = passed.size();

  std::vector<std::string> argv_text;
  argv_text.push_back(options.program);
  argv_text.insert(argv_text.end(), options.args.begin(), options.args.end());
  const std::vector<char*> argv = c_string_list(argv_text);
  const std::vector<char*> envp = c_string_list(environment);

  plan.program = program->c_str();
  plan.argv = argv.data();
  plan.envp = envp.data();
  plan.working_folder = options.working_folder ? options.working_folder->c_str() : nullptr;
  plan.parent = ::getpid();
  plan.descriptor_limit = descriptor_limit();
  plan.nice_value = child_nice_value(options.background_priority);

  const pid_t pid = Spawner::instance().start(plan);
  child_ends.clear();
  if (pid < 0) {
    return std::unexpected(failed_spawn(plan, options.program));
  }

  impl->pid = pid;
  impl->pidfd = UniqueFd(pidfd_open_or_minus_one(pid));
  impl->wake = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  Impl* raw = impl.get();
  if (impl->cancel) {
    impl->cancel_subscription = impl->cancel->on_cancel([raw] { raw->poke(); });
  }
  impl->reader = std::thread([raw] { raw->run_reader(); });
  return Subprocess(std::move(impl));
}

pid_t Subprocess::pid() const {
  return impl_->pid;
}

bool Subprocess::write_stdin(std::string_view data) {
  std::lock_guard lock(impl_->stdin_mutex);
  if (impl_->stdin_mode != StdinMode::pipe || !impl_->stdin_fd) {
    return false;
  }
  SigpipeGuard guard;
  std::size_t written = 0;
  while (written < data.size()) {
    const ssize_t count =
        ::write(impl_->stdin_fd.get(), data.data() + written, data.size() - written);
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      if (errno == EPIPE) {
        guard.note_broken_pipe();
      }
      return false;
    }
    written += static_cast<std::size_t>(count);
  }
  return true;
}

void Subprocess::close_stdin() {
  std::lock_guard lock(impl_->stdin_mutex);
  if (impl_->stdin_mode == StdinMode::pipe) {
    impl_->stdin_fd.reset();
  }
}

void Subprocess::kill_group(KillMode mode) {
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->done) {
      return;
    }
  }
  int expected = 0;
  // An immediate request overrides a graceful one that the reader has not taken yet.
  if (!impl_->kill_request.compare_exchange_strong(expected, static_cast<int>(mode)) &&
      mode == KillMode::immediate) {
    impl_->kill_request.store(static_cast<int>(mode));
  }
  impl_->poke();
}

const SubprocessResult& Subprocess::wait() {
  {
    std::unique_lock lock(impl_->mutex);
    impl_->done_changed.wait(lock, [&] { return impl_->done; });
  }
  return impl_->result;
}

bool Subprocess::wait_for(std::chrono::milliseconds timeout) {
  std::unique_lock lock(impl_->mutex);
  return impl_->done_changed.wait_for(lock, timeout, [&] { return impl_->done; });
}

std::expected<SubprocessResult, SpawnError> run(SubprocessOptions options) {
  if (options.stdin_mode == StdinMode::pipe) {
    // Nobody could write to a kept-open input here; feed what was given and end it.
    options.stdin_mode = StdinMode::data;
  }
  auto child = Subprocess::start(std::move(options));
  if (!child) {
    return std::unexpected(child.error());
  }
  child->wait();
  return std::move(child->impl_->result);
}

}  // namespace zorvik::core
