// Helpers of the render tests: a project under a temporary projects root, an event sink that
// keeps the job's progress, the job a render runs in, plain lists over generated clips, and what
// ffprobe says of a file.
#pragma once

#include "core/event_sink.hpp"
#include "core/job_context.hpp"
#include "media/media_fixtures.hpp"
#include "render/edl_names.hpp"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorvik::render::testing {

// The progress events of a render, with a wait for one that matches.
class ProgressSink final : public core::EventSink {
 public:
  void emit(std::string_view event, std::string payload_json) override;
  std::vector<nlohmann::json> events() const;
  // Messages in order.
  std::vector<std::string> messages() const;
  // Blocks until some event has this message (within a generous limit, only so a render that
  // never gets there fails instead of hanging); answers whether it came.
  bool wait_for_message(const std::string& message) const;
  // Runs on the emitting thread for each event (set before the render starts).
  std::function<void(const nlohmann::json&)> on_event;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> payloads_;
};

// What the command's job step would hand the render, with nothing registered: progress goes to
// `events` as "media://progress" under `job_id`, and `cancel` is the test's own.
core::JobContext job_context(std::string job_id,
                             std::shared_ptr<core::EventSink> events = core::null_event_sink(),
                             core::CancelFlag cancel = {});

// A media test with XDG_DATA_HOME in its folder and a project below the projects root.
class RenderTest : public media::testing::MediaTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  const std::filesystem::path& project() const { return project_; }

 private:
  std::optional<media::testing::ScopedEnv> data_home_;
  std::filesystem::path project_;
};

// A list over `sources` (id to path) cutting `ranges` (source id, start, end) into a
// width×height output at `fps`, nothing else set.
Edl plain_edl(std::vector<std::pair<std::string, std::filesystem::path>> sources,
              std::vector<std::tuple<std::string, double, double>> ranges, std::uint32_t width,
              std::uint32_t height, double fps);

// ffprobe's view of the first video and audio streams, the frame count it reads and the audio
// samples decoding gives.
struct StreamFacts {
  std::string video_codec;
  std::string pix_fmt;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t frames = 0;
  double duration = 0;
  std::string audio_codec;
  std::uint32_t sample_rate = 0;
  std::uint32_t channels = 0;
  std::uint64_t samples = 0;          // per channel, as the container counts them
  std::uint64_t decoded_samples = 0;  // per channel, as decoding gives them (with padding)
};
StreamFacts stream_facts(const std::filesystem::path& file);

// The profile ffprobe names for the first video stream ("High").
std::string stream_profile(const std::filesystem::path& file);

// The frames of the first video stream that decoding gives (ffprobe -count_frames).
std::uint64_t decoded_frame_count(const std::filesystem::path& file);

// The integrated loudness of the first audio stream in LUFS, as ffmpeg's ebur128 filter
// measures it.
double integrated_loudness(const std::filesystem::path& file);

// The colour (r, g, b) of the pixel at (x, y) in the frame shown at `seconds`.
std::array<int, 3> pixel_at(const std::filesystem::path& file, double seconds, std::uint32_t x,
                            std::uint32_t y);

// The names of the top-level boxes of an MP4, in file order.
std::vector<std::string> top_level_boxes(const std::filesystem::path& file);

// Every frame of the first video stream of `file` decoded as packed RGB, one after another.
struct RgbFrames {
  std::string bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t count() const;
  // The red, green and blue of pixel (x, y) of frame `index`.
  std::array<int, 3> pixel(std::size_t index, std::uint32_t x, std::uint32_t y) const;
  // The mean absolute difference of the bytes of frame `index` here and frame `other_index` in
  // `other`, over the rows from `from_row` down.
  double difference(const RgbFrames& other, std::size_t index) const;
  double difference(const RgbFrames& other, std::size_t index, std::size_t other_index,
                    std::uint32_t from_row) const;
};
RgbFrames decode_rgb(const std::filesystem::path& file);

// A 160x90 clip whose every frame carries its own number (from 0) as a barcode: the top half is
// ten boxes 16 pixels wide, box b white when bit b of the number is set, else black. The bottom
// half is grey at `level`, so that two numbered clips laid over each other can be told apart. H.264
// without B-frames (the first frame at time 0) and a 440 Hz tone.
struct NumberedClip {
  std::string rate = "30";  // an ffmpeg rate: "25", "30000/1001"
  double seconds = 3.5;
  bool variable = false;  // frames moved off the grid by 0 to 14 ms, each by its own amount
  int level = 128;
  int gop = 0;           // frames from one keyframe to the next; 0 for the encoder's own
  double ts_offset = 0;  // seconds added to every time stored in the file
};
std::filesystem::path make_numbered_clip(const std::filesystem::path& file,
                                         const NumberedClip& clip);

// What each decoded frame of a numbered clip's render shows: the number its barcode carries, the
// grey of its bottom half and of its bottom left corner (0..255).
struct NumberedFrame {
  int number = 0;
  int level = 0;
  int corner = 0;
};
std::vector<NumberedFrame> read_numbered_frames(const std::filesystem::path& file);

// The presentation time of each frame of the first video stream, in decoding's order, as ffprobe
// reads them.
std::vector<double> video_frame_times(const std::filesystem::path& file);

// The file's start time as ffprobe reads it (0 when it gives none): the time a seek counts from.
double format_start_time(const std::filesystem::path& file);

// The number of the source frame on screen at `seconds` (the last one whose time is not after
// it), allowing the half millisecond by which a time written to the millisecond can fall short.
int frame_on_screen(const std::vector<double>& times, double seconds);

}  // namespace zorvik::render::testing
