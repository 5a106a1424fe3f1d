/*
 * Makes media files with real tools, reads their stream facts back through ffprobe, and records
 * what the code under test reports. exif_segment builds its bytes from put16 and put32, and
 * make_jpeg splices the result into a picture that ffmpeg has just drawn. picture_size and
 * audio_format both go through ffprobe_stream, so a failed probe throws instead of giving a
 * default. The two recorders guard their lists with a mutex and hand out copies, which lets a test
 * read while events still arrive. call_source_command can carry such a sink into a command: it
 * dispatches one call on a fresh registry and blocks for the answer.
 */
#include "source_test_support.hpp"

#include "commands/dispatch.hpp"
#include "commands/media_source_commands.hpp"
#include "core/subprocess.hpp"
#include "media/media_fixtures.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zorvik::media::testing {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string, not
// an error.
std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void put16(std::string& out, std::uint16_t value, bool big_endian) {
  if (big_endian) {
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value & 0xFF);
  } else {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
  }
}

// Splits the value into halves and lets put16 order the bytes within them: 8 becomes 00 00 00 08
// in big-endian order and 08 00 00 00 in little-endian.
void put32(std::string& out, std::uint32_t value, bool big_endian) {
  if (big_endian) {
    put16(out, static_cast<std::uint16_t>(value >> 16), true);
    put16(out, static_cast<std::uint16_t>(value & 0xFFFF), true);
  } else {
    put16(out, static_cast<std::uint16_t>(value & 0xFFFF), false);
    put16(out, static_cast<std::uint16_t>(value >> 16), false);
  }
}

nlohmann::json ffprobe_stream(const fs::path& file, const char* selector) {
  core::SubprocessOptions options;
  options.program = real_ffprobe().string();
  options.args = {"-v",     "error",         "-select_streams",
                  selector, "-show_streams", "-print_format",
                  "json",   file.string()};
  options.stdout_options = core::OutputOptions::captured();
  auto result = core::run(std::move(options));
  if (!result || !result->success()) {
    throw std::runtime_error("ffprobe failed on " + file.string());
  }
  // at(0) throws when the selector matches no stream, for example a:0 on a file without audio.
  return nlohmann::json::parse(result->stdout_text).at("streams").at(0);
}

}  // namespace

std::string exif_segment(std::uint16_t orientation, bool big_endian) {
  std::string tiff = big_endian ? "MM" : "II";
  put16(tiff, 42, big_endian);
  // The directory starts at byte 8, right after this header: 2 bytes of order mark, 2 for the 42
  // and 4 for the offset itself.
  put32(tiff, 8, big_endian);
  put16(tiff, 1, big_endian);            // one entry
  put16(tiff, 274, big_endian);          // Orientation
  put16(tiff, 3, big_endian);            // SHORT
  put32(tiff, 1, big_endian);            // one value
  put16(tiff, orientation, big_endian);  // the value, left-aligned in its field
  // A SHORT fills 2 of the 4 value bytes, so 2 zero bytes complete the 12-byte entry.
  put16(tiff, 0, big_endian);
  put32(tiff, 0, big_endian);  // no next IFD
  // The explicit length 6 keeps both NUL bytes; without it the string would end after "Exif".
  std::string body = std::string("Exif\0\0", 6) + tiff;
  std::string segment = "\xFF\xE1";
  // JPEG lengths are big-endian whatever the TIFF order, and count their own 2 bytes but not the
  // marker: a body of 6 + 26 bytes gives 34.
  put16(segment, static_cast<std::uint16_t>(body.size() + 2), true);
  return segment + body;
}

fs::path make_jpeg(const fs::path& file, std::uint32_t width, std::uint32_t height,
                   std::optional<std::uint16_t> orientation, bool big_endian) {
  const fs::path plain = file.parent_path() / (file.stem().string() + ".plain.jpg");
  run_real_ffmpeg({"-f", "lavfi", "-i",
                   "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height),
                   "-frames:v", "1", plain.string()});
  std::string bytes = read_bytes(plain);
  fs::remove(plain);
  if (orientation) {
    // Offset 2 is just past the JPEG start marker, FF D8, which has to stay first.
    bytes.insert(2, exif_segment(*orientation, big_endian));
  }
  // The temporary stream is closed at the end of this statement, so the file is complete when the
  // path is returned.
  std::ofstream(file, std::ios::binary) << bytes;
  return file;
}

fs::path make_heic(const fs::path& file, std::uint32_t width, std::uint32_t height) {
  const fs::path png = file.parent_path() / (file.stem().string() + ".source.png");
  run_real_ffmpeg({"-f", "lavfi", "-i",
                   "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height),
                   "-frames:v", "1", png.string()});
  core::SubprocessOptions options;
  options.program = "heif-enc";
  options.args = {"-o", file.string(), png.string()};
  options.stderr_options = core::OutputOptions::captured(64 * 1024);
  auto result = core::run(std::move(options));
  // Removed before the result is checked, so a failed encode leaves no PNG behind.
  fs::remove(png);
  if (!result || !result->success()) {
    throw std::runtime_error("heif-enc failed (is libheif-examples installed?)");
  }
  return file;
}

std::pair<std::uint32_t, std::uint32_t> picture_size(const fs::path& file) {
  const auto stream = ffprobe_stream(file, "v:0");
  return {stream.at("width").get<std::uint32_t>(), stream.at("height").get<std::uint32_t>()};
}

AudioFormat audio_format(const fs::path& file) {
  const auto stream = ffprobe_stream(file, "a:0");
  // ffprobe prints sample_rate as a JSON string but channels as a number, hence the stoul here
  // only.
  return {static_cast<std::uint32_t>(std::stoul(stream.at("sample_rate").get<std::string>())),
          stream.at("channels").get<std::uint32_t>(), stream.at("sample_fmt").get<std::string>(),
          stream.at("codec_name").get<std::string>()};
}

core::JobProgress ProgressLog::reporter(std::string job_id) {
  // The callback captures this, so the log must outlive the returned progress object and its
  // copies.
  return core::job_progress_new(std::move(job_id), [this](const core::ProgressEvent& event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
  });
}

std::vector<core::ProgressEvent> ProgressLog::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

void RecordingEvents::emit(std::string_view event, std::string payload_json) {
  std::lock_guard lock(mutex_);
  events_.emplace_back(std::string(event), std::move(payload_json));
}

std::vector<nlohmann::json> RecordingEvents::payloads(std::string_view event) const {
  std::lock_guard lock(mutex_);
  std::vector<nlohmann::json> found;
  for (const auto& [name, payload] : events_) {
    if (name == event) {
      found.push_back(nlohmann::json::parse(payload));
    }
  }
  return found;
}

std::vector<std::string> object_keys(const nlohmann::ordered_json& object) {
  std::vector<std::string> out;
  for (const auto& item : object.items()) {
    out.push_back(item.key());
  }
  return out;
}

commands::testing::Answer call_source_command(std::string name, nlohmann::json arguments,
                                              std::shared_ptr<core::EventSink> events) {
  commands::CommandRegistry registry;
  register_media_source_commands(registry);
  commands::testing::Recorder recorder;
  auto call = commands::testing::make_call(std::move(name), std::move(arguments), recorder);
  call.events = std::move(events);
  const bool dispatched = commands::dispatch_command(registry, std::move(call));
  if (!dispatched) {
    // Throwing here means wait() is reached only for a call that was dispatched.
    throw std::runtime_error("the call was not dispatched");
  }
  return recorder.wait();
}

}  // namespace zorvik::media::testing
