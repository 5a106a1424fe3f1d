// Starts one windowed program on the current X display and reports, on stdout:
//   map_ms    from just before the program is started to its first top-level window being mapped
//             (seen as the X server's MapNotify on the root window, so no polling is involved);
//   page_ms   to the "page <monotonic ns> ..." line the program (or the mark library preloaded
//             into it) writes to the descriptor named by ZORVIK_BENCH_MARK_FD;
//   paint_ms, content_ms
//             to the "paint <ns>" and "content <ns>" lines of the mark library: the page's first
//             rendering update and its first contentful paint;
//   pss_kib, rss_kib, processes
//             the program and all its descendants (the web view's processes), summed from
//             /proc/<pid>/smaps_rollup once the page has been idle for --settle seconds.
// The program is then asked to close its window (WM_DELETE_WINDOW, as a window manager would) and
// killed with everything it started if it has not ended within --close-limit seconds.
//
// usage: start_probe [--limit S] [--settle S] [--close-limit S] [--preload LIBRARY]
//                    -- PROGRAM [ARGS...]
// (--preload: LD_PRELOAD for the program alone, not for whatever starts the probe.)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

long long now_ns() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "start_probe: %s\n", message.c_str());
  std::exit(2);
}

struct Options {
  double limit_s = 60;
  double settle_s = 3;
  double close_limit_s = 10;
  std::string preload;
  std::vector<char*> program;
};

Options parse(int argc, char** argv) {
  Options options;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (i + 1 >= argc) {
      fail("missing value after " + arg);
    }
    if (arg == "--preload") {
      options.preload = argv[++i];
      continue;
    }
    const double value = std::strtod(argv[++i], nullptr);
    if (!(value >= 0 && value <= 600)) {
      fail("out of range: " + arg);
    }
    if (arg == "--limit") {
      options.limit_s = value;
    } else if (arg == "--settle") {
      options.settle_s = value;
    } else if (arg == "--close-limit") {
      options.close_limit_s = value;
    } else {
      fail("unknown option " + arg);
    }
  }
  for (; i < argc; ++i) {
    options.program.push_back(argv[i]);
  }
  if (options.program.empty()) {
    fail("no program given");
  }
  options.program.push_back(nullptr);
  return options;
}

// The parent of a process, from /proc/<pid>/stat (the name in parentheses may hold spaces).
std::optional<pid_t> parent_of(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) {
    return std::nullopt;
  }
  std::istringstream rest(text.substr(close + 1));
  std::string state;
  long parent = 0;
  if (!(rest >> state >> parent)) {
    return std::nullopt;
  }
  return static_cast<pid_t>(parent);
}

std::vector<pid_t> all_pids() {
  std::vector<pid_t> pids;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) {
    return pids;
  }
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (end != entry->d_name && *end == '\0' && pid > 0) {
      pids.push_back(static_cast<pid_t>(pid));
    }
  }
  ::closedir(proc);
  return pids;
}

// `root` and every process below it.
std::vector<pid_t> tree_of(pid_t root) {
  std::vector<std::pair<pid_t, pid_t>> links;  // (pid, parent)
  for (const pid_t pid : all_pids()) {
    if (const auto parent = parent_of(pid)) {
      links.emplace_back(pid, *parent);
    }
  }
  std::set<pid_t> tree{root};
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, parent] : links) {
      if (tree.contains(parent) && tree.insert(pid).second) {
        grew = true;
      }
    }
  }
  return {tree.begin(), tree.end()};
}

struct Memory {
  long long pss_kib = 0;
  long long rss_kib = 0;
  int processes = 0;
  std::string names;
};

Memory memory_of(pid_t root) {
  Memory memory;
  for (const pid_t pid : tree_of(root)) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    if (!rollup) {
      continue;
    }
    std::string key;
    long long value = 0;
    std::string unit;
    while (rollup >> key) {
      if (key == "Pss:" || key == "Rss:") {
        rollup >> value >> unit;
        (key == "Pss:" ? memory.pss_kib : memory.rss_kib) += value;
      } else {
        rollup.ignore(1 << 16, '\n');
      }
    }
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    memory.names += (memory.processes++ > 0 ? "," : "") + name;
  }
  return memory;
}

class XConnection {
 public:
  XConnection() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) {
      fail("cannot open the X display (DISPLAY unset?)");
    }
    ::fcntl(ConnectionNumber(display_), F_SETFD, FD_CLOEXEC);
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
  }
  ~XConnection() { XCloseDisplay(display_); }
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  int fd() const { return ConnectionNumber(display_); }

  // The first top-level window mapped since the last call, if any.
  std::optional<Window> take_mapped() {
    std::optional<Window> mapped;
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect && !mapped) {
        mapped = event.xmap.window;
      }
    }
    return mapped;
  }

  std::string title(Window window) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(display_, window, &name) && name != nullptr) {
      title = name;
      XFree(name);
    }
    return title;
  }

  void request_close(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
  }

 private:
  ::Display* display_;
};

// Waits (bounded) for `pid` to end; true when it has been reaped.
bool reap_within(pid_t pid, double seconds) {
  const long long end = now_ns() + static_cast<long long>(seconds * 1e9);
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno == ECHILD)) {
      return true;
    }
    if (now_ns() >= end) {
      return false;
    }
    ::poll(nullptr, 0, 20);
  }
}

// Ends the program and everything it started: its descendants, and those already re-parented to
// us (we are a subreaper), until none is left or the bounded wait runs out.
void end_everything(pid_t root) {
  const long long end = now_ns() + 10'000'000'000LL;
  for (;;) {
    ::kill(-root, SIGKILL);
    for (const pid_t pid : all_pids()) {
      if (pid == root || parent_of(pid) == ::getpid()) {
        for (const pid_t member : tree_of(pid)) {
          ::kill(member, SIGKILL);
        }
      }
    }
    pid_t reaped = 0;
    while ((reaped = ::waitpid(-1, nullptr, WNOHANG)) > 0) {
    }
    if (reaped < 0 && errno == ECHILD) {
      return;
    }
    if (now_ns() >= end) {
      std::fprintf(stderr, "start_probe: processes left behind\n");
      return;
    }
    ::poll(nullptr, 0, 20);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  XConnection display;

  int marks[2];
  if (::pipe2(marks, O_CLOEXEC) != 0) {
    fail("pipe failed");
  }
  const long long start = now_ns();
  const pid_t child = ::fork();
  if (child < 0) {
    fail("fork failed");
  }
  if (child == 0) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::fcntl(marks[1], F_SETFD, 0);
    ::setenv("ZORVIK_BENCH_MARK_FD", std::to_string(marks[1]).c_str(), 1);
    if (!options.preload.empty()) {
      ::setenv("LD_PRELOAD", options.preload.c_str(), 1);
    }
    ::execvp(options.program[0], options.program.data());
    std::perror("start_probe: exec");
    ::_exit(127);
  }
  ::setpgid(child, child);
  ::close(marks[1]);

  std::optional<long long> mapped_at;
  std::optional<long long> page_at;
  std::optional<long long> paint_at;
  std::optional<long long> content_at;
  std::optional<Window> window;
  std::string pending;
  std::string first_command;
  bool child_ended = false;
  bool marks_open = true;
  const long long limit = start + static_cast<long long>(options.limit_s * 1e9);
  long long settle_end = 0;

  // Events wake the poll at once; the short timeout only notices an early exit of the program.
  for (;;) {
    const long long now = now_ns();
    const bool measured = mapped_at && page_at && paint_at && content_at;
    if (measured && now >= settle_end) {
      break;
    }
    if (now >= limit) {
      std::fprintf(stderr, "start_probe: %s within %.0f s\n",
                   !mapped_at  ? "no window mapped"
                   : !page_at  ? "no page mark"
                   : !paint_at ? "no paint mark"
                               : "no content mark",
                   options.limit_s);
      end_everything(child);
      return 1;
    }
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) {
      child_ended = true;
      break;
    }
    pollfd fds[2] = {{display.fd(), POLLIN, 0}, {marks_open ? marks[0] : -1, POLLIN, 0}};
    ::poll(fds, 2, 100);
    if (auto mapped = display.take_mapped(); mapped && !mapped_at) {
      mapped_at = now_ns();
      window = *mapped;
    }
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      const long long read_at = now_ns();
      char buffer[512];
      const ssize_t got = ::read(marks[0], buffer, sizeof buffer);
      if (got <= 0) {
        marks_open = false;  // every writer has closed it: no mark will come
      } else if (pending.size() < 4096) {
        pending.append(buffer, static_cast<std::size_t>(got));
      }
      // Every complete line is one mark; the first of each kind counts.
      for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        long long stamp = 0;
        char kind[16] = {};
        char text[401] = {};
        if (std::sscanf(line.c_str(), "%15s %lld %400[^\n]", kind, &stamp, text) < 2) {
          continue;
        }
        const long long at = std::clamp(stamp, start, read_at);
        const std::string_view mark = kind;
        if (mark == "page" && !page_at) {
          page_at = at;
          first_command = text;
        } else if (mark == "paint" && !paint_at) {
          paint_at = at;
        } else if (mark == "content" && !content_at) {
          content_at = at;
        }
      }
    }
    if (mapped_at && page_at && paint_at && content_at && settle_end == 0) {
      settle_end = now_ns() + static_cast<long long>(options.settle_s * 1e9);
    }
  }
  if (child_ended) {
    std::fprintf(stderr, "start_probe: %s ended before the page was measured\n",
                 options.program[0]);
    end_everything(child);
    return 1;
  }

  const Memory memory = memory_of(child);
  std::printf("map_ms %.3f\n", static_cast<double>(*mapped_at - start) / 1e6);
  std::printf("page_ms %.3f\n", static_cast<double>(*page_at - start) / 1e6);
  std::printf("paint_ms %.3f\n", static_cast<double>(*paint_at - start) / 1e6);
  std::printf("content_ms %.3f\n", static_cast<double>(*content_at - start) / 1e6);
  std::printf("pss_kib %lld\n", memory.pss_kib);
  std::printf("rss_kib %lld\n", memory.rss_kib);
  std::printf("processes %d\n", memory.processes);
  std::fflush(stdout);
  std::fprintf(stderr, "start_probe: window \"%s\", first message %s, processes %s\n",
               display.title(*window).c_str(), first_command.c_str(), memory.names.c_str());

  display.request_close(*window);
  if (!reap_within(child, options.close_limit_s)) {
    std::fprintf(stderr, "start_probe: %s did not close within %.0f s; killed\n",
                 options.program[0], options.close_limit_s);
  }
  end_everything(child);
  return 0;
}
