/*
 * Gives the matting tests their surroundings and their measuring tools. The fixture creates the
 * folders and points the data folder at one of them before a test body runs, and the progress log
 * gathers events behind a mutex. The media helpers run the real ffmpeg or ffprobe through one
 * function that throws on failure, so a broken tool ends the test instead of passing as empty
 * data.
 */
#include "matte/matte_test_support.hpp"

#include "core/subprocess.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zorvik::matte::testing {

namespace fs = std::filesystem;

core::JobProgress ProgressLog::reporter(std::string job_id) {
  // The callback holds its own reference to the shared state, so it may still be called after the
  // ProgressLog is gone.
  auto shared = shared_;
  return core::job_progress_new(std::move(job_id), [shared](const core::ProgressEvent& event) {
    const std::lock_guard lock(shared->mutex);
    shared->events.push_back(event);
  });
}

std::vector<core::ProgressEvent> ProgressLog::events() const {
  // The copy is made under the lock, so the caller can walk it while the job goes on reporting.
  const std::lock_guard lock(shared_->mutex);
  return shared_->events;
}

void MatteTest::SetUp() {
  // The base class goes first because both folders are built from its dir().
  MediaTest::SetUp();
  fs::create_directories(project());
  fs::create_directories(data_home());
  data_env_ = std::make_unique<media::testing::ScopedEnv>("XDG_DATA_HOME", data_home().string());
}

namespace {

std::string run_tool(const fs::path& program, std::vector<std::string> args, bool want_stderr) {
  core::SubprocessOptions options;
  options.program = program.string();
  options.args = std::move(args);
  // Raw video is large: a 160x90 rgb24 frame takes 43,200 bytes, so 512 MiB holds about 12,400 of
  // them.
  options.stdout_options = core::OutputOptions::captured(512u * 1024 * 1024);
  options.stderr_options = core::OutputOptions::captured();
  auto result = core::run(std::move(options));
  if (!result || !result->success()) {
    // If the program did not run at all there is no result to read stderr from, and the message
    // ends after the colon.
    throw std::runtime_error("tool failed: " + (result ? result->stderr_text : std::string()));
  }
  return want_stderr ? result->stderr_text : result->stdout_text;
}

}  // namespace

std::string decode_stream(const fs::path& file, int stream, const std::string& pix_fmt) {
  // The index counts video streams only, from 0. The frames come back to back with no header, so a
  // caller finds them by size: 21,600 bytes for 160x90 in yuv420p.
  return run_tool(
      media::testing::real_ffmpeg(),
      {"-hide_banner", "-nostdin", "-loglevel", "error", "-i", file.string(), "-map",
       "0:v:" + std::to_string(stream), "-f", "rawvideo", "-pix_fmt", pix_fmt, "pipe:1"},
      false);
}

std::vector<StreamFacts> probe_streams(const fs::path& file) {
  const auto text = run_tool(
      media::testing::real_ffprobe(),
      {"-v", "error", "-count_frames", "-show_entries",
       "stream=codec_name,pix_fmt,width,height,nb_read_frames", "-of", "json", file.string()},
      false);
  const auto json = nlohmann::json::parse(text);
  std::vector<StreamFacts> out;
  for (const auto& stream : json["streams"]) {
    // ffprobe writes the frame count as a string, hence the conversion, and it is present because
    // -count_frames makes ffprobe decode the stream.
    out.push_back({stream.value("codec_name", ""), stream.value("pix_fmt", ""),
                   stream.value("width", 0u), stream.value("height", 0u),
                   std::stoull(stream.value("nb_read_frames", "0"))});
  }
  return out;
}

double psnr_db(const fs::path& file, const fs::path& reference) {
  // The filter prints its summary on stderr at the info level; a quieter level would drop the line
  // searched for below.
  const auto text =
      run_tool(media::testing::real_ffmpeg(),
               {"-hide_banner", "-nostdin", "-loglevel", "info", "-i", file.string(), "-i",
                reference.string(), "-lavfi",
                "[0:v:0]format=rgb24[a];[1:v:0]format=rgb24[b];[a][b]psnr", "-f", "null", "-"},
               true);
  const auto at = text.find("average:");
  if (at == std::string::npos) {
    throw std::runtime_error("no PSNR in: " + text);
  }
  // The 8 skips "average:", and stod stops at the first character that is no part of a number.
  // Identical pictures are reported as "inf", which stod reads as infinity.
  return std::stod(text.substr(at + 8));
}

std::string read_file(const fs::path& file) {
  // A file that cannot be opened gives an empty string, not an error.
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace zorvik::matte::testing
