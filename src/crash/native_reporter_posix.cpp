#include "crash/native_reporter.hpp"

#include "core/atomic_file.hpp"
#include "core/breadcrumbs.hpp"
#include "core/current_executable.hpp"
#include "core/data_folder.hpp"
#include "core/program_files.hpp"
#include "core/scrub_secrets.hpp"
#include "core/subprocess.hpp"
#include "core/unique_fd.hpp"
#include "core/utf8.hpp"
#include "crash/crash_settings.hpp"
#include "crash/native_crash_file.hpp"
#include "crash/panic_file.hpp"

#include <execinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <ucontext.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <expected>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zorvik::crash {
namespace {

// ---- The messages on the socket (one packet each; the socket keeps their boundaries). ----

constexpr std::uint32_t kBreadcrumbKind = 1;
constexpr std::uint32_t kCrashKind = 2;
constexpr std::size_t kMaxFrames = 64;
constexpr std::size_t kThreadNameBytes = 16;
constexpr std::size_t kMaxBreadcrumbBytes = 1024;
constexpr std::size_t kReporterTrail = 100;  // breadcrumbs the child keeps
constexpr std::size_t kPendingBreadcrumbs = 100;

struct BreadcrumbHeader {
  std::uint32_t kind;
  std::uint32_t length;
  std::uint64_t micros;
};

// Filled inside the signal handler, so a plain record of fixed size.
struct CrashMessage {
  std::uint32_t kind;
  std::int32_t signal;
  std::int32_t code;
  std::int32_t tid;
  std::uint64_t address;
  std::uint64_t pc;
  std::uint64_t time_millis;
  std::uint32_t frame_count;
  char thread[kThreadNameBytes];
  std::uint64_t frames[kMaxFrames];
};

constexpr int kAckWaitMillis = 10'000;
constexpr auto kConnectWait = std::chrono::seconds(10);
constexpr std::size_t kAltStackBytes = 128 * 1024;
constexpr std::array<int, 7> kFatalSignals = {SIGSEGV, SIGBUS,  SIGILL, SIGFPE,
                                              SIGABRT, SIGTRAP, SIGSYS};

// ---- The application's side. ----

std::atomic<int> connected_socket{-1};
std::atomic<bool> handling_crash{false};
struct sigaction previous_actions[NSIG];
CrashMessage crash_message;    // written only by the first failing thread
void* raw_frames[kMaxFrames];  // the same
alignas(16) char alternate_stack[kAltStackBytes];

// Times the reporter child is started in one run: once at the start, once more when it dies
// while the application runs. A child that dies again stays gone: something kills it on sight.
constexpr int kReporterStarts = 2;

struct ClientStart {
  std::mutex mutex;
  std::condition_variable changed;
  NativeReporterState state = NativeReporterState::unused;  // guarded by mutex
  pid_t child = 0;                                          // the connected child; guarded by mutex
};

ClientStart& client_start() {
  static auto* start = new ClientStart();  // never destroyed: a crash may come during exit
  return *start;
}

void set_client_state(NativeReporterState state, pid_t child = 0) {
  auto& start = client_start();
  {
    std::lock_guard lock(start.mutex);
    start.state = state;
    start.child = child;
  }
  start.changed.notify_all();
}

// Breadcrumbs added before the child is connected; reached only under the trail's lock.
std::deque<std::string>& pending_breadcrumbs() {
  static auto* pending = new std::deque<std::string>();
  return *pending;
}

std::string breadcrumb_packet(std::string_view line, std::uint64_t micros) {
  const std::string text = core::cut_at_char_boundary(std::string(line), kMaxBreadcrumbBytes);
  const BreadcrumbHeader header{kBreadcrumbKind, static_cast<std::uint32_t>(text.size()), micros};
  std::string packet(sizeof header, '\0');
  std::memcpy(packet.data(), &header, sizeof header);
  return packet + text;
}

// Never blocks: a child that stops reading costs breadcrumbs, not the application's time.
void send_packet(int socket, std::string_view packet) {
  (void)::send(socket, packet.data(), packet.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

void flush_pending(int socket) {
  auto& pending = pending_breadcrumbs();
  for (const auto& packet : pending) {
    send_packet(socket, packet);
  }
  pending.clear();
}

// The breadcrumb forwarder: runs under the trail's lock.
void forward_breadcrumb(std::string_view line, std::uint64_t micros) {
  const int socket = connected_socket.load();
  if (socket < 0) {
    auto& pending = pending_breadcrumbs();
    pending.push_back(breadcrumb_packet(line, micros));
    while (pending.size() > kPendingBreadcrumbs) {
      pending.pop_front();
    }
    return;
  }
  flush_pending(socket);
  send_packet(socket, breadcrumb_packet(line, micros));
}

bool is_fault_signal(int signal) {
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE;
}

// A fault the kernel raised for an instruction: only then does the signal carry an address. A
// signal sent by a process (kill, tgkill, sigqueue: a code of 0 or below) holds the sender's
// process and user ids where the address would be.
bool has_fault_address(int signal, int code) {
  return is_fault_signal(signal) && code > 0;
}

// Async-signal-safe from here to the end of the handler: no allocation, no locks, only system
// calls and writes into the static message.
void report_to_child(int socket, int signal, const siginfo_t* info, const void* context) {
  CrashMessage& message = crash_message;
  message.kind = kCrashKind;
  message.signal = signal;
  message.code = info != nullptr ? info->si_code : 0;
  message.address = info != nullptr && has_fault_address(signal, info->si_code)
                        ? reinterpret_cast<std::uintptr_t>(info->si_addr)
                        : 0;
  message.pc = 0;
#if defined(__x86_64__)
  if (context != nullptr) {
    message.pc = static_cast<std::uint64_t>(
        static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
  }
#endif
  message.tid = static_cast<std::int32_t>(::syscall(SYS_gettid));
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  message.time_millis = static_cast<std::uint64_t>(now.tv_sec) * 1000 +
                        static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000;
  std::memset(message.thread, 0, sizeof message.thread);
  (void)::prctl(PR_GET_NAME, message.thread, 0, 0, 0);
  // Warmed up when the handlers were installed, so the unwinder is loaded already.
  const int count = ::backtrace(raw_frames, static_cast<int>(kMaxFrames));
  message.frame_count = count > 0 ? static_cast<std::uint32_t>(count) : 0;
  for (std::uint32_t i = 0; i < message.frame_count; ++i) {
    message.frames[i] = reinterpret_cast<std::uintptr_t>(raw_frames[i]);
  }
  if (::send(socket, &message, sizeof message, MSG_NOSIGNAL) !=
      static_cast<ssize_t>(sizeof message)) {
    return;
  }
  pollfd wait{socket, POLLIN, 0};
  if (::poll(&wait, 1, kAckWaitMillis) > 0) {
    char ack = 0;
    (void)::recv(socket, &ack, 1, 0);
  }
}

void on_fatal_signal(int signal, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  if (handling_crash.exchange(true)) {
    // Another thread is reporting; it ends the process when the child has answered.
    for (;;) {
      ::pause();
    }
  }
  const int socket = connected_socket.load();
  // The abort after a panic file is the same failure, told already.
  if (socket >= 0 && !(signal == SIGABRT && panic_hook_ran())) {
    report_to_child(socket, signal, info, context);
  }
  // The handler installed before ours (the default one as a rule) takes the signal as it comes
  // back: raised now, it is delivered once this handler returns.
  struct sigaction previous = previous_actions[signal];
  if (previous.sa_handler == SIG_IGN) {
    previous.sa_handler = SIG_DFL;
  }
  ::sigaction(signal, &previous, nullptr);
  ::raise(signal);
  errno = saved_errno;
}

void install_signal_handlers() {
  stack_t stack{};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof alternate_stack;
  (void)::sigaltstack(&stack, nullptr);
  // The unwinder is loaded by its first use; that must not happen inside the handler.
  void* warm[1];
  (void)::backtrace(warm, 1);
  struct sigaction action {};
  action.sa_sigaction = on_fatal_signal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const int signal : kFatalSignals) {
    ::sigaction(signal, &action, &previous_actions[signal]);
  }
}

// The socket lives in the abstract namespace, so no file is left behind however the application
// ends (a socket file would stay whenever it is killed before its reporter connects). Anyone
// could reach an abstract name, so each side checks the other's process id: the application
// takes only its own child, the child only its parent; the random name only keeps two
// applications from meeting.
std::optional<std::string> reporter_socket_name() {
  std::array<unsigned char, 16> bytes{};
  if (::getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    return std::nullopt;
  }
  std::string name = "zorvik-crash-";
  for (const unsigned char byte : bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    name += kDigits[byte >> 4];
    name += kDigits[byte & 0xf];
  }
  return name;
}

struct SocketAddress {
  sockaddr_un address{};
  socklen_t length = 0;
};

// An abstract address: a NUL, then the name, with a length that counts only what is used.
std::optional<SocketAddress> socket_address(std::string_view name) {
  SocketAddress out;
  out.address.sun_family = AF_UNIX;
  if (name.empty() || name.size() + 1 > sizeof out.address.sun_path ||
      name.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  std::memcpy(out.address.sun_path + 1, name.data(), name.size());
  out.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return out;
}

std::optional<pid_t> peer_pid(int socket) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
    return std::nullopt;
  }
  return credentials.pid;
}

void client_failed(const std::string& why) {
  std::fprintf(stderr, "zorvik: the crash reporter did not start: %s\n", why.c_str());
  set_client_state(NativeReporterState::failed);
}

// The listening socket and the child started to connect to it.
struct LaunchedChild {
  core::UniqueFd listener;
  std::unique_ptr<core::Subprocess> child;
};

std::expected<LaunchedChild, std::string> launch_child(const std::filesystem::path& executable) {
  const auto name = reporter_socket_name();
  const auto address = name ? socket_address(*name) : std::nullopt;
  if (!address) {
    return std::unexpected(std::string("no name for its socket"));
  }
  core::UniqueFd listener(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  if (!listener ||
      ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address->address),
             address->length) != 0 ||
      ::listen(listener.get(), 1) != 0) {
    return std::unexpected(std::string(std::strerror(errno)));
  }
  core::SubprocessOptions options;
  options.program = executable.string();
  options.environment.set = {{kReporterSocketVariable, *name}};
  options.kill_grace = std::chrono::milliseconds(0);
  auto child = core::Subprocess::start(std::move(options));
  if (!child) {
    return std::unexpected(child.error().message());
  }
  return LaunchedChild{std::move(listener), std::make_unique<core::Subprocess>(std::move(*child))};
}

// Puts a new child's connection in place. The first one takes the handlers' socket number; a
// later one is moved onto that same number (dup2 swaps it in one step), so a handler that has
// read the number meanwhile reaches either the old child (gone: the send fails) or the new one,
// never a descriptor of something else. The new child gets the trail kept so far.
void install_connection(core::UniqueFd connection) {
  auto trail = core::crash_trail_lock();
  flush_pending(connection.get());
  const int current = connected_socket.load();
  if (current < 0) {
    connected_socket.store(connection.release());
    return;
  }
  const auto micros =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
  for (const auto& line : trail.trail) {
    send_packet(connection.get(), breadcrumb_packet(line, micros));
  }
  (void)::dup2(connection.get(), current);
}

// Waits for the child on its own thread, so the application's start never waits for it.
core::UniqueFd accept_child(core::UniqueFd listener, pid_t child) {
  core::UniqueFd connection;
  const auto deadline = std::chrono::steady_clock::now() + kConnectWait;
  while (!connection && std::chrono::steady_clock::now() < deadline) {
    pollfd wait{listener.get(), POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (::poll(&wait, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) {
      continue;
    }
    core::UniqueFd candidate(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    // Only our own child may take the reports.
    if (candidate && peer_pid(candidate.get()) == child) {
      connection = std::move(candidate);
    }
  }
  return connection;
}

// The reporter's life beside the application, on a thread of its own: the child is connected,
// then watched (waited for, so it is reaped), and started once more when it dies; a second death,
// or a start that fails, leaves the run without native crash reports and the settings say so.
// The thread and the child are never destroyed: a crash may come during exit.
void keep_reporter(std::filesystem::path executable, LaunchedChild first) {
  LaunchedChild launched = std::move(first);
  for (int start = 1;; ++start) {
    const pid_t pid = launched.child->pid();
    auto connection = accept_child(std::move(launched.listener), pid);
    if (!connection) {
      client_failed("the reporter process did not connect");
      return;
    }
    install_connection(std::move(connection));
    set_client_state(NativeReporterState::connected, pid);
    const auto& ended = launched.child->wait();
    std::fprintf(stderr, "zorvik: the crash reporter ended (status %d)\n", ended.exit_code);
    if (start >= kReporterStarts) {
      set_client_state(NativeReporterState::failed);
      return;
    }
    set_client_state(NativeReporterState::starting);
    auto next = launch_child(executable);
    if (!next) {
      client_failed(next.error());
      return;
    }
    launched = std::move(*next);
  }
}

void start_client() {
  set_client_state(NativeReporterState::starting);
  const auto executable = core::current_executable();
  if (!executable) {
    client_failed(executable.error());
    return;
  }
  auto launched = launch_child(*executable);
  if (!launched) {
    client_failed(launched.error());
    return;
  }
  core::set_breadcrumb_forwarder(forward_breadcrumb);
  install_signal_handlers();
  std::thread(keep_reporter, *executable, std::move(*launched)).detach();
}

// ---- The child's side. ----

struct Mapping {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint64_t offset = 0;
  std::string path;
};

std::vector<Mapping> read_mappings(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/maps");
  std::vector<Mapping> mappings;
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    std::string range;
    std::string perms;
    std::string offset;
    std::string device;
    std::string inode;
    if (!(fields >> range >> perms >> offset >> device >> inode)) {
      continue;
    }
    const std::size_t slash = line.find('/');
    const std::size_t dash = range.find('-');
    if (slash == std::string::npos || dash == std::string::npos) {
      continue;
    }
    Mapping mapping;
    mapping.start = std::strtoull(range.substr(0, dash).c_str(), nullptr, 16);
    mapping.end = std::strtoull(range.substr(dash + 1).c_str(), nullptr, 16);
    mapping.offset = std::strtoull(offset.c_str(), nullptr, 16);
    mapping.path = line.substr(slash);
    mappings.push_back(std::move(mapping));
  }
  return mappings;
}

std::string hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

struct Place {
  std::string module;  // file name only
  std::string offset;
};

std::optional<Place> place_of(const std::vector<Mapping>& mappings, std::uint64_t address) {
  for (const auto& mapping : mappings) {
    if (address >= mapping.start && address < mapping.end) {
      std::string name = mapping.path.substr(mapping.path.rfind('/') + 1);
      if (name.ends_with(" (deleted)")) {
        name.resize(name.size() - std::string_view(" (deleted)").size());
      }
      return Place{name, hex(address - mapping.start + mapping.offset)};
    }
  }
  return std::nullopt;
}

std::string signal_name(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGILL:
      return "SIGILL";
    case SIGFPE:
      return "SIGFPE";
    case SIGABRT:
      return "SIGABRT";
    case SIGTRAP:
      return "SIGTRAP";
    case SIGSYS:
      return "SIGSYS";
    default:
      return "signal " + std::to_string(signal);
  }
}

std::string code_name(int signal, int code) {
  switch (code) {
    case SI_USER:
      return "SI_USER";
    case SI_TKILL:
      return "SI_TKILL";
    case SI_QUEUE:
      return "SI_QUEUE";
    default:
      break;
  }
  if (signal == SIGSEGV && code == SEGV_MAPERR) {
    return "SEGV_MAPERR";
  }
  if (signal == SIGSEGV && code == SEGV_ACCERR) {
    return "SEGV_ACCERR";
  }
  if (signal == SIGBUS && code == BUS_ADRALN) {
    return "BUS_ADRALN";
  }
  if (signal == SIGBUS && code == BUS_ADRERR) {
    return "BUS_ADRERR";
  }
  if (signal == SIGBUS && code == BUS_OBJERR) {
    return "BUS_OBJERR";
  }
  if (signal == SIGILL && code == ILL_ILLOPC) {
    return "ILL_ILLOPC";
  }
  if (signal == SIGFPE && code == FPE_INTDIV) {
    return "FPE_INTDIV";
  }
  return std::to_string(code);
}

NativeCrashFile crash_record(const CrashMessage& message, pid_t pid,
                             const std::deque<std::string>& trail) {
  const auto mappings = read_mappings(pid);
  NativeCrashFile file;
  file.signal = signal_name(message.signal);
  file.code = code_name(message.signal, message.code);
  if (has_fault_address(message.signal, message.code)) {
    file.address = hex(message.address);
  }
  if (const auto place = place_of(mappings, message.pc)) {
    file.module = place->module;
    file.offset = place->offset;
  }
  const std::string thread(message.thread, strnlen(message.thread, sizeof message.thread));
  if (!thread.empty()) {
    file.thread = core::scrub_secrets(thread, 100);
  }
  // The stack from the failing instruction on: what the unwinder found inside the handler and
  // its trampoline before it is left out.
  const std::uint32_t count = std::min<std::uint32_t>(message.frame_count, kMaxFrames);
  std::uint32_t first = 0;
  while (first < count && message.frames[first] != message.pc) {
    ++first;
  }
  std::vector<std::uint64_t> frames;
  if (first == count) {
    frames.push_back(message.pc);
    first = 0;
  }
  frames.insert(frames.end(), message.frames + first, message.frames + count);
  for (const auto address : frames) {
    const auto place = place_of(mappings, address);
    file.frames.push_back(place ? place->module + "+" + place->offset : hex(address));
  }
  file.version = ZORVIK_VERSION;
  file.time = message.time_millis;
  file.pid = static_cast<std::uint32_t>(pid);
  file.trail.assign(trail.begin(), trail.end());
  return file;
}

void write_crash_record(const std::filesystem::path& app_folder, const NativeCrashFile& file) {
  // The switch is read again for every crash: one turned off while the app ran drops it.
  if (!load_crash_settings(app_folder)) {
    return;
  }
  const auto folder = app_folder / core::kCrashFilesFolder;
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  (void)core::write_file_replace(folder / native_crash_file_name(file.time, file.pid),
                                 core::record::write(file).dump(2));
}

}  // namespace

bool is_crash_reporter_process() {
  return std::getenv(kReporterSocketVariable) != nullptr;
}

int run_crash_reporter() {
  const char* name = std::getenv(kReporterSocketVariable);
  const auto app_folder = core::app_data_folder();
  const auto address = name != nullptr ? socket_address(name) : std::nullopt;
  if (!address || !app_folder) {
    return EXIT_FAILURE;
  }
  // Read before the connect: once the parent has gone, the name could be anyone's.
  const pid_t parent = ::getppid();
  core::UniqueFd socket(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  if (!socket || ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address->address),
                           address->length) != 0) {
    return EXIT_FAILURE;
  }
  const auto application = peer_pid(socket.get());
  if (!application || *application != parent) {
    return EXIT_FAILURE;
  }
  std::deque<std::string> trail;
  std::vector<char> buffer(sizeof(CrashMessage) + kMaxBreadcrumbBytes + sizeof(BreadcrumbHeader));
  for (;;) {
    const ssize_t received = ::recv(socket.get(), buffer.data(), buffer.size(), 0);
    if (received < 0 && errno == EINTR) {
      continue;
    }
    if (received <= 0) {
      return EXIT_SUCCESS;  // the application has ended
    }
    const auto size = static_cast<std::size_t>(received);
    std::uint32_t kind = 0;
    if (size < sizeof kind) {
      continue;
    }
    std::memcpy(&kind, buffer.data(), sizeof kind);
    if (kind == kBreadcrumbKind && size >= sizeof(BreadcrumbHeader)) {
      BreadcrumbHeader header{};
      std::memcpy(&header, buffer.data(), sizeof header);
      const std::size_t length = std::min<std::size_t>(header.length, size - sizeof header);
      trail.push_back(core::utf8_lossy(std::string_view(buffer.data() + sizeof header, length)));
      while (trail.size() > kReporterTrail) {
        trail.pop_front();
      }
    } else if (kind == kCrashKind && size == sizeof(CrashMessage)) {
      CrashMessage message{};
      std::memcpy(&message, buffer.data(), sizeof message);
      try {
        write_crash_record(*app_folder, crash_record(message, *application, trail));
      } catch (...) {
        // The answer goes out all the same: the application must not wait in vain.
      }
      const char ack = 1;
      (void)::send(socket.get(), &ack, 1, MSG_NOSIGNAL);
    }
  }
}

void start_native_crash_reporting() {
  static std::once_flag once;
  std::call_once(once, [] {
    try {
      start_client();
    } catch (const std::exception& error) {
      client_failed(error.what());
    }
  });
}

void skip_native_crash_reporting() {
  auto& start = client_start();
  std::lock_guard lock(start.mutex);
  if (start.state == NativeReporterState::unused) {
    start.state = NativeReporterState::skipped;
  }
}

NativeReporterState native_reporter_state() {
  auto& start = client_start();
  std::lock_guard lock(start.mutex);
  return start.state;
}

std::optional<pid_t> native_reporter_child() {
  auto& start = client_start();
  std::lock_guard lock(start.mutex);
  if (start.state != NativeReporterState::connected) {
    return std::nullopt;
  }
  return start.child;
}

bool wait_for_native_reporter(std::chrono::milliseconds limit, pid_t other_than) {
  auto& start = client_start();
  std::unique_lock lock(start.mutex);
  const auto settled = [&] {
    return start.state == NativeReporterState::failed ||
           (start.state == NativeReporterState::connected && start.child != other_than);
  };
  start.changed.wait_for(lock, limit, settled);
  return start.state == NativeReporterState::connected && start.child != other_than;
}

}  // namespace zorvik::crash
