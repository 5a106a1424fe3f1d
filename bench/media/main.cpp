// zorvik-bench-media: media_import, media_probe and media_project_thumb through the test host
// against the very ffmpeg/ffprobe commands they run, replayed one after another and side by side.
//   zorvik-bench-media --testhost BIN --work DIR --wrappers DIR --clip LABEL=PATH...
// The commands are learnt once per clip from a host whose ffmpeg folder (ZORVIK_FFMPEG_DIR) holds
// wrappers that log each command line (NUL-separated, to $ZORVIK_BENCH_TOOL_LOG) and run the real
// program; the timed runs use the real programs directly.
#include "common/host_process.hpp"
#include "common/http_client.hpp"
#include "common/stats.hpp"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorvik::bench {
namespace {

namespace fs = std::filesystem;
using Command = std::vector<std::string>;  // program name, then its arguments

// The commands logged since the last call, oldest first; the log is emptied.
std::vector<Command> take_logged(const fs::path& log) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(log)) {
    files.push_back(entry.path());
  }
  // Directory iteration has no defined order, so the order of the commands rests on the file names
  // sorting by age.
  std::ranges::sort(files);
  std::vector<Command> commands;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Command command;
    std::size_t at = 0;
    // Each argument ends at its NUL: "ffprobe\0-v\0" gives "ffprobe" from 0 to 7 and "-v" from 8
    // to 10, then `at` is 11, the size, and no empty argument is added. Empty arguments in the
    // middle are kept. If the last NUL is absent, substr clamps the overlong count and the rest
    // becomes the final argument.
    while (at < text.size()) {
      const std::size_t end = text.find('\0', at);
      command.push_back(text.substr(at, end - at));
      at = end == std::string::npos ? text.size() : end + 1;
    }
    commands.push_back(std::move(command));
    // Removed once read, so the next call sees only what the next request logs.
    fs::remove(file);
  }
  return commands;
}

// The command with its outputs moved from the project's `media` and `render` folders to the
// same folders under `to` (created), so a replay writes beside nothing of the host's.
Command retarget(Command command, const fs::path& project, const fs::path& to) {
  // Matching is by plain text, so `project` must be spelt as the host spelt it in its commands.
  // Arguments outside the two folders, such as the linked clip.mp4, stay as they are and are still
  // read from the learnt project.
  for (auto& arg : command) {
    for (const char* folder : {"media", "render"}) {
      const std::string from = (project / folder).string();
      const std::string into = (to / folder).string();
      // Each pass replaces one occurrence, so an argument naming several outputs is moved in full.
      // The loop ends only because `into` does not contain `from`; a destination inside the source
      // folder would match for ever.
      for (std::size_t at; (at = arg.find(from)) != std::string::npos;) {
        arg.replace(at, from.size(), into);
        // Everything from the match to the end of the argument is taken as one path, which skips
        // any prefix before it. Its parent is made here, ahead of the timed replay.
        const std::string path = arg.substr(at);
        fs::create_directories(fs::path(path).parent_path());
      }
    }
  }
  return command;
}

// Starts the command without waiting; the caller hands the pid to wait_ok, which reaps it.
pid_t spawn(const Command& command) {
  // Read before the fork so the child can compare it with its own parent.
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers only a parent that dies after prctl. If the bench went away between
    // fork and that call, the child has a new parent by now and must leave by itself.
    if (::getppid() != parent) {
      ::_exit(1);
    }
    // Tool output would otherwise mix with the bench's results, and a tool reading stdin could
    // take the terminal's input.
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    std::vector<char*> argv;
    for (const auto& arg : command) {
      argv.push_back(const_cast<char*>(arg.c_str()));
    }
    // execvp needs a null-terminated array. It returns only on failure; _exit then ends the child
    // without flushing stdio buffers copied from the bench, and 127 reaches wait_ok as a failed
    // command.
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

void wait_ok(pid_t pid, const Command& command) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Death by a signal counts as failure too, so a replay that broke off early never passes for a
  // fast one.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string line;
    for (const auto& arg : command) {
      line += arg + " ";
    }
    throw std::runtime_error("a floor command failed: " + line);
  }
}

double one_after_another(const std::vector<Command>& commands) {
  const auto t = Clock::now();
  for (const auto& command : commands) {
    wait_ok(spawn(command), command);
  }
  return millis_since(t);
}

double side_by_side(const std::vector<Command>& commands) {
  const auto t = Clock::now();
  std::vector<pid_t> children;
  for (const auto& command : commands) {
    children.push_back(spawn(command));
  }
  // The order of waiting doesn't matter, as the clock stops after the last child: commands of 300,
  // 900 and 500 ms take about 900 ms here if they don't slow each other, against 1,700 ms in
  // sequence.
  for (std::size_t i = 0; i < children.size(); ++i) {
    wait_ok(children[i], commands[i]);
  }
  return millis_since(t);
}

double call(HttpClient& client, std::string_view command, const nlohmann::json& args) {
  const auto t = Clock::now();
  const auto reply = invoke(client, command, args.dump());
  // Taken before the reply is checked, so the check is not part of the figure.
  const double ms = millis_since(t);
  if (reply.status != 200 || !reply.body.starts_with(R"({"ok":true)")) {
    throw std::runtime_error(std::string(command) + " failed: " + reply.body.substr(0, 400));
  }
  return ms;
}

struct Clip {
  std::string label;
  fs::path path;
};

// Kept per request, so each request is later compared with its own commands only.
struct Learnt {
  std::vector<Command> import;
  std::vector<Command> probe;
  std::vector<Command> thumb;
};

fs::path project_folder(const fs::path& projects, const std::string& id, const fs::path& clip) {
  const fs::path folder = projects / id;
  fs::create_directories(folder / "media");
  // A link costs no copy of the clip, but it needs both folders on one filesystem and throws if
  // `id` already holds a clip.mp4.
  fs::create_hard_link(clip, folder / "clip.mp4");
  return folder;
}

nlohmann::json import_args(const fs::path& project, const fs::path& clip) {
  // The inner braces make `paths` an array of one string, not a bare string.
  return {{"projectDir", project.string()}, {"paths", {clip.string()}}};
}

nlohmann::json thumb_args(const fs::path& project) {
  return {
      {"projectDir", project.string()}, {"video", (project / "clip.mp4").string()}, {"at", 1.0}};
}

void bench_clip(const fs::path& testhost, const fs::path& work, const fs::path& wrappers,
                const Clip& clip) {
  const fs::path root = work / ("host-" + clip.label);
  const fs::path projects = host_projects_root(root);
  const fs::path log = work / ("log-" + clip.label);
  fs::create_directories(log);

  // The commands the host runs for this clip.
  const fs::path learnt_project = project_folder(projects, "learn", clip.path);
  Learnt learnt;
  {
    auto env = host_env(root);
    env["ZORVIK_FFMPEG_DIR"] = wrappers.string();
    env["ZORVIK_BENCH_TOOL_LOG"] = log.string();
    HostProcess host(testhost, env);
    HttpClient client(host.port());
    // The log is emptied after each request; that alone tells which request a command belongs to,
    // so calls and reads must alternate.
    call(client, "media_import", import_args(learnt_project, clip.path));
    learnt.import = take_logged(log);
    call(client, "media_probe", {{"path", clip.path.string()}});
    learnt.probe = take_logged(log);
    call(client, "media_project_thumb", thumb_args(learnt_project));
    learnt.thumb = take_logged(log);
  }
  std::fprintf(stderr,
               "%s: media_import runs %zu commands, media_probe %zu, media_project_thumb %zu\n",
               clip.label.c_str(), learnt.import.size(), learnt.probe.size(), learnt.thumb.size());
  for (const auto& command : learnt.import) {
    std::string line;
    for (const auto& arg : command) {
      line += arg + " ";
    }
    std::fprintf(stderr, "    %s\n", line.c_str());
  }

  // Started without the two extra variables, after the learning host has gone out of scope, so
  // logging adds nothing to the timed runs.
  HostProcess host(testhost, host_env(root));
  HttpClient client(host.port());
  const int runs = quick() ? 2 : 3;
  std::vector<double> ours;
  std::vector<double> sequential;
  std::vector<double> parallel;
  std::vector<double> probe_ours;
  std::vector<double> probe_floor;
  std::vector<double> thumb_ours;
  std::vector<double> thumb_floor;
  for (int r = 0; r < runs; ++r) {
    const std::string id = "run-" + std::to_string(r);
    // A new folder per run, so an import never meets the results of an earlier one.
    const fs::path project = project_folder(projects, id, clip.path);
    ours.push_back(call(client, "media_import", import_args(project, clip.path)));
    fs::remove_all(project / "media");
    fs::create_directories(project / "media");

    std::vector<Command> floor;
    for (const auto& command : learnt.import) {
      // Separate "-a" and "-b" folders keep the second replay from finding the first one's
      // outputs. Retargeting, with its folder creation, is finished before either clock starts.
      floor.push_back(retarget(command, learnt_project, work / "floor" / (id + "-a")));
    }
    sequential.push_back(one_after_another(floor));
    floor.clear();
    for (const auto& command : learnt.import) {
      floor.push_back(retarget(command, learnt_project, work / "floor" / (id + "-b")));
    }
    parallel.push_back(side_by_side(floor));
    fs::remove_all(work / "floor");

    probe_ours.push_back(call(client, "media_probe", {{"path", clip.path.string()}}));
    // Replayed as learnt: the probe was given the clip's own path, the same in every run.
    probe_floor.push_back(one_after_another(learnt.probe));

    thumb_ours.push_back(call(client, "media_project_thumb", thumb_args(project)));
    floor.clear();
    for (const auto& command : learnt.thumb) {
      floor.push_back(retarget(command, learnt_project, work / "floor" / id));
    }
    thumb_floor.push_back(one_after_another(floor));
    fs::remove_all(work / "floor");
    // Drops only the hard link; the clip itself stays under its own path.
    fs::remove_all(project);
  }
  const std::string name = "media_import " + clip.label;
  log_samples(name + " ours", ours, "ms");
  log_samples(name + " one after another", sequential, "ms");
  log_samples(name + " side by side", parallel, "ms");
  // The import goal is held against the side-by-side replay: 1,200 ms against 1,000 ms is 1.2x and
  // meets it. The sequential figure is shown for comparison, with no goal.
  row(name, median(ours), median(parallel), "ms", "<= 1.3x");
  row(name + ", vs one after another", median(ours), median(sequential), "ms", "-");
  row("media_probe " + clip.label, median(probe_ours), median(probe_floor), "ms", "-");
  row("media_project_thumb " + clip.label, median(thumb_ours), median(thumb_floor), "ms", "-");
  fs::remove_all(root);
}

int run(int argc, char** argv) {
  fs::path testhost;
  fs::path work;
  fs::path wrappers;
  std::vector<Clip> clips;
  // Arguments are read in pairs; a last flag without a value is ignored, and an unknown flag is
  // skipped along with its value.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--testhost") {
      testhost = value;
    } else if (flag == "--work") {
      work = value;
    } else if (flag == "--wrappers") {
      wrappers = value;
    } else if (flag == "--clip" && value.find('=') != std::string::npos) {
      // Split at the first "=", so the path may hold more of them: "a=/x/y=z.mp4" gives label "a"
      // and path "/x/y=z.mp4".
      clips.push_back({value.substr(0, value.find('=')), value.substr(value.find('=') + 1)});
    }
  }
  if (testhost.empty() || work.empty() || wrappers.empty() || clips.empty()) {
    std::fprintf(stderr,
                 "usage: %s --testhost BIN --work DIR --wrappers DIR --clip LABEL=PATH...\n",
                 argv[0]);
    return 2;
  }
  for (const auto& clip : clips) {
    // canonical makes the folder absolute and free of symlinks, which the textual matching in
    // retarget relies on; it throws if the folder doesn't exist.
    bench_clip(testhost, fs::canonical(work), wrappers, clip);
  }
  return 0;
}

}  // namespace
}  // namespace zorvik::bench

// Exits with 2 for bad usage and 1 when a request, a replayed command or a file operation throws;
// clips after the failing one are not run.
int main(int argc, char** argv) {
  try {
    return zorvik::bench::run(argc, argv);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "zorvik-bench-media: %s\n", failure.what());
    return 1;
  }
}
