/*
 * Makes small clips with the real ffmpeg, reads finished files back through ffmpeg and ffprobe,
 * and gives render tests their project folder and progress recorder. The probing helpers run a
 * tool to its end, capture its output and turn it into numbers, frames or JSON. A tool that fails
 * throws std::runtime_error, which ends the test instead of yielding a made-up value. Numbered
 * clips tie the halves together: the picture written by make_numbered_clip is decoded by
 * read_numbered_frames, so both must agree on size and box layout.
 */
#include "render/render_test_support.hpp"

#include "core/subprocess.hpp"
#include "storage/data_dir.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace zorvik::render::testing {

namespace fs = std::filesystem;

void ProgressSink::emit(std::string_view event, std::string payload_json) {
  if (event != "media://progress") {
    return;
  }
  // The callback runs before the payload is stored and without the lock, so it may call events()
  // without deadlocking but won't find the current event there. A thread in wait_for_message sees
  // the message only after the callback has returned.
  if (on_event) {
    on_event(nlohmann::json::parse(payload_json));
  }
  {
    // The lock ends before notify_all, so a woken waiter doesn't at once block on a mutex still
    // held here.
    std::lock_guard lock(mutex_);
    payloads_.push_back(std::move(payload_json));
  }
  changed_.notify_all();
}

std::vector<nlohmann::json> ProgressSink::events() const {
  std::lock_guard lock(mutex_);
  std::vector<nlohmann::json> out;
  for (const auto& payload : payloads_) {
    out.push_back(nlohmann::json::parse(payload));
  }
  return out;
}

std::vector<std::string> ProgressSink::messages() const {
  std::vector<std::string> out;
  for (const auto& event : events()) {
    // An event without a message gives an empty string, so the positions here match those of
    // events().
    out.push_back(event.value("message", ""));
  }
  return out;
}

bool ProgressSink::wait_for_message(const std::string& message) const {
  std::unique_lock lock(mutex_);
  // The predicate is tested before the first sleep, so a message that arrived earlier counts too.
  // The match is on the whole text, and the stored payloads are parsed again at each wake-up.
  return changed_.wait_for(lock, std::chrono::seconds(120), [&] {
    for (const auto& payload : payloads_) {
      if (nlohmann::json::parse(payload).value("message", "") == message) {
        return true;
      }
    }
    return false;
  });
}

core::JobContext job_context(std::string job_id, std::shared_ptr<core::EventSink> events,
                             core::CancelFlag cancel) {
  return core::JobContext{core::job_progress_for_app(std::move(events), std::move(job_id)),
                          std::move(cancel)};
}

void RenderTest::SetUp() {
  MediaTest::SetUp();
  // The order matters: the variable is set, the remembered root is dropped, and only then is the
  // root asked for, so that it is worked out under this test's folder.
  data_home_.emplace("XDG_DATA_HOME", (dir() / "data").string());
  storage::forget_projects_root_for_testing();
  const auto root = storage::projects_root();
  if (!root) {
    throw std::runtime_error("no projects root");
  }
  fs::create_directories(*root / "project");
  // canonical() needs an existing path, so the folder is created first. The result has symlinks
  // resolved.
  project_ = fs::canonical(*root / "project");
}

void RenderTest::TearDown() {
  // The variable is restored before the root is forgotten, so the next lookup works from the
  // restored environment.
  data_home_.reset();
  storage::forget_projects_root_for_testing();
}

Edl plain_edl(std::vector<std::pair<std::string, fs::path>> sources,
              std::vector<std::tuple<std::string, double, double>> ranges, std::uint32_t width,
              std::uint32_t height, double fps) {
  Edl edl;
  edl.version = 1;
  for (auto& [id, path] : sources) {
    edl.sources.emplace(id, path.string());
  }
  // Ranges keep the order given and their ids aren't checked against the sources, so a list naming
  // an unknown source can be built.
  for (auto& [id, start, end] : ranges) {
    Range range;
    range.source = id;
    range.start = start;
    range.end = end;
    edl.ranges.push_back(std::move(range));
  }
  edl.output.width = width;
  edl.output.height = height;
  edl.output.fps = fps;
  return edl;
}

namespace {

nlohmann::json ffprobe(const std::vector<std::string>& args) {
  core::SubprocessOptions options;
  options.program = media::testing::real_ffprobe().string();
  options.args = args;
  options.stdout_options = core::OutputOptions::captured();
  auto result = core::run(std::move(options));
  if (!result || !result->success()) {
    throw std::runtime_error("ffprobe failed");
  }
  return nlohmann::json::parse(result->stdout_text);
}

// The audio samples per channel that decoding the first audio stream gives: the encoder's
// priming is skipped, but ffmpeg 5.1 keeps the padding of the last frame.
std::uint64_t decoded_samples(const fs::path& file, std::uint32_t channels) {
  core::SubprocessOptions options;
  options.program = media::testing::real_ffmpeg().string();
  // No channel count is asked for, so the raw output keeps the stream's own, which the division
  // below relies on.
  options.args = {"-v",    "error", "-nostdin", "-i",      file.string(), "-map",
                  "0:a:0", "-f",    "s16le",    "-acodec", "pcm_s16le",   "-"};
  options.stdout_options = core::OutputOptions::captured();
  auto result = core::run(std::move(options));
  if (!result || !result->success() || channels == 0) {
    throw std::runtime_error("decoding the audio failed");
  }
  // Each s16le sample takes 2 bytes: 192000 bytes of stereo are 192000 / (2 * 2) = 48000 samples
  // per channel.
  return result->stdout_text.size() / (2 * channels);
}

}  // namespace

std::string stream_profile(const fs::path& file) {
  const auto facts = ffprobe({"-v", "error", "-select_streams", "v:0", "-show_entries",
                              "stream=profile", "-of", "json", file.string()});
  return facts.at("streams").at(0).at("profile").get<std::string>();
}

std::uint64_t decoded_frame_count(const fs::path& file) {
  const auto facts =
      ffprobe({"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
               "stream=nb_read_frames", "-of", "json", file.string()});
  // ffprobe writes this count as a JSON string, hence the text conversion; a file without a video
  // stream throws at the first at(0).
  return std::stoull(facts.at("streams").at(0).at("nb_read_frames").get<std::string>());
}

StreamFacts stream_facts(const fs::path& file) {
  // Packets are counted without decoding, unlike in decoded_frame_count, so frames tells what the
  // file stores and not what a decoder yields.
  const auto video =
      ffprobe({"-v", "error", "-select_streams", "v:0", "-count_packets", "-show_streams",
               "-show_format", "-print_format", "json", file.string()});
  const auto audio = ffprobe({"-v", "error", "-select_streams", "a:0", "-show_streams",
                              "-print_format", "json", file.string()});
  const auto& v = video.at("streams").at(0);
  const auto& a = audio.at("streams").at(0);
  const auto channels = a.at("channels").get<std::uint32_t>();
  const auto sample_rate =
      static_cast<std::uint32_t>(std::stoul(a.at("sample_rate").get<std::string>()));
  // The container counts the stream in samples when its time base is one sample.
  if (a.at("time_base").get<std::string>() != "1/" + std::to_string(sample_rate)) {
    throw std::runtime_error("the audio's time base is not one sample");
  }
  // duration_ts counts ticks of the time base, which the check above has shown to be samples: at
  // 1/48000, 96000 ticks are 96000 samples, or two seconds.
  return StreamFacts{
      .video_codec = v.at("codec_name").get<std::string>(),
      .pix_fmt = v.at("pix_fmt").get<std::string>(),
      .width = v.at("width").get<std::uint32_t>(),
      .height = v.at("height").get<std::uint32_t>(),
      .frames = std::stoull(v.at("nb_read_packets").get<std::string>()),
      .duration = std::stod(video.at("format").at("duration").get<std::string>()),
      .audio_codec = a.at("codec_name").get<std::string>(),
      .sample_rate = sample_rate,
      .channels = channels,
      .samples = a.at("duration_ts").get<std::uint64_t>(),
      .decoded_samples = decoded_samples(file, channels),
  };
}

double integrated_loudness(const fs::path& file) {
  core::SubprocessOptions options;
  options.program = media::testing::real_ffmpeg().string();
  // The log level is left alone here, because ebur128 reports through the log on stderr and "-v
  // error" would silence it.
  options.args = {"-hide_banner", "-nostdin", "-i", file.string(), "-map", "0:a:0",
                  "-af",          "ebur128",  "-f", "null",        "-"};
  options.stderr_options = core::OutputOptions::captured();
  auto result = core::run(std::move(options));
  if (!result || !result->success()) {
    throw std::runtime_error("measuring the loudness failed");
  }
  // The summary comes last: "I:         -14.0 LUFS".
  const auto at = result->stderr_text.rfind("I:");
  if (at == std::string::npos) {
    throw std::runtime_error("no loudness summary");
  }
  // stod skips the spaces after "I:" and stops at the unit.
  return std::stod(result->stderr_text.substr(at + 2));
}

std::array<int, 3> pixel_at(const fs::path& file, double seconds, std::uint32_t x,
                            std::uint32_t y) {
  core::SubprocessOptions options;
  options.program = media::testing::real_ffmpeg().string();
  // Converting to rgb24 before the crop matters: on subsampled chroma, crop would round odd
  // coordinates and couldn't cut a single pixel.
  options.args = {"-v",
                  "error",
                  "-nostdin",
                  "-ss",
                  std::to_string(seconds),
                  "-i",
                  file.string(),
                  "-frames:v",
                  "1",
                  "-vf",
                  "format=rgb24,crop=1:1:" + std::to_string(x) + ":" + std::to_string(y),
                  "-f",
                  "rawvideo",
                  "-pix_fmt",
                  "rgb24",
                  "-"};
  options.stdout_options = core::OutputOptions::captured();
  auto result = core::run(std::move(options));
  // One rgb24 pixel is exactly 3 bytes. A time past the last frame yields no bytes and so throws
  // here.
  if (!result || !result->success() || result->stdout_text.size() != 3) {
    throw std::runtime_error("reading a pixel failed");
  }
  const auto& bytes = result->stdout_text;
  // char may be signed, and without the cast a byte of 200 would come out as -56.
  return {static_cast<unsigned char>(bytes[0]), static_cast<unsigned char>(bytes[1]),
          static_cast<unsigned char>(bytes[2])};
}

std::vector<std::string> top_level_boxes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> names;
  const auto file_size = fs::file_size(file);
  std::uint64_t offset = 0;
  // Each box starts with a 4-byte big-endian size, which includes the header, and a 4-byte name. A
  // first box of size 32 therefore puts the next header at offset 32. Fewer than 8 bytes left
  // can't hold a header, so the walk ends.
  while (offset + 8 <= file_size) {
    in.seekg(static_cast<std::streamoff>(offset));
    unsigned char header[16] = {};
    in.read(reinterpret_cast<char*>(header), 8);
    std::uint64_t size = (std::uint64_t{header[0]} << 24) | (std::uint64_t{header[1]} << 16) |
                         (std::uint64_t{header[2]} << 8) | header[3];
    names.emplace_back(reinterpret_cast<char*>(header + 4), 4);
    // A size of 1 means that the real size follows the name as a 64-bit number.
    if (size == 1) {
      in.read(reinterpret_cast<char*>(header + 8), 8);
      size = 0;
      for (int i = 8; i < 16; ++i) {
        size = (size << 8) | header[i];
      }
    }
    // Size 0 marks a box that runs to the end of the file, and 1 to 7 can't cover the header.
    // Stopping also keeps the loop from standing still at the same offset; the box's name is
    // already in the list.
    if (size < 8) {
      break;
    }
    offset += size;
  }
  return names;
}

std::size_t RgbFrames::count() const {
  // The cast makes the product size_t before it can overflow 32 bits. An incomplete frame at the
  // end isn't counted.
  const std::size_t frame = static_cast<std::size_t>(width) * height * 3;
  return frame == 0 ? 0 : bytes.size() / frame;
}

std::array<int, 3> RgbFrames::pixel(std::size_t index, std::uint32_t x, std::uint32_t y) const {
  // In 160x90 frames, pixel (2, 1) of frame 1 starts at (14400 + 160 + 2) * 3 = 43686. at()
  // catches reads past the data, but an x beyond the width lands in the next row.
  const std::size_t at = (index * width * height + static_cast<std::size_t>(y) * width + x) * 3;
  return {static_cast<unsigned char>(bytes.at(at)), static_cast<unsigned char>(bytes.at(at + 1)),
          static_cast<unsigned char>(bytes.at(at + 2))};
}

double RgbFrames::difference(const RgbFrames& other, std::size_t index) const {
  return difference(other, index, index, 0);
}

double RgbFrames::difference(const RgbFrames& other, std::size_t index, std::size_t other_index,
                             std::uint32_t from_row) const {
  const std::size_t frame = static_cast<std::size_t>(width) * height * 3;
  // Both pictures must have the same size, since this one's frame length is used to index both,
  // and from_row must be below the height or no bytes are left to average. At 160x90, from_row 45
  // skips 21600 of 43200 bytes.
  const std::size_t skip = static_cast<std::size_t>(from_row) * width * 3;
  double sum = 0;
  for (std::size_t i = skip; i < frame; ++i) {
    sum += std::abs(
        static_cast<int>(static_cast<unsigned char>(bytes.at(index * frame + i))) -
        static_cast<int>(static_cast<unsigned char>(other.bytes.at(other_index * frame + i))));
  }
  return sum / static_cast<double>(frame - skip);
}

RgbFrames decode_rgb(const fs::path& file) {
  // Raw video carries no dimensions, so they are taken from ffprobe.
  const auto facts = ffprobe({"-v", "error", "-select_streams", "v:0", "-show_streams",
                              "-print_format", "json", file.string()});
  const auto& stream = facts.at("streams").at(0);
  core::SubprocessOptions options;
  options.program = media::testing::real_ffmpeg().string();
  options.args = {"-v",    "error", "-nostdin", "-i",       file.string(), "-map",
                  "0:v:0", "-f",    "rawvideo", "-pix_fmt", "rgb24",       "-"};
  // A 160x90 RGB frame is 43200 bytes, so 64 MiB amounts to 1553 whole frames.
  options.stdout_options = core::OutputOptions::captured(64 * 1024 * 1024);
  auto result = core::run(std::move(options));
  if (!result || !result->success()) {
    throw std::runtime_error("decoding the picture failed");
  }
  return RgbFrames{.bytes = std::move(result->stdout_text),
                   .width = stream.at("width").get<std::uint32_t>(),
                   .height = stream.at("height").get<std::uint32_t>()};
}

fs::path make_numbered_clip(const fs::path& file, const NumberedClip& clip) {
  // floor(X/16) is the box and the mod picks that bit of frame number N: for N = 5, boxes 0 and 2
  // are white. The lt and gte factors blank each term outside its own half. Ten boxes hold 0 to
  // 1023, after which the barcode repeats.
  std::string picture = fmt::format(
      "nullsrc=s=160x90:r={}:d={},geq=lum='255*mod(floor(N/pow(2,floor(X/16))),2)*lt(Y,45)+{}*"
      "gte(Y,45)':cb=128:cr=128",
      clip.rate, clip.seconds, clip.level);
  // settb comes first so that TB in setpts is the fine one. Frames 0 to 5 move by 0, 9, 10, 4, 5
  // and 14 ms; the drop from 14 back to 0 keeps times rising only while frames are more than 14 ms
  // apart.
  if (clip.variable) {
    // Off the grid by 0 to 14 ms in a pattern of six, in a time base fine enough to keep it.
    picture += ",settb=1/90000,setpts='PTS+(0.005*mod(N,3)+0.004*mod(N,2))/TB'";
  }
  std::vector<std::string> args = {
      "-f", "lavfi", "-i", picture,
      "-f", "lavfi", "-i", fmt::format("sine=frequency=440:sample_rate=48000:d={}", clip.seconds)};
  if (clip.variable) {
    // Passthrough stops ffmpeg from duplicating or dropping frames to even out the rate, and the
    // track timescale keeps the shifted times in the file.
    args.insert(args.end(), {"-fps_mode", "passthrough", "-video_track_timescale", "90000"});
  }
  if (clip.gop > 0) {
    // Equal maximum and minimum distances, with scene-cut detection off, put keyframes exactly gop
    // frames apart.
    args.insert(args.end(), {"-g", std::to_string(clip.gop), "-keyint_min",
                             std::to_string(clip.gop), "-sc_threshold", "0"});
  }
  if (clip.ts_offset != 0) {
    args.insert(args.end(), {"-output_ts_offset", fmt::format("{:.3f}", clip.ts_offset)});
  }
  // ffmpeg applies options to the output named after them, so the file has to come last.
  args.insert(args.end(), {"-map", "0:v", "-map", "1:a", "-c:v", "libx264", "-bf", "0", "-crf",
                           "12", "-pix_fmt", "yuv420p", "-c:a", "aac", file.string()});
  media::testing::run_real_ffmpeg(args);
  return file;
}

std::vector<NumberedFrame> read_numbered_frames(const fs::path& file) {
  core::SubprocessOptions options;
  options.program = media::testing::real_ffmpeg().string();
  options.args = {"-v",    "error", "-nostdin", "-i",       file.string(), "-map",
                  "0:v:0", "-f",    "rawvideo", "-pix_fmt", "gray",        "-"};
  options.stdout_options = core::OutputOptions::captured(64 * 1024 * 1024);
  auto result = core::run(std::move(options));
  if (!result || !result->success()) {
    throw std::runtime_error("decoding the picture failed");
  }
  // The size is fixed to that of make_numbered_clip; a render of another size would be cut into
  // frames at the wrong places.
  constexpr std::size_t kWidth = 160;
  constexpr std::size_t kFrame = kWidth * 90;
  const std::string& bytes = result->stdout_text;
  const auto at = [&](std::size_t frame, std::size_t x, std::size_t y) {
    return static_cast<int>(static_cast<unsigned char>(bytes[frame * kFrame + y * kWidth + x]));
  };
  std::vector<NumberedFrame> frames;
  for (std::size_t f = 0; f < bytes.size() / kFrame; ++f) {
    NumberedFrame frame{.number = 0, .level = at(f, 100, 67), .corner = at(f, 8, 84)};
    for (std::size_t bit = 0; bit < 10; ++bit) {
      // Samples the centre of each box, away from edges blurred by compression, and compares with
      // mid-grey. White in boxes 0 and 2 gives 1 | 4 = 5.
      if (at(f, bit * 16 + 8, 22) > 128) {
        frame.number |= 1 << bit;
      }
    }
    frames.push_back(frame);
  }
  return frames;
}

std::vector<double> video_frame_times(const fs::path& file) {
  const auto probed = ffprobe({"-v", "error", "-select_streams", "v:0", "-show_entries",
                               "frame=pts_time", "-of", "json", file.string()});
  std::vector<double> times;
  for (const auto& frame : probed.at("frames")) {
    times.push_back(std::stod(frame.at("pts_time").get<std::string>()));
  }
  return times;
}

double format_start_time(const fs::path& file) {
  const auto probed =
      ffprobe({"-v", "error", "-show_entries", "format=start_time", "-of", "json", file.string()});
  const auto& format = probed.at("format");
  return format.contains("start_time") ? std::stod(format.at("start_time").get<std::string>())
                                       : 0.0;
}

int frame_on_screen(const std::vector<double>& times, double seconds) {
  int shown = 0;
  for (std::size_t i = 0; i < times.size(); ++i) {
    // With frames at 0, 0.033333 and 0.066667, a time written as 0.033 becomes 0.0335 and finds
    // frame 1 instead of 0. The 1e-9 absorbs floating-point rounding. An empty list, or a time
    // before the first frame, gives 0.
    if (times[i] <= seconds + 0.0005 + 1e-9) {
      shown = static_cast<int>(i);
    }
  }
  return shown;
}

}  // namespace zorvik::render::testing
