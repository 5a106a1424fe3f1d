/*
 * Runs real programs such as `sh`, `cat`, `env` and `nice` through core::Subprocess and compares
 * what the handle reports with what the kernel shows through signals, `waitpid` and /proc, so it
 * needs Linux. Cases that only need the outcome call run(), mostly through run_ok(), and look at
 * the finished SubprocessResult. Cases that act on a live child call Subprocess::start(), wait for
 * a promise that a line callback fulfils, and only then signal the child, write to it or inspect
 * it. That wait replaces sleeping: the script prints a line once it has reached the state under
 * test. The long `sleep` calls in the scripts are meant to be cut short.
 */
#include "core/subprocess.hpp"

#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace zorvik::core {
namespace {

using testing::ScopedTempFolder;
using namespace std::chrono_literals;

// Both streams are captured by default; a test may replace `stdout_options` afterwards and still
// has stderr captured. The script is one argument to `sh -c`, so quoting and `$` are the shell's
// business.
SubprocessOptions shell(std::string script) {
  SubprocessOptions options;
  options.program = "sh";
  options.args = {"-c", std::move(script)};
  options.stdout_options = OutputOptions::captured();
  options.stderr_options = OutputOptions::captured();
  return options;
}

// A failed start is recorded with EXPECT, since ASSERT can't be used in a function that returns a
// value. The caller then goes on with a default result, so its own checks may fail as well.
SubprocessResult run_ok(SubprocessOptions options) {
  auto result = run(std::move(options));
  EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().message());
  return result ? std::move(*result) : SubprocessResult{};
}

void write_script(const std::filesystem::path& path, const std::string& body, bool executable) {
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before the mode is set and before anything tries to run the file.
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  ::chmod(path.c_str(), executable ? 0755 : 0644);
}

TEST(Subprocess, KillGroupEndsTheChildAndWhatItStarted) {
  // Orphans of the killed shell come to us, so waiting for the grandchild is exact.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  for (const auto& [mode, first_signal] :
       {std::pair{KillMode::graceful, SIGTERM}, std::pair{KillMode::immediate, SIGKILL}}) {
    // The shell prints the id of its background `sleep` as its first line. The callback hands it
    // over once: a second set_value() on the same promise would throw, hence the `first` flag.
    std::promise<pid_t> grandchild_promise;
    bool first = true;
    auto options = shell("sleep 300 & echo $!; wait");
    options.stdout_options = OutputOptions::lines([&](std::string_view line) {
      if (std::exchange(first, false)) {
        grandchild_promise.set_value(std::stoi(std::string(line)));
      }
    });
    auto child = Subprocess::start(std::move(options));
    ASSERT_TRUE(child.has_value());
    const pid_t grandchild = grandchild_promise.get_future().get();
    // The child leads a process group under its own id and the `sleep` it started belongs to it,
    // so one signal to the group reaches both.
    EXPECT_EQ(::getpgid(grandchild), child->pid());

    child->kill_group(mode);
    const auto& result = child->wait();
    EXPECT_TRUE(result.killed);
    EXPECT_FALSE(result.cancelled);
    // Neither program handles SIGTERM, so the first signal sent is the one that ends the shell: 15
    // gives exit code 143 for the graceful mode, 9 gives 137 for the immediate one.
    EXPECT_EQ(result.term_signal, first_signal);
    EXPECT_EQ(result.exit_code, 128 + first_signal);

    int status = 0;
    // Collecting the grandchild has to come before the probe below: a dead but uncollected process
    // still answers `kill(pid, 0)` with success.
    ASSERT_EQ(::waitpid(grandchild, &status, 0), grandchild);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(::kill(grandchild, 0), -1);
  }
}

TEST(Subprocess, DestroyingARunningHandleKillsAndCollectsTheChild) {
  pid_t pid = 0;
  {
    // `exec` turns the shell into `sleep` under the same id, so there is one process to end and no
    // grandchild to be left over.
    auto child = Subprocess::start(shell("exec sleep 300"));
    ASSERT_TRUE(child.has_value());
    pid = child->pid();
  }
  // ESRCH shows more than the kill: the child was also waited for by the time the handle was gone,
  // because a zombie would still be found here.
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

TEST(Subprocess, LargeOutputOnBothStreamsAtOnceIsReadWhole) {
  // Both writers run at the same time and each sends far more than a pipe holds. A reader that
  // drained one stream to its end before turning to the other would leave the second writer
  // blocked. A different letter per stream would also show up any mixing.
  const auto result = run_ok(shell(
      "(head -c 6000000 /dev/zero | tr '\\0' a) & (head -c 5000000 /dev/zero | tr '\\0' b) >&2; "
      "wait"));
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.stdout_text, std::string(6'000'000, 'a'));
  EXPECT_EQ(result.stderr_text, std::string(5'000'000, 'b'));
  EXPECT_FALSE(result.stdout_truncated);
  EXPECT_FALSE(result.stderr_truncated);
}

TEST(Subprocess, StdinDataIsDeliveredWhileOutputIsRead) {
  // `cat` stops reading once its output pipe is full, so sending all 3,000,000 bytes before
  // reading any output would leave both sides waiting for each other.
  std::string data(3'000'000, 'x');
  // Marks at uneven places make a lost or reordered block visible, which a run of equal bytes
  // would hide. At i = 997 the mark is 'j', since 997 % 26 is 9.
  for (std::size_t i = 0; i < data.size(); i += 997) {
    data[i] = static_cast<char>('a' + i % 26);
  }
  auto options = shell("cat; echo done >&2");
  options.stdin_mode = StdinMode::data;
  options.stdin_data = data;
  const auto result = run_ok(std::move(options));
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.stdout_text, data);
  // The shell gets to `echo done` only after `cat` has met the end of its input, so this also
  // shows that stdin was closed once the data had been sent.
  EXPECT_EQ(result.stderr_text, "done\n");
}

TEST(Subprocess, CaptureStopsAtTheLimitAndMarksTruncated) {
  // The middle case is the boundary: 1000 bytes under a limit of 1000 fill the buffer but lose
  // nothing, so the result is not marked. Only output beyond the limit sets the mark.
  const struct {
    const char* script;
    std::size_t limit;
    std::size_t kept;
    bool truncated;
  } cases[] = {
      {"head -c 200000 /dev/zero", 1000, 1000, true},
      {"head -c 1000 /dev/zero", 1000, 1000, false},
      {"head -c 999 /dev/zero", 1000, 999, false},
  };
  for (const auto& c : cases) {
    auto options = shell(c.script);
    options.stdout_options = OutputOptions::captured(c.limit);
    const auto result = run_ok(std::move(options));
    // Going over the limit must not harm the child. `head` can finish its 200000 bytes with code 0
    // only if the excess is still read and dropped; a closed pipe would end it with SIGPIPE.
    EXPECT_EQ(result.exit_code, 0) << c.script;
    EXPECT_EQ(result.stdout_text.size(), c.kept) << c.script;
    EXPECT_EQ(result.stdout_truncated, c.truncated) << c.script;
  }
}

TEST(Subprocess, CancelFlagStopsTheRunAndSaysCancelled) {
  CancelSource source;
  auto options = shell("echo ready; sleep 300");
  options.cancel = source.flag();
  // Setting the flag from the output callback makes sure the cancel comes while the child is
  // running, not before its start.
  options.stdout_options = OutputOptions::lines([&](std::string_view line) {
    if (line == "ready") {
      source.set();
    }
  });
  const auto result = run_ok(std::move(options));
  EXPECT_TRUE(result.cancelled);
  EXPECT_TRUE(result.killed);
  EXPECT_FALSE(result.timed_out);
  EXPECT_FALSE(result.success());

  // A flag set before the start ends the child as soon as it runs.
  auto again = shell("sleep 300");
  again.cancel = source.flag();
  EXPECT_TRUE(run_ok(std::move(again)).cancelled);
}

TEST(Subprocess, TimeoutStopsTheChild) {
  auto options = shell("sleep 300");
  options.timeout = 50ms;
  const auto result = run_ok(std::move(options));
  // `killed` is set for a timeout and a cancel alike; `timed_out` and `cancelled` tell the two
  // causes apart.
  EXPECT_TRUE(result.timed_out);
  EXPECT_TRUE(result.killed);
  EXPECT_FALSE(result.cancelled);
  EXPECT_NE(result.exit_code, 0);
}

TEST(Subprocess, GracefulKillEscalatesToSigkillWhenTermIsIgnored) {
  std::promise<void> ready;
  // The trap must stand before the `echo`: a SIGTERM sent on seeing "ready" could otherwise still
  // end the shell. An ignored signal stays ignored across exec, so `sleep` withstands it too, and
  // only the SIGKILL after the grace time ends them.
  auto options = shell("trap '' TERM; echo ready; sleep 300");
  options.kill_grace = 100ms;
  // Safe without a guard flag because the script prints a single line; another one would set the
  // promise twice.
  options.stdout_options = OutputOptions::lines([&](std::string_view) { ready.set_value(); });
  auto child = Subprocess::start(std::move(options));
  ASSERT_TRUE(child.has_value());
  ready.get_future().get();
  child->kill_group(KillMode::graceful);
  const auto& result = child->wait();
  EXPECT_TRUE(result.killed);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.term_signal, SIGKILL);
  EXPECT_EQ(result.exit_code, 128 + SIGKILL);
}

TEST(Subprocess, ExitStatusAndSignals) {
  // `term_signal` separates a child ended by a signal from one that returned the same number
  // itself: `kill -KILL $$` gives 137 with signal 9, while a plain `exit 3` gives 3 and no signal.
  const struct {
    const char* script;
    int exit_code;
    std::optional<int> signal;
  } cases[] = {
      {"exit 0", 0, std::nullopt},
      {"exit 3", 3, std::nullopt},
      {"kill -USR1 $$", 128 + SIGUSR1, SIGUSR1},
      {"kill -KILL $$", 128 + SIGKILL, SIGKILL},
  };
  for (const auto& c : cases) {
    const auto result = run_ok(shell(c.script));
    EXPECT_EQ(result.exit_code, c.exit_code) << c.script;
    EXPECT_EQ(result.term_signal, c.signal) << c.script;
    // `killed` speaks of kills made through the handle, so a signal the child sends to itself
    // leaves it false.
    EXPECT_FALSE(result.killed) << c.script;
  }
}

TEST(Subprocess, SpawnFailuresAreTheirOwnErrors) {
  ScopedTempFolder folder;
  const auto plain_file = folder.path() / "not-a-program";
  write_script(plain_file, "exit 0", false);
  const struct {
    std::string program;
    std::optional<std::filesystem::path> working_folder;
    SpawnError::Kind kind;
  } cases[] = {
      {"zorvik-no-such-program", std::nullopt, SpawnError::Kind::program_not_found},
      {(folder.path() / "missing").string(), std::nullopt, SpawnError::Kind::program_not_found},
      {plain_file.string(), std::nullopt, SpawnError::Kind::not_executable},
      {"sh", folder.path() / "no-folder", SpawnError::Kind::working_folder_missing},
  };
  for (const auto& c : cases) {
    SubprocessOptions options;
    options.program = c.program;
    options.working_folder = c.working_folder;
    const auto result = run(std::move(options));
    ASSERT_FALSE(result.has_value()) << c.program;
    EXPECT_EQ(result.error().kind, c.kind) << c.program;
    // The message names the program even when the working folder is what was missing.
    EXPECT_NE(result.error().message().find(c.program), std::string::npos);
  }
  SubprocessOptions missing;
  missing.program = "zorvik-no-such-program";
  EXPECT_EQ(run(missing).error().message(), "program `zorvik-no-such-program` was not found");
}

TEST(Subprocess, WorkingFolderAndEnvironmentAreApplied) {
  ScopedTempFolder folder;
  // `${HOME-unset}` falls back only when HOME doesn't exist; an empty HOME would print an empty
  // line. So the last line tells removing the variable from blanking it.
  auto options = shell(R"(pwd; echo "$ZORVIK_TEST_ADDED"; echo "${HOME-unset}")");
  options.working_folder = folder.path();
  options.environment.set = {{"ZORVIK_TEST_ADDED", "เพิ่ม แล้ว"}};
  options.environment.unset = {"HOME"};
  const auto result = run_ok(std::move(options));
  // `pwd` may print the path with links resolved, so the expected folder is made canonical first.
  EXPECT_EQ(result.stdout_text,
            std::filesystem::canonical(folder.path()).string() + "\nเพิ่ม แล้ว\nunset\n");

  // A full replacement: the child sees only what was given; `env` is still found on our PATH.
  SubprocessOptions replaced;
  // `env` is run directly because a shell in between could add variables of its own, such as PWD,
  // and spoil the exact match.
  replaced.program = "env";
  replaced.environment = {.inherit = false, .set = {{"ONLY", "1"}}, .unset = {}};
  replaced.stdout_options = OutputOptions::captured();
  EXPECT_EQ(run_ok(std::move(replaced)).stdout_text, "ONLY=1\n");
}

TEST(Subprocess, ProgramIsSearchedInTheChildsPathForAnExecutableFile) {
  ScopedTempFolder folder;
  std::filesystem::create_directories(folder.path() / "first");
  std::filesystem::create_directories(folder.path() / "second");
  // The earlier folder holds a file of the right name without the execute bit. The search has to
  // pass over it and go on, not stop at the first name that matches.
  write_script(folder.path() / "first" / "zorvik-tool", "echo first", false);
  write_script(folder.path() / "second" / "zorvik-tool", "echo second", true);
  const std::string path_value =
      (folder.path() / "first").string() + ":" + (folder.path() / "second").string();

  EXPECT_EQ(find_on_path("zorvik-tool", path_value), folder.path() / "second" / "zorvik-tool");
  EXPECT_EQ(find_on_path("zorvik-tool", (folder.path() / "first").string()), std::nullopt);
  EXPECT_EQ(find_in_folder("zorvik-tool", folder.path() / "second"),
            folder.path() / "second" / "zorvik-tool");
  EXPECT_EQ(find_in_folder("zorvik-tool", folder.path() / "first"), std::nullopt);
  EXPECT_EQ(find_in_folder("second", folder.path()), std::nullopt);  // a folder is no program
  // The name must be a plain file name: one with a slash is refused even though it leads to an
  // executable file.
  EXPECT_EQ(find_in_folder("second/zorvik-tool", folder.path()), std::nullopt);

  SubprocessOptions options;
  options.program = "zorvik-tool";
  options.environment.set = {{"PATH", path_value + ":/usr/bin:/bin"}};
  options.stdout_options = OutputOptions::captured();
  // The folders were added to the child's PATH alone, so this output shows that the child's value
  // is searched and not ours.
  EXPECT_EQ(run_ok(std::move(options)).stdout_text, "second\n");
}

TEST(Subprocess, LinesAreSplitOnLineFeedsAndOptionallyCarriageReturns) {
  for (const bool carriage_return_ends_line : {false, true}) {
    std::vector<std::string> lines;
    // The raw string leaves the escapes for `printf` to turn into bytes. In both modes "\r\n" is
    // one line ending, an empty line is kept, and "last" is delivered without a line feed. Only
    // the lone "\r" differs: it stays inside "b\rc" or splits it into "b" and "c".
    auto options = shell(R"(printf 'a\r\nb\rc\n\nlast')");
    options.stdout_options =
        OutputOptions::lines([&](std::string_view line) { lines.emplace_back(line); });
    options.stdout_options.carriage_return_ends_line = carriage_return_ends_line;
    run_ok(std::move(options));
    const std::vector<std::string> expected =
        carriage_return_ends_line ? std::vector<std::string>{"a", "b", "c", "", "last"}
                                  : std::vector<std::string>{"a", "b\rc", "", "last"};
    EXPECT_EQ(lines, expected) << carriage_return_ends_line;
  }
}

TEST(Subprocess, InteractiveStdinAnswersLineByLine) {
  std::mutex mutex;
  std::vector<std::string> lines;
  std::promise<void> first_line;
  SubprocessOptions options;
  options.program = "cat";
  options.stdin_mode = StdinMode::pipe;
  options.stdout_options = OutputOptions::lines([&](std::string_view line) {
    // The callback runs on another thread, as this one is blocked on the promise while the first
    // line comes in.
    std::lock_guard lock(mutex);
    lines.emplace_back(line);
    if (lines.size() == 1) {
      first_line.set_value();
    }
  });
  auto child = Subprocess::start(std::move(options));
  ASSERT_TRUE(child.has_value());
  ASSERT_TRUE(child->write_stdin("หนึ่ง\n"));
  // Waiting between the two writes shows that a line is delivered while stdin is still open, not
  // only when the child ends.
  first_line.get_future().get();
  ASSERT_TRUE(child->write_stdin("two\n"));
  child->close_stdin();
  EXPECT_FALSE(child->write_stdin("late\n"));
  EXPECT_EQ(child->wait().exit_code, 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"หนึ่ง", "two"}));
}

TEST(Subprocess, WritingToAChildThatStoppedReadingFailsWithoutEndingUs) {
  SubprocessOptions options;
  options.program = "true";
  options.stdin_mode = StdinMode::pipe;
  auto child = Subprocess::start(std::move(options));
  ASSERT_TRUE(child.has_value());
  EXPECT_EQ(child->wait().exit_code, 0);
  // `true` has exited, so nobody reads this pipe. Such a write raises SIGPIPE, which by default
  // would end the test process; the call has to come back with false instead.
  EXPECT_FALSE(child->write_stdin(std::string(1'000'000, 'x')));
}

TEST(Subprocess, ChildrenHoldOnlyTheirOwnStandardStreams) {
  SubprocessOptions reader_options;
  reader_options.program = "cat";
  reader_options.stdin_mode = StdinMode::pipe;
  auto reader = Subprocess::start(std::move(reader_options));
  ASSERT_TRUE(reader.has_value());

  // Started later, this child must not hold the first one's input open. It reports when its
  // start-up is over, since the loader opens files of its own while a program starts.
  std::promise<void> ready;
  // `read` is a shell builtin, so the child stays one process, blocked on its open stdin, while
  // its descriptors are listed.
  auto other_options = shell("echo ready; read line");
  other_options.stdin_mode = StdinMode::pipe;
  other_options.stdout_options = OutputOptions::lines([&](std::string_view) { ready.set_value(); });
  auto other = Subprocess::start(std::move(other_options));
  ASSERT_TRUE(other.has_value());
  ready.get_future().get();
  std::vector<std::string> descriptors;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(other->pid()) + "/fd")) {
    descriptors.push_back(entry.path().filename().string());
  }
  // Directory entries come in no fixed order.
  std::sort(descriptors.begin(), descriptors.end());
  EXPECT_EQ(descriptors, (std::vector<std::string>{"0", "1", "2"}));

  reader->close_stdin();
  EXPECT_EQ(reader->wait().exit_code, 0);  // would hang if `other` held the pipe
  // Its stdin was never closed, so this child is still waiting in `read` and the kill is what ends
  // it.
  other->kill_group(KillMode::immediate);
  EXPECT_TRUE(other->wait().killed);
}

TEST(Subprocess, APassedFileKeepsItsNumberAndNothingElseComesAlong) {
  const ScopedTempFolder temp;
  const auto file = temp.path() / "checked.txt";
  std::ofstream(file) << "opened once\n";
  // Opened close-on-exec, so the child can hold this number only if start() clears the flag on its
  // side.
  const int passed = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GT(passed, 2);
  // Renamed over after the open: the child reads what was opened, not what the name holds now.
  std::ofstream(temp.path() / "other.txt") << "renamed over\n";
  std::filesystem::rename(temp.path() / "other.txt", file);
  const int stray = ::open(file.c_str(), O_RDONLY);  // without close-on-exec, and not passed

  std::vector<std::string> lines;
  std::promise<void> ready;
  // `cat` inherits the descriptor from the shell and opens it again through its own /proc/self/fd.
  // That leads to the opened file itself, whatever its old name now holds.
  auto options = shell("cat /proc/self/fd/" + std::to_string(passed) + "; echo ready; read line");
  options.passed_files = {passed};
  options.stdin_mode = StdinMode::pipe;
  options.stdout_options = OutputOptions::lines([&](std::string_view line) {
    lines.emplace_back(line);
    if (line == "ready") {
      ready.set_value();
    }
  });
  auto child = Subprocess::start(std::move(options));
  ASSERT_TRUE(child.has_value());
  ready.get_future().get();
  std::vector<std::string> descriptors;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(child->pid()) + "/fd")) {
    descriptors.push_back(entry.path().filename().string());
  }
  std::sort(descriptors.begin(), descriptors.end());
  EXPECT_EQ(descriptors, (std::vector<std::string>{"0", "1", "2", std::to_string(passed)}));
  // The shell's exit code is that of `read`, which gives 0 for a full line but 1 at the end of
  // input. Closing stdin without this line would fail the check below.
  ASSERT_TRUE(child->write_stdin("done\n"));
  child->close_stdin();
  EXPECT_EQ(child->wait().exit_code, 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"opened once", "ready"}));
  // Our own descriptor keeps its close-on-exec: only the child's copy lost it.
  EXPECT_EQ(::fcntl(passed, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);

  // A standard stream or a closed descriptor is no file to pass.
  ::close(stray);
  for (const int bad : {1, stray}) {
    SubprocessOptions refused;
    // A program that would start without trouble, so the refusal can come only from the
    // descriptor.
    refused.program = "true";
    refused.passed_files = {bad};
    const auto started = Subprocess::start(std::move(refused));
    ASSERT_FALSE(started.has_value()) << bad;
    EXPECT_EQ(started.error().error, std::errc::bad_file_descriptor);
  }
  ::close(passed);
}

TEST(Subprocess, AChildEndsWhenItsParentIsKilled) {
  // The orphaned child comes to us, so its end is seen (and collected) exactly.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  // Carries the id of the `sleep`, which the helper program prints as its first line after
  // starting it.
  std::promise<pid_t> child_promise;
  bool first = true;
  SubprocessOptions options;
  options.program = ZORVIK_SUBPROCESS_PARENT_PATH;
  options.args = {"sleep", "1000"};
  options.stdout_options = OutputOptions::lines([&](std::string_view line) {
    if (std::exchange(first, false)) {
      child_promise.set_value(std::stoi(std::string(line)));
    }
  });
  auto parent = Subprocess::start(std::move(options));
  ASSERT_TRUE(parent.has_value());
  const pid_t child = child_promise.get_future().get();
  // In a group of its own, the child is out of reach of the kill that ends its parent's group.
  EXPECT_EQ(::getpgid(child), child);
  // A pidfd becomes readable when its process ends, which gives poll() something to wait on. It is
  // opened while the child is known to be running, so it can't refer to a later process with the
  // same id.
  const int child_fd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  ASSERT_GE(child_fd, 0);

  // SIGKILL leaves the parent no chance to run destructors or handlers, so the child's end can't
  // be the work of the parent's own clean-up.
  parent->kill_group(KillMode::immediate);
  EXPECT_EQ(parent->wait().term_signal, SIGKILL);

  // The kernel ends the child as the parent ends; the bound is only there to fail, not hang.
  pollfd ended{child_fd, POLLIN, 0};
  const bool child_ended = ::poll(&ended, 1, 60'000) == 1;
  ::close(child_fd);
  // A survivor is ended here, or the waitid() below would block until its 1000 seconds were over.
  if (!child_ended) {
    ::kill(child, SIGKILL);
  }
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED), 0);
  EXPECT_TRUE(child_ended) << "the child outlived its killed parent";
  // With CLD_KILLED, `si_status` holds the signal number and not an exit code.
  EXPECT_EQ(info.si_code, CLD_KILLED);
  EXPECT_EQ(info.si_status, SIGKILL);
}

TEST(Subprocess, AChildOutlivesTheThreadThatStartedIt) {
  pid_t thread_id = 0;
  // Declared outside the thread so that the handle outlives it; otherwise its destructor would
  // kill the child there.
  std::optional<Subprocess> child;
  std::thread([&] {
    // Linux ties a parent-death signal to the thread that created the child, not to the whole
    // process, so the end of this very thread is what has to be seen below.
    thread_id = ::gettid();
    SubprocessOptions options;
    options.program = "cat";
    options.stdin_mode = StdinMode::pipe;
    options.stdout_options = OutputOptions::captured();
    if (auto started = Subprocess::start(std::move(options))) {
      child.emplace(std::move(*started));
    }
  }).join();
  ASSERT_TRUE(child.has_value());
  // A thread leaves the process's task list only after its end has been dealt with in full,
  // signals to the children it was the parent of included.
  const auto task = std::filesystem::path("/proc/self/task") / std::to_string(thread_id);
  while (std::filesystem::exists(task)) {
    std::this_thread::yield();
  }

  // `cat` has been waiting on its open stdin all along, so getting the line back shows it was
  // still alive after the thread had gone.
  ASSERT_TRUE(child->write_stdin("still here\n"));
  child->close_stdin();
  const auto& result = child->wait();
  EXPECT_EQ(result.term_signal, std::nullopt);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.stdout_text, "still here\n");
}

TEST(Subprocess, BackgroundPriorityLowersOnlyTheChild) {
  SubprocessOptions options;
  // Without arguments `nice` prints the niceness it runs at, which a child inherits from us.
  options.program = "nice";
  options.stdout_options = OutputOptions::captured();
  const int normal = std::stoi(run_ok(options).stdout_text);
  options.background_priority = true;
  const int lowered = std::stoi(run_ok(options).stdout_text);
  // 19 is the highest niceness: a start at 0 gives 10, a start at 12 gives 19 and not 22.
  EXPECT_EQ(lowered, std::min(normal + 10, 19));
  options.background_priority = false;
  // Had the lowering touched this process, the third child would inherit it and print a higher
  // number than the first.
  EXPECT_EQ(std::stoi(run_ok(options).stdout_text), normal);
}

}  // namespace
}  // namespace zorvik::core
