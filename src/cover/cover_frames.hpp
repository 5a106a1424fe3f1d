// Still pictures of a video at chosen moments for the cover tools: one large picture to design a
// cover on, or up to 32 small ones to pick a moment from. Each is one ffmpeg child writing a JPEG
// to its standard output, handed back as a data URL; nothing touches the disk.
#pragma once

#include "core/app_error.hpp"
#include "core/record.hpp"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::cover {

inline constexpr std::size_t kMaxCoverFrames = 32;

// One item of a `cover_frames` request: {"path", "t"} or [path, t].
struct FrameReq {
  std::string path;
  double t = 0;
};

// One picture of the reply: `data` on success, `error` (the failure's message) otherwise; the
// other is left out.
struct FrameResult {
  double t = 0;
  std::optional<std::string> data;
  std::optional<std::string> error;
  static const core::record::Table& fields();
};

// The items of a request, each an object or a two-element array; the failure's text otherwise.
std::expected<std::vector<FrameReq>, std::string> read_frame_items(const nlohmann::json& value);

// ffmpeg with `args` under a deadline of its own (nothing outside can cancel it): past the
// deadline the child is killed and the answer is `timeout` "{step}: ffmpeg ใช้เวลานานเกิน {s}
// วินาที จึงหยุดไว้". Answers the kept standard output. `passed_files`: the opened inputs the
// arguments name by their descriptors (`media::InputFile::pass_to`).
core::Result<std::string> run_ffmpeg_with_timeout(std::chrono::seconds timeout,
                                                  std::string_view step,
                                                  std::vector<std::string> args,
                                                  const std::filesystem::path& ffmpeg,
                                                  std::size_t stdout_limit,
                                                  std::vector<int> passed_files = {});

// The JPEG of one frame of `path` at `t` seconds, fitting a `long_side` square (64..4096, even),
// never enlarged, square pixels, at JPEG quality `quality` (2..31).
core::Result<std::string> grab_frame(std::string_view path, double t, std::uint32_t long_side,
                                     std::uint32_t quality, std::chrono::seconds timeout);

// "data:image/jpeg;base64," and the bytes in standard padded base64.
std::string jpeg_data_url(std::string_view jpeg);

// The command bodies.
core::Result<std::string> cover_frame(std::string_view path, double t, std::uint32_t max_side);
core::Result<std::vector<FrameResult>> cover_frames(const std::vector<FrameReq>& items,
                                                    std::uint32_t width);

}  // namespace zorvik::cover
