// Shared helpers of the media tests: small media made by the real ffmpeg (test pattern and tone
// clips, rotated, anamorphic, HDR-tagged, MP3 with cover art), a FIFO that never delivers, and
// a fake-ffmpeg folder.
//
// Every test binary that links media_fixtures.cpp runs all its ffmpeg and ffprobe through one
// process-wide fake folder: before the first test, ZORVIK_FFMPEG_DIR is set to it, so the
// engine's cached tool look-up finds the wrappers there. Each wrapper logs its run and then, by
// default, becomes the real program (exec, same pid), so results are real; a test switches one
// tool to failing or hanging with `behave` and counts runs with `runs`. `MediaTest` resets the
// folder before each test.
#pragma once

#include "core/scoped_temp_folder.hpp"
#include "media/ffmpeg_runner.hpp"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::media::testing {

// The real programs (from PATH), for making media and for comparisons.
std::filesystem::path real_ffmpeg();
std::filesystem::path real_ffprobe();

// Runs the real ffmpeg with "-hide_banner -nostdin -y -loglevel error" and `args`; throws
// std::runtime_error with its standard error when it fails.
void run_real_ffmpeg(const std::vector<std::string>& args);

// The highest sample level of the first audio stream of `file`, in dBFS, as ffmpeg's astats
// filter measures it; throws std::runtime_error when ffmpeg cannot say.
double audio_peak_db(const std::filesystem::path& file);

struct ClipOptions {
  std::uint32_t width = 160;
  std::uint32_t height = 90;
  double seconds = 1.0;
  std::uint32_t rate = 25;
  bool video = true;  // testsrc2, H.264
  bool audio = true;  // 440 Hz sine, AAC
};

// An MP4 (or whatever `file`'s extension says) made from testsrc2 and sine.
std::filesystem::path make_clip(const std::filesystem::path& file, const ClipOptions& options = {});

// An MP4 whose video carries a display rotation: `rotate_tag` is the old clockwise tag (270
// makes the display matrix say -90, as an upright phone video does).
std::filesystem::path make_rotated_clip(const std::filesystem::path& file,
                                        std::uint32_t width = 192, std::uint32_t height = 108,
                                        int rotate_tag = 270);

// 1440×1080 stored pixels with a 4:3 sample aspect ratio (displays as 1920×1080), few frames.
std::filesystem::path make_anamorphic_clip(const std::filesystem::path& file);

// An MP3 tone with a PNG cover as an attached picture.
std::filesystem::path make_mp3_with_cover(const std::filesystem::path& file, double seconds = 1.0);

// H.264 tagged with the PQ (smpte2084) transfer and BT.2020 colours.
std::filesystem::path make_hdr_clip(const std::filesystem::path& file);

// A WAV tone.
std::filesystem::path make_wav(const std::filesystem::path& file, double seconds = 1.0,
                               std::uint32_t sample_rate = 48000, std::uint32_t channels = 1);

// The clip a disguised file points at: 2 s of plain magenta (#FF00FF) at 64×48 with a 1 kHz
// tone, as MPEG-TS, so anything read from it shows that colour and that tone.
std::filesystem::path make_other_clip(const std::filesystem::path& file);

// A small file that is not what its name says: an HLS playlist naming `other` by a relative name
// or as "file:" and its absolute path, or a concat script naming it.
struct Disguise {
  std::string label;  // "hls-relative.png", ...
  std::filesystem::path file;
};
// Every disguise under each of the names ".png", ".jpg", ".webp", ".mp4", ".mov", ".wav" and
// ".mp3", written into `folder` (which must hold `other`, so the relative names reach it).
std::vector<Disguise> make_disguises(const std::filesystem::path& folder,
                                     const std::filesystem::path& other);

// A named pipe with its writing end held open and nothing ever written: a reader waits
// forever, as on a network drive that stopped answering.
class StalledFifo {
 public:
  explicit StalledFifo(std::filesystem::path path);
  StalledFifo(const StalledFifo&) = delete;
  StalledFifo& operator=(const StalledFifo&) = delete;
  ~StalledFifo();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  int write_fd_ = -1;
};

// Sets (or, with nothing, removes) an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv();

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// What a wrapper does when it runs.
struct FakeBehaviour {
  enum class Mode {
    real = 1,         // exec the real program with the same arguments
    scripted,         // print `stdout_text` and `stderr_text`, exit with `exit_code`
    hang,             // never ends, prints nothing (exec sleep)
    hang_with_child,  // starts a sleeping child of its own, logs its pid, waits for it
    stuck_progress,   // prints a progress block at output time 0 every half second, forever
    folder_output,    // makes a folder in place of the output its last argument names, exits 0
  };
  Mode mode = Mode::real;
  int exit_code = 0;
  std::string stdout_text;
  std::string stderr_text;
  // Only runs with this exact argument behave so; the others run the real program.
  std::optional<std::string> only_with_arg;

  static FakeBehaviour failing(int exit_code, std::string stderr_text);
  static FakeBehaviour printing(std::string stdout_text);
  static FakeBehaviour hanging();
};

struct FakeRun {
  pid_t pid = 0;
  int nice = 0;      // the niceness it started with
  std::string tool;  // "ffmpeg" or "ffprobe"
  std::vector<std::string> args;
};

class FakeFfmpegFolder {
 public:
  // Writes the `ffmpeg` and `ffprobe` wrappers into `folder` (which must exist).
  explicit FakeFfmpegFolder(std::filesystem::path folder);

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path program(std::string_view tool) const { return folder_ / tool; }

  void behave(std::string_view tool, const FakeBehaviour& behaviour);
  // Every tool back to `real`, the logs emptied.
  void reset();

  std::vector<FakeRun> runs() const;
  std::vector<FakeRun> runs_of(std::string_view tool) const;
  // Pids of the children started by `hang_with_child` runs.
  std::vector<pid_t> child_pids() const;
  // Whether `count` such children have started within a generous limit (which only keeps a
  // run that never starts from hanging the test).
  bool children_reach(std::size_t count) const;

 private:
  std::filesystem::path folder_;
};

// The process-wide fake folder that ZORVIK_FFMPEG_DIR points at.
FakeFfmpegFolder& process_fake_ffmpeg();

// Whether a process (or, with `group`, any process of that group) still exists.
bool process_exists(pid_t pid);
bool process_group_exists(pid_t group);

// Whether every process of `group` has ended within a generous limit. A process killed with
// SIGKILL is already unable to run any more of its own code, but the kernel may still be tearing
// it down for a moment on a loaded machine; the limit only keeps a real survivor from hanging the
// test.
bool process_group_ends(pid_t group);

// A test with its own temporary folder and a reset process-wide fake folder.
class MediaTest : public ::testing::Test {
 protected:
  void SetUp() override { process_fake_ffmpeg().reset(); }
  const std::filesystem::path& dir() const { return temp_.path(); }
  FakeFfmpegFolder& fake() { return process_fake_ffmpeg(); }

 private:
  zorvik::testing::ScopedTempFolder temp_;
};

// The located ffmpeg in progress mode, answering the stderr tail: the shape most runner tests
// take of `run_ffmpeg`.
core::Result<std::string> run_with_progress(std::vector<std::string> args, std::string_view step,
                                            const core::CancelFlag& cancel, RunPriority priority,
                                            std::size_t stderr_keep,
                                            std::function<void(double seconds)> on_progress);

}  // namespace zorvik::media::testing
