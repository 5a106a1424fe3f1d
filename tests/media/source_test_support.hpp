// Helpers of the source tests: photos with EXIF orientation and HEIC photos made from the real
// tools, a progress recorder, an event sink that keeps what it is sent, command calls and the
// order of an answer's keys.
#pragma once

#include "commands/fake_transport.hpp"
#include "core/event_sink.hpp"
#include "core/jobs.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zorvik::media::testing {

// A JPEG of the test pattern at `width`×`height` (made by ffmpeg), with an EXIF block whose
// orientation is `orientation`, in little-endian ("II") or big-endian ("MM") order.
std::filesystem::path make_jpeg(const std::filesystem::path& file, std::uint32_t width,
                                std::uint32_t height,
                                std::optional<std::uint16_t> orientation = std::nullopt,
                                bool big_endian = false);

// The APP1 segment (marker included) of an EXIF block holding only the orientation.
std::string exif_segment(std::uint16_t orientation, bool big_endian);

// A HEIC photo made by libheif's `heif-enc` from a test-pattern PNG.
std::filesystem::path make_heic(const std::filesystem::path& file, std::uint32_t width = 160,
                                std::uint32_t height = 90);

// Width and height of the first video stream, read by the real ffprobe.
std::pair<std::uint32_t, std::uint32_t> picture_size(const std::filesystem::path& file);

// The first audio stream's sample rate, channels and sample format, by the real ffprobe.
struct AudioFormat {
  std::uint32_t sample_rate = 0;
  std::uint32_t channels = 0;
  std::string sample_fmt;
  std::string codec;
};
AudioFormat audio_format(const std::filesystem::path& file);

// Keeps the events of a job's progress.
class ProgressLog {
 public:
  core::JobProgress reporter(std::string job_id = "import-test");
  std::vector<core::ProgressEvent> events() const;

 private:
  mutable std::mutex mutex_;
  std::vector<core::ProgressEvent> events_;
};

// An event sink for command calls that keeps every event.
class RecordingEvents final : public core::EventSink {
 public:
  void emit(std::string_view event, std::string payload_json) override;
  std::vector<nlohmann::json> payloads(std::string_view event) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> events_;
};

// The object's keys in their order.
std::vector<std::string> object_keys(const nlohmann::ordered_json& object);

// Dispatches one call to the media source commands and waits for its answer.
commands::testing::Answer call_source_command(
    std::string name, nlohmann::json arguments,
    std::shared_ptr<core::EventSink> events = core::null_event_sink());

}  // namespace zorvik::media::testing
