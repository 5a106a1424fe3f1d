/*
 * Finds out what ffmpeg supports by running it with its listing flags and searching the text it
 * prints. compute_capabilities makes those runs one after another, each independent, so a failed
 * one leaves just its own fields at their defaults. ffmpeg_capabilities keeps the first result for
 * the whole process, and the shorter pick_hwaccel consults it only for videos worth decoding in
 * hardware. The decoder picked there is turned into command-line options by hwaccel_input_args.
 */
#include "media/capabilities.hpp"

#include "core/ascii_text.hpp"
#include "core/cancel.hpp"
#include "core/utf8.hpp"
#include "media/ffmpeg_runner.hpp"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <system_error>

namespace zorvik::media {
namespace {

constexpr std::size_t kVersionLimitBytes = 65'536;
constexpr std::size_t kListingLimitBytes = 1'048'576;
constexpr std::uint32_t kLargestSoftwareSide = 1920;

// Calls `visit` with each line of `text` (without "\n" or "\r\n").
template <typename Visit>
bool any_line(std::string_view text, Visit visit) {
  // Stops at the first line the visitor accepts. Text ending in a newline yields no extra empty
  // line, and empty text yields none at all.
  while (!text.empty()) {
    const auto feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    if (visit(line)) {
      return true;
    }
    if (feed == std::string_view::npos) {
      break;
    }
    text.remove_prefix(feed + 1);
  }
  return false;
}

// The listing of one short ffmpeg run; nothing when it failed or did not fit its limit (a cut
// listing would silently lose names).
std::optional<std::string> listing(const std::filesystem::path& ffmpeg, std::string_view flag,
                                   std::string_view step, std::size_t limit) {
  FfmpegRun run;
  run.program = ffmpeg;
  run.args = ffmpeg_base_args();
  run.args.emplace_back(flag);
  run.step = std::string(step);
  run.stdout_limit = limit;
  auto output = run_ffmpeg(run);
  // Truncated output is treated like a failed run, so a feature is reported as absent rather than
  // judged from half a list.
  if (!output || output->stdout_truncated) {
    return std::nullopt;
  }
  return core::utf8_lossy(output->stdout_bytes);
}

// Software decoding keeps up with H.264 up to 1080p; the heavier codecs and larger frames are
// where the hardware pays off. The codec name compares exactly, as ffprobe writes it.
bool wants_hardware_decode(std::optional<std::string_view> codec, std::uint32_t width,
                           std::uint32_t height) {
  // Without a codec name only the size decides. H.264 at 1920x1080 or 1080x1920 stays in software
  // because 1920 is not above the limit; 3840x2160 asks for hardware.
  const bool heavy_codec = codec && (*codec == "av1" || *codec == "vp9" || *codec == "hevc");
  return heavy_codec || std::max(width, height) > kLargestSoftwareSide;
}

}  // namespace

bool listing_names(std::string_view listing_text, std::string_view name) {
  return any_line(listing_text, [name](std::string_view line) {
    std::size_t item = 0;
    std::size_t pos = 0;
    while (pos < line.size()) {
      while (pos < line.size() && core::is_ascii_space(line[pos])) {
        ++pos;
      }
      const std::size_t start = pos;
      while (pos < line.size() && !core::is_ascii_space(line[pos])) {
        ++pos;
      }
      // Counts a word only if it has characters, as trailing spaces leave start equal to pos. In "
      // V....D libx264 H.264 encoder" the flags are item 1 and "libx264" is item 2, which settles
      // the line whether it matches or not.
      if (pos > start && ++item == 2) {
        return line.substr(start, pos - start) == name;
      }
    }
    return false;
  });
}

bool hwaccels_listing_names(std::string_view listing_text, std::string_view method) {
  return any_line(listing_text, [method](std::string_view line) {
    // The whole trimmed line must match, so the heading or a longer method name is not mistaken
    // for the method.
    return core::trim_ascii_space(line) == method;
  });
}

std::optional<std::filesystem::path> find_render_node(const std::filesystem::path& dri_folder) {
  std::error_code error;
  std::vector<std::filesystem::path> nodes;
  // The error_code overloads keep a missing or unreadable folder from throwing; the loop then does
  // not run and the answer is empty.
  for (std::filesystem::directory_iterator it(dri_folder, error), end; !error && it != end;
       it.increment(error)) {
    const auto name = it->path().filename().string();
    if (name.starts_with("renderD") && std::filesystem::is_character_file(it->path(), error)) {
      nodes.push_back(it->path());
    }
    // Drops the error of a failed type check, so that one odd entry is not taken for a failed
    // iteration.
    error.clear();
  }
  if (nodes.empty()) {
    return std::nullopt;
  }
  // Directory order is unspecified, so the smallest path is chosen to get the same device each
  // time. The order is textual: renderD128 comes before renderD129.
  return *std::min_element(nodes.begin(), nodes.end());
}

Capabilities compute_capabilities(const std::optional<ToolLocation>& ffmpeg,
                                  const std::optional<ToolLocation>& ffprobe,
                                  const std::filesystem::path& dri_folder) {
  Capabilities capabilities;
  capabilities.ffmpeg = ffmpeg;
  capabilities.ffprobe = ffprobe;
  // The ffprobe location is already stored at this point, so it is reported even when ffmpeg is
  // missing.
  if (!ffmpeg) {
    return capabilities;
  }
  if (auto text = listing(ffmpeg->path, "-version", "version", kVersionLimitBytes)) {
    // A view into the listing's text, which lives until the end of this block; the version is
    // therefore copied into its own string.
    std::string_view first = *text;
    first = first.substr(0, first.find('\n'));
    if (first.ends_with('\r')) {
      first.remove_suffix(1);
    }
    if (!first.empty()) {
      capabilities.version = std::string(first);
    }
  }
  if (auto text = listing(ffmpeg->path, "-filters", "filters", kListingLimitBytes)) {
    capabilities.has_zscale = listing_names(*text, "zscale");
  }
  if (auto text = listing(ffmpeg->path, "-encoders", "encoders", kListingLimitBytes)) {
    capabilities.has_libx264 = listing_names(*text, "libx264");
    capabilities.has_libx265 = listing_names(*text, "libx265");
  }
  // Without a render node there is nothing to ask ffmpeg about.
  if (auto node = find_render_node(dri_folder); node && ::access(node->c_str(), R_OK | W_OK) == 0) {
    if (auto text = listing(ffmpeg->path, "-hwaccels", "hwaccels", kListingLimitBytes);
        text && hwaccels_listing_names(*text, "vaapi")) {
      capabilities.hwaccel = HwAccel{"vaapi", *node};
    }
  }
  return capabilities;
}

// Tools or devices that change after the first call are not noticed until the process restarts.
// The first call may be slow, as it waits for up to four ffmpeg runs.
Capabilities ffmpeg_capabilities() {
  // The once-only cell: a function-local static, so concurrent first callers wait for the one
  // computation and later callers get a copy of it.
  static const Capabilities capabilities =
      compute_capabilities(ffmpeg_location(), ffprobe_location());
  return capabilities;
}

const core::record::Table& Capabilities::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&Capabilities::ffmpeg>("ffmpeg"),
      record::written<&Capabilities::ffprobe>("ffprobe"),
      record::written<&Capabilities::version>("version"),
      record::written<&Capabilities::has_zscale>("hasZscale"),
      record::written<&Capabilities::has_libx264>("hasLibx264"),
      record::written<&Capabilities::has_libx265>("hasLibx265"),
  };
  static constexpr record::Table kTable{"EngineInfo", kFields};
  return kTable;
}

std::optional<HwAccel> pick_hwaccel(std::optional<std::string_view> codec, std::uint32_t width,
                                    std::uint32_t height, const std::optional<HwAccel>& available) {
  // An available decoder is still declined for light videos, so an empty result does not mean the
  // machine lacks one.
  if (!available || !wants_hardware_decode(codec, width, height)) {
    return std::nullopt;
  }
  return available;
}

std::optional<HwAccel> pick_hwaccel(std::optional<std::string_view> codec, std::uint32_t width,
                                    std::uint32_t height) {
  // Only a video that would use it makes the capability check run.
  if (!wants_hardware_decode(codec, width, height)) {
    return std::nullopt;
  }
  return ffmpeg_capabilities().hwaccel;
}

// ffmpeg applies such options to the next input, so they must be placed before the "-i" they are
// meant for.
std::vector<std::string> hwaccel_input_args(const HwAccel& hwaccel, bool frames_on_gpu) {
  std::vector<std::string> args = {"-hwaccel", hwaccel.name, "-hwaccel_device",
                                   hwaccel.device.string()};
  // Without this option ffmpeg copies decoded frames back to system memory, where ordinary
  // software filters can use them.
  if (frames_on_gpu) {
    args.insert(args.end(), {"-hwaccel_output_format", hwaccel.name});
  }
  return args;
}

}  // namespace zorvik::media
