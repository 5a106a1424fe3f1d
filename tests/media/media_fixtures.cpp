/*
 * Builds test media with the real ffmpeg and puts shell wrappers in front of ffmpeg and ffprobe
 * for the code under test. A global test environment creates the wrapper folder before the first
 * test, points ZORVIK_FFMPEG_DIR at it and deletes it after the last. Each wrapper logs its run
 * and then obeys control files, so all shared state lives in that folder and reaches child
 * processes too. Tests set a behaviour, run the code, then read the logs; reset() clears both.
 * Further helpers watch processes through /proc.
 */
#include "media/media_fixtures.hpp"

#include "core/subprocess.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace zorvik::media::testing {
namespace {

namespace fs = std::filesystem;

// Must be the same character as sep in the wrapper script. Logged arguments may contain neither it
// nor a newline, since the log is split at both.
constexpr char kSeparator = '\037';

fs::path real_program(std::string_view name) {
  auto found = core::find_on_path(name);
  if (!found) {
    throw std::runtime_error("the real " + std::string(name) + " is not on PATH");
  }
  return *found;
}

// A file that cannot be opened reads as empty text. The log readers and read_proc_stat() rely on
// this for a log not yet written or a process already gone.
std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_text(const fs::path& file, std::string_view text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) {
    throw std::runtime_error("cannot write " + file.string());
  }
}

std::string seconds_text(double seconds) {
  std::ostringstream out;
  out << seconds;
  return out.str();
}

// Empty fields are kept, so "a,,b" gives three parts and an empty argument survives in the log. An
// empty line gives one empty part, never none.
std::vector<std::string> split(std::string_view line, char separator) {
  std::vector<std::string> parts;
  while (true) {
    const auto at = line.find(separator);
    parts.emplace_back(line.substr(0, at));
    if (at == std::string_view::npos) {
      return parts;
    }
    line.remove_prefix(at + 1);
  }
}

// Fills the folder, tool name and real program into the script. They land inside single quotes, so
// none of them may contain a single quote.
std::string wrapper_script(const fs::path& folder, std::string_view tool, const fs::path& real) {
  // The logged pid is the shell's own. With exec the shell becomes the real tool or the sleep, so
  // the pid stays valid for it; hang_with_child keeps the shell as a parent and logs the child's
  // pid apart. A .when file limits the mode to runs that have one argument equal to its text, and
  // other runs go to the real tool. folder_output takes the last argument as the output path and
  // leaves a folder there, yet exits with 0.
  std::string script = R"SH(#!/bin/sh
# Test stand-in: logs the run, then does what the control files of its folder say.
dir='@DIR@'
tool='@TOOL@'
sep=$(printf '\037')
line="$$$sep$(nice)$sep$tool"
for arg in "$@"; do line="$line$sep$arg"; done
printf '%s\n' "$line" >> "$dir/runs.log"
mode=real
if [ -f "$dir/$tool.mode" ]; then mode=$(cat "$dir/$tool.mode"); fi
if [ -f "$dir/$tool.when" ]; then
  want=$(cat "$dir/$tool.when")
  hit=no
  for arg in "$@"; do if [ "$arg" = "$want" ]; then hit=yes; fi; done
  if [ "$hit" = no ]; then mode=real; fi
fi
case "$mode" in
  scripted)
    if [ -f "$dir/$tool.stdout" ]; then cat "$dir/$tool.stdout"; fi
    if [ -f "$dir/$tool.stderr" ]; then cat "$dir/$tool.stderr" >&2; fi
    exit "$(cat "$dir/$tool.exit")" ;;
  hang)
    exec sleep 100000 ;;
  hang_with_child)
    sleep 100000 &
    printf '%s\n' "$!" >> "$dir/children.log"
    wait
    exit 1 ;;
  folder_output)
    for out in "$@"; do :; done
    rm -f "${out#file:}"
    mkdir -p "${out#file:}"
    exit 0 ;;
  stuck_progress)
    while :; do
      printf 'frame=0\nout_time_us=0\nout_time=00:00:00.000000\nprogress=continue\n'
      sleep 0.5
    done ;;
esac
exec '@REAL@' "$@"
)SH";
  // Replaces the first match only, which is enough as each marker stands once in the script. A
  // marker that is missing would make replace() throw.
  const auto replace = [&script](std::string_view marker, const std::string& value) {
    script.replace(script.find(marker), marker.size(), value);
  };
  replace("@DIR@", folder.string());
  replace("@TOOL@", std::string(tool));
  replace("@REAL@", real.string());
  return script;
}

// Created on first use; the environment below makes that happen before the first test.
struct ProcessFake {
  // Must stay declared before the wrapper folder: members are built in this order, and the
  // wrappers are written into this directory.
  zorvik::testing::ScopedTempFolder temp;
  FakeFfmpegFolder folder{temp.path()};
  // The body runs after both members are built, so the variable never names a folder without its
  // wrappers.
  ProcessFake() { ::setenv("ZORVIK_FFMPEG_DIR", temp.path().c_str(), 1); }
};

// A static inside the function is ready whenever it is first asked for, even during static
// initialisation. The slot is handed out by reference so that it can be filled on first use and
// emptied at teardown.
std::unique_ptr<ProcessFake>& process_fake_slot() {
  static std::unique_ptr<ProcessFake> slot;
  return slot;
}

// Teardown destroys the folder explicitly, before static destruction starts.
class FakeFfmpegEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { process_fake_ffmpeg(); }
  void TearDown() override { process_fake_slot().reset(); }
};

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// pointer, so it must not be deleted here.
[[maybe_unused]] const ::testing::Environment* const kFakeFfmpegEnvironment =
    ::testing::AddGlobalTestEnvironment(new FakeFfmpegEnvironment);

// The state letter of /proc/<pid>/stat and the process group, or nothing when it is gone.
struct ProcStat {
  char state = '?';
  pid_t group = 0;
};
// The program name stands in parentheses and may itself hold spaces or a ")", so the fields are
// read after the last one. "42 (a) b) S 1 40" gives state S, parent 1 and group 40. Unreadable or
// short text gives nothing.
std::optional<ProcStat> read_proc_stat(const fs::path& stat_file) {
  const std::string text = read_text(stat_file);
  const auto close = text.rfind(')');
  if (close == std::string::npos) {
    return std::nullopt;
  }
  std::istringstream fields(text.substr(close + 1));
  ProcStat stat;
  pid_t parent = 0;
  fields >> stat.state >> parent >> stat.group;
  if (!fields) {
    return std::nullopt;
  }
  return stat;
}

}  // namespace

// Searched once and kept. The wrappers are announced through ZORVIK_FFMPEG_DIR and not through
// PATH, so this still finds the real program.
fs::path real_ffmpeg() {
  static const fs::path path = real_program("ffmpeg");
  return path;
}

fs::path real_ffprobe() {
  static const fs::path path = real_program("ffprobe");
  return path;
}

// Decodes the first audio stream to nowhere and takes the peak from the report that astats logs at
// the end. The log level must stay at its default here, as the report is an ordinary info message
// on stderr.
double audio_peak_db(const fs::path& file) {
  core::SubprocessOptions options;
  options.program = real_ffmpeg().string();
  options.args = {
      "-hide_banner", "-nostdin",    "-nostats",
      "-i",           file.string(), "-map",
      "0:a:0",        "-af",         "astats=measure_perchannel=none:measure_overall=Peak_level",
      "-f",           "null",        "-"};
  options.stderr_options = core::OutputOptions::captured();
  const auto result = core::run(std::move(options));
  if (!result || !result->success()) {
    throw std::runtime_error("measuring the peak of " + file.string() + " failed");
  }
  const std::string label = "Peak level dB: ";
  // Searched from the end, so that the last report counts.
  const auto at = result->stderr_text.rfind(label);
  if (at == std::string::npos) {
    throw std::runtime_error("ffmpeg gave no peak level for " + file.string());
  }
  const std::string level = result->stderr_text.substr(at + label.size(), 16);
  // Digital silence has no finite peak. For other levels stod stops at the first character after
  // the number, so the extra text in the slice does no harm.
  return level.starts_with("-inf") ? -std::numeric_limits<double>::infinity() : std::stod(level);
}

// Throws both when ffmpeg cannot start and when it exits with a failure, so callers need no check
// of their own. The given arguments follow the common ones; -y lets a fixture overwrite a file,
// and -nostdin keeps ffmpeg from waiting for input.
void run_real_ffmpeg(const std::vector<std::string>& args) {
  core::SubprocessOptions options;
  options.program = real_ffmpeg().string();
  options.args = {"-hide_banner", "-nostdin", "-y", "-loglevel", "error"};
  options.args.insert(options.args.end(), args.begin(), args.end());
  options.stderr_options = core::OutputOptions::captured(64 * 1024);
  auto result = core::run(std::move(options));
  if (!result) {
    throw std::runtime_error("ffmpeg did not start: " + result.error().message());
  }
  if (!result->success()) {
    throw std::runtime_error("ffmpeg failed: " + result->stderr_text);
  }
}

// The order of the arguments matters to ffmpeg: all inputs first, then the output options, then
// the file. At least one of video and audio must be asked for, or there is no input and the run
// throws.
fs::path make_clip(const fs::path& file, const ClipOptions& options) {
  std::vector<std::string> args;
  const std::string seconds = seconds_text(options.seconds);
  if (options.video) {
    args.insert(args.end(),
                {"-f", "lavfi", "-i",
                 "testsrc2=size=" + std::to_string(options.width) + "x" +
                     std::to_string(options.height) + ":rate=" + std::to_string(options.rate)});
  }
  if (options.audio) {
    args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000"});
  }
  // Both generated sources are endless; this output limit is what ends the clip.
  args.insert(args.end(), {"-t", seconds});
  if (options.video) {
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
  }
  if (options.audio) {
    args.insert(args.end(), {"-c:a", "aac"});
  }
  args.push_back(file.string());
  run_real_ffmpeg(args);
  return file;
}

fs::path make_rotated_clip(const fs::path& file, std::uint32_t width, std::uint32_t height,
                           int rotate_tag) {
  // The plain clip needs a name of its own, because ffmpeg cannot read and write the same file in
  // one run.
  const fs::path plain = file.parent_path() / (file.stem().string() + ".plain.mp4");
  make_clip(plain, {.width = width, .height = height, .seconds = 0.4, .audio = false});
  // Copying with the old tag makes the muxer write a display matrix.
  run_real_ffmpeg({"-i", plain.string(), "-c", "copy", "-metadata:s:v:0",
                   "rotate=" + std::to_string(rotate_tag), file.string()});
  fs::remove(plain);
  return file;
}

// Pixels are 4/3 as wide as high, so the stored 1440x1080 is shown as 1920x1080. 0.12 s at 25
// frames a second makes three frames.
fs::path make_anamorphic_clip(const fs::path& file) {
  run_real_ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=1440x1080:rate=25", "-t", "0.12", "-vf",
                   "setsar=4/3", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                   file.string()});
  return file;
}

// The cover becomes a video stream marked attached_pic, so the file has a picture stream although
// it is only sound. Both inputs are mapped by hand to make sure that the two streams are kept.
fs::path make_mp3_with_cover(const fs::path& file, double seconds) {
  const fs::path cover = file.parent_path() / (file.stem().string() + ".cover.png");
  run_real_ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x64", "-frames:v", "1", cover.string()});
  run_real_ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=" + seconds_text(seconds),
                   "-i", cover.string(), "-map", "0", "-map", "1", "-c:a", "libmp3lame", "-c:v",
                   "png", "-disposition:v", "attached_pic", "-id3v2_version", "3", file.string()});
  fs::remove(cover);
  return file;
}

// Only the tags say HDR: the picture is the usual 8-bit test pattern, labelled with the PQ curve
// and BT.2020 colours, with no conversion of its pixels.
fs::path make_hdr_clip(const fs::path& file) {
  run_real_ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25", "-t", "0.2", "-c:v",
                   "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-color_trc",
                   "smpte2084", "-color_primaries", "bt2020", "-colorspace", "bt2020nc",
                   file.string()});
  return file;
}

// The sine source is mono; -ac spreads it over the number of channels asked for.
fs::path make_wav(const fs::path& file, double seconds, std::uint32_t sample_rate,
                  std::uint32_t channels) {
  run_real_ffmpeg({"-f", "lavfi", "-i",
                   "sine=frequency=440:sample_rate=" + std::to_string(sample_rate) +
                       ":duration=" + seconds_text(seconds),
                   "-ac", std::to_string(channels), "-c:a", "pcm_s16le", file.string()});
  return file;
}

// Plain magenta and a 1 kHz tone are easy to tell from the other fixtures, which use a test
// pattern and 440 Hz. The container is named with -f, so the ending of the file does not matter.
fs::path make_other_clip(const fs::path& file) {
  run_real_ffmpeg({"-f", "lavfi", "-i", "color=c=0xFF00FF:size=64x48:rate=25:duration=2", "-f",
                   "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=2", "-c:v",
                   "mpeg2video", "-q:v", "2", "-c:a", "mp2", "-f", "mpegts", file.string()});
  return file;
}

// Writes four scripts under seven endings each, 28 files in all, and labels each with its file
// name. The relative ones name only the last part of the other clip's path, and such a name is
// resolved against the script's own folder, so that clip must lie in the same folder.
std::vector<Disguise> make_disguises(const fs::path& folder, const fs::path& other) {
  const std::string relative = other.filename().string();
  const std::string absolute = "file:" + fs::absolute(other).string();
  const auto playlist = [](const std::string& entry) {
    return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n" + entry +
           "\n#EXT-X-ENDLIST\n";
  };
  // The kind comes first in each label, so a test can select or leave out a whole kind by prefix.
  const std::pair<std::string, std::string> kinds[] = {
      {"hls-relative", playlist(relative)},
      {"hls-absolute", playlist(absolute)},
      {"concat-relative", "ffconcat version 1.0\nfile " + relative + "\n"},
      {"concat-absolute", "ffconcat version 1.0\nfile '" + absolute + "'\n"},
  };
  std::vector<Disguise> out;
  for (const auto& [kind, text] : kinds) {
    for (const char* ext : {"png", "jpg", "webp", "mp4", "mov", "wav", "mp3"}) {
      Disguise disguise{kind + "." + ext, folder / (kind + "." + ext)};
      std::ofstream(disguise.file, std::ios::binary) << text;
      out.push_back(std::move(disguise));
    }
  }
  return out;
}

// Gives a path that opens like a file but never delivers a byte. Because this object holds a write
// end open, a reader waits and does not see an end of file.
StalledFifo::StalledFifo(fs::path path) : path_(std::move(path)) {
  if (::mkfifo(path_.c_str(), 0600) != 0) {
    throw std::runtime_error("mkfifo failed");
  }
  // Opened for reading and writing so the open does not wait for a reader; nothing is written.
  write_fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
  if (write_fd_ < 0) {
    throw std::runtime_error("cannot open the fifo");
  }
}

// Closing the descriptor comes first and lets a reader that still waits reach the end of file.
// Removal ignores errors, as a destructor must not throw.
StalledFifo::~StalledFifo() {
  if (write_fd_ >= 0) {
    ::close(write_fd_);
  }
  std::error_code ignored;
  fs::remove(path_, ignored);
}

// The old value is copied before the change, since setenv may invalidate the pointer from getenv.
// No value given means that the variable is unset for the scope.
ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) {
    previous_ = old;
  }
  if (value) {
    ::setenv(name_.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

// A variable that was not set before is removed again, not left empty. Two scopes for the same
// name must end in reverse order to restore the first value.
ScopedEnv::~ScopedEnv() {
  if (previous_) {
    ::setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

FakeBehaviour FakeBehaviour::failing(int exit_code, std::string stderr_text) {
  FakeBehaviour behaviour;
  behaviour.mode = Mode::scripted;
  behaviour.exit_code = exit_code;
  behaviour.stderr_text = std::move(stderr_text);
  return behaviour;
}

FakeBehaviour FakeBehaviour::printing(std::string stdout_text) {
  FakeBehaviour behaviour;
  behaviour.mode = Mode::scripted;
  behaviour.stdout_text = std::move(stdout_text);
  return behaviour;
}

FakeBehaviour FakeBehaviour::hanging() {
  FakeBehaviour behaviour;
  behaviour.mode = Mode::hang;
  return behaviour;
}

// The folder must exist already. A fresh folder has no control files, so both wrappers pass each
// run on to the real tool until told otherwise.
FakeFfmpegFolder::FakeFfmpegFolder(fs::path folder) : folder_(std::move(folder)) {
  for (const auto& [tool, real] :
       {std::pair{"ffmpeg", real_ffmpeg()}, {"ffprobe", real_ffprobe()}}) {
    const auto file = folder_ / tool;
    write_text(file, wrapper_script(folder_, tool, real));
    // The script is started as a program, so it needs the execute bit.
    fs::permissions(file, fs::perms::owner_all);
  }
}

// Wrappers read the control files when they start: a change affects later runs, while one that
// already hangs keeps hanging. Several files are written one after another, so call this while no
// wrapper is starting.
void FakeFfmpegFolder::behave(std::string_view tool, const FakeBehaviour& behaviour) {
  const std::string base = (folder_ / tool).string();
  std::string mode;
  // These words must match the case labels of the script; a word it does not know would fall
  // through to the real tool.
  switch (behaviour.mode) {
    case FakeBehaviour::Mode::real:
      mode = "real";
      break;
    case FakeBehaviour::Mode::scripted:
      mode = "scripted";
      break;
    case FakeBehaviour::Mode::hang:
      mode = "hang";
      break;
    case FakeBehaviour::Mode::hang_with_child:
      mode = "hang_with_child";
      break;
    case FakeBehaviour::Mode::stuck_progress:
      mode = "stuck_progress";
      break;
    case FakeBehaviour::Mode::folder_output:
      mode = "folder_output";
      break;
  }
  write_text(base + ".mode", mode);
  write_text(base + ".exit", std::to_string(behaviour.exit_code));
  write_text(base + ".stdout", behaviour.stdout_text);
  write_text(base + ".stderr", behaviour.stderr_text);
  std::error_code ignored;
  // A condition from an earlier call has to go, or it would silently limit the new behaviour as
  // well.
  fs::remove(base + ".when", ignored);
  if (behaviour.only_with_arg) {
    write_text(base + ".when", *behaviour.only_with_arg);
  }
}

// Puts both tools back to the default behaviour and deletes the logs, so that later counts start
// at zero. A log that does not exist yet is no error.
void FakeFfmpegFolder::reset() {
  for (const std::string tool : {"ffmpeg", "ffprobe"}) {
    behave(tool, FakeBehaviour{});
  }
  std::error_code ignored;
  fs::remove(folder_ / "runs.log", ignored);
  fs::remove(folder_ / "children.log", ignored);
}

// Parses the log anew at each call. A line holds the pid, the nice value and the tool, then the
// arguments: "812", "10", "ffmpeg", "-i", "a.mp4" gives a run with two arguments. Runs come in the
// order in which they were logged.
std::vector<FakeRun> FakeFfmpegFolder::runs() const {
  std::vector<FakeRun> runs;
  std::istringstream log(read_text(folder_ / "runs.log"));
  for (std::string line; std::getline(log, line);) {
    auto fields = split(line, kSeparator);
    // The three leading fields are read by index below, so a shorter line has to be skipped.
    if (fields.size() < 3) {
      continue;
    }
    FakeRun run;
    run.pid = static_cast<pid_t>(std::stol(fields[0]));
    run.nice = std::stoi(fields[1]);
    run.tool = fields[2];
    run.args.assign(fields.begin() + 3, fields.end());
    runs.push_back(std::move(run));
  }
  return runs;
}

// runs() returns a fresh list, so its entries can be moved out without changing what the next call
// sees.
std::vector<FakeRun> FakeFfmpegFolder::runs_of(std::string_view tool) const {
  std::vector<FakeRun> matching;
  for (auto& run : runs()) {
    if (run.tool == tool) {
      matching.push_back(std::move(run));
    }
  }
  return matching;
}

// Only the hang_with_child mode writes this log; with no such run the list is empty.
std::vector<pid_t> FakeFfmpegFolder::child_pids() const {
  std::vector<pid_t> pids;
  std::istringstream log(read_text(folder_ / "children.log"));
  for (std::string line; std::getline(log, line);) {
    if (!line.empty()) {
      pids.push_back(static_cast<pid_t>(std::stol(line)));
    }
  }
  return pids;
}

// Waits until at least this many children have been logged, since the wrapper starts them at its
// own pace. Entries since the last reset() count, ended children included. Gives up with false
// after 60 seconds.
bool FakeFfmpegFolder::children_reach(std::size_t count) const {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (child_pids().size() < count) {
    if (std::chrono::steady_clock::now() > limit) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Creates the folder if no one has asked for it yet. The reference is valid until the
// environment's teardown.
FakeFfmpegFolder& process_fake_ffmpeg() {
  auto& slot = process_fake_slot();
  if (!slot) {
    slot = std::make_unique<ProcessFake>();
  }
  return slot->folder;
}

bool process_exists(pid_t pid) {
  // A zombie has ended; only its parent's bookkeeping is left.
  const auto stat = read_proc_stat(fs::path("/proc") / std::to_string(pid) / "stat");
  return stat && stat->state != 'Z';
}

// Looks through the numeric names in /proc for a living member of the group. A process may end
// between the listing and the read; it then has no readable stat and is passed over. Zombies do
// not count, as in process_exists().
bool process_group_exists(pid_t group) {
  std::error_code error;
  for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
    const auto name = it->path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    const auto stat = read_proc_stat(it->path() / "stat");
    if (stat && stat->group == group && stat->state != 'Z') {
      return true;
    }
  }
  return false;
}

// A killed process needs a moment to disappear, so this polls for up to 30 seconds before it
// reports that the group is still there.
bool process_group_ends(pid_t group) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (process_group_exists(group)) {
    if (std::chrono::steady_clock::now() > limit) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Runs ffmpeg with progress reports on and reduces the result to the kept end of stderr, or passes
// the error on unchanged.
core::Result<std::string> run_with_progress(std::vector<std::string> args, std::string_view step,
                                            const core::CancelFlag& cancel, RunPriority priority,
                                            std::size_t stderr_keep,
                                            std::function<void(double seconds)> on_progress) {
  FfmpegRun run;
  run.args = std::move(args);
  run.step = std::string(step);
  run.cancel = cancel;
  run.progress = true;
  run.on_progress = std::move(on_progress);
  run.priority = priority;
  run.stderr_keep = stderr_keep;
  auto output = run_ffmpeg(run);
  if (!output) {
    return std::unexpected(std::move(output.error()));
  }
  // The explicit move is needed: a member of a local object is not moved on return by itself.
  return std::move(output->stderr_tail);
}

}  // namespace zorvik::media::testing
