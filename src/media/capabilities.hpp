// What the located ffmpeg can do, found out once per process: its version line, whether it has
// the zscale filter and the libx264 and libx265 encoders, and which hardware decoding this
// machine offers it (VAAPI on a render node, when ffmpeg supports it). Features that need an
// optional part of ffmpeg ask here first; `media_engine_info` shows it to the front end.
#pragma once

#include "media/tool_location.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::media {

// A hardware decoder ffmpeg can use here: its "-hwaccel" name and the device it opens.
struct HwAccel {
  std::string name;              // "vaapi"
  std::filesystem::path device;  // "/dev/dri/renderD128"

  bool operator==(const HwAccel&) const = default;
};

struct Capabilities {
  std::optional<ToolLocation> ffmpeg = std::nullopt;
  std::optional<ToolLocation> ffprobe = std::nullopt;
  std::optional<std::string> version = std::nullopt;  // the first line of "ffmpeg -version"
  bool has_zscale = false;
  bool has_libx264 = false;
  bool has_libx265 = false;
  std::optional<HwAccel> hwaccel = std::nullopt;  // none when the machine or ffmpeg offers none

  bool operator==(const Capabilities&) const = default;
  // The reply of `media_engine_info` ("EngineInfo"): {ffmpeg, ffprobe, version, hasZscale,
  // hasLibx264, hasLibx265}, the locations as {path, source} or null; the hardware decoder is
  // not shown.
  static const core::record::Table& fields();
};

// The cached report; the first caller computes it and concurrent first callers wait for it.
// Never fails: a missing ffmpeg or a failed run only leaves members empty or false.
Capabilities ffmpeg_capabilities();

// One uncached computation with the given tools; `dri_folder` is where render nodes live.
Capabilities compute_capabilities(const std::optional<ToolLocation>& ffmpeg,
                                  const std::optional<ToolLocation>& ffprobe,
                                  const std::filesystem::path& dri_folder = "/dev/dri");

// Whether some line of an "-filters" or "-encoders" listing has `name` as its second
// white-space-separated item (the first is the flag column), so a name merely mentioned in a
// description does not count.
bool listing_names(std::string_view listing, std::string_view name);

// Whether a "-hwaccels" listing (a heading, then one method per line) names `method`.
bool hwaccels_listing_names(std::string_view listing, std::string_view method);

// The first character device "renderD<n>" in `dri_folder` (by name), if any.
std::optional<std::filesystem::path> find_render_node(const std::filesystem::path& dri_folder);

// The hardware decoder for a video, or none: `available` when the codec is exactly "av1",
// "vp9" or "hevc" or the larger side exceeds 1920 pixels.
std::optional<HwAccel> pick_hwaccel(std::optional<std::string_view> codec, std::uint32_t width,
                                    std::uint32_t height, const std::optional<HwAccel>& available);

// The same with what this machine offers (`ffmpeg_capabilities().hwaccel`).
std::optional<HwAccel> pick_hwaccel(std::optional<std::string_view> codec, std::uint32_t width,
                                    std::uint32_t height);

// The input options that turn the decoder on: "-hwaccel", name, "-hwaccel_device", device, and
// with `frames_on_gpu` also "-hwaccel_output_format", name (frames stay in video memory until
// a "hwdownload" filter copies them back).
std::vector<std::string> hwaccel_input_args(const HwAccel& hwaccel, bool frames_on_gpu);

}  // namespace zorvik::media
