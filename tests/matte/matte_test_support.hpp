// Shared helpers of the matting tests: a data folder and a project folder of the test's own, the
// job's progress events kept in order, and reading what an ffmpeg output holds.
#pragma once

#include "core/job_context.hpp"
#include "core/jobs.hpp"
#include "media/media_fixtures.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zorvik::matte::testing {

// Progress events of one job, kept in order (reported from any thread).
class ProgressLog {
 public:
  core::JobProgress reporter(std::string job_id = "matte-test");
  std::vector<core::ProgressEvent> events() const;

 private:
  struct Shared {
    mutable std::mutex mutex;
    std::vector<core::ProgressEvent> events;
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

// A media test whose data folder (XDG_DATA_HOME) and project folder are its own.
class MatteTest : public media::testing::MediaTest {
 protected:
  void SetUp() override;
  std::filesystem::path project() const { return dir() / "project"; }
  std::filesystem::path data_home() const { return dir() / "xdg-data"; }

 private:
  std::unique_ptr<media::testing::ScopedEnv> data_env_;
};

// The frames of one video stream of `file` as raw bytes of `pix_fmt` ("yuv420p", "rgb24").
std::string decode_stream(const std::filesystem::path& file, int stream,
                          const std::string& pix_fmt);

// ffprobe's view of every stream: codec_name, pix_fmt, width, height, nb_read_frames per stream.
struct StreamFacts {
  std::string codec;
  std::string pix_fmt;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t frames = 0;
};
std::vector<StreamFacts> probe_streams(const std::filesystem::path& file);

// The PSNR in dB of `file`'s first video stream against `reference`'s, both as RGB (each turned
// by its own colour tags), as ffmpeg's filter reports it.
double psnr_db(const std::filesystem::path& file, const std::filesystem::path& reference);

std::string read_file(const std::filesystem::path& file);

}  // namespace zorvik::matte::testing
