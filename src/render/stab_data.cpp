/*
 * Turns a source's stored shake correction into timed crop commands that FFmpeg can follow.
 * Gathering goes from a list id to the probed path, then to the source id, and then to the record
 * in that source's folder, which is kept only when it is switched on and complete. Writing takes
 * one such record, samples it at each step of a segment, converts the fractions to pixel positions
 * inside the spare border and stores them in a command file. Unusable input leads to an empty
 * answer or a skipped id, while a failed write of the command file is passed up as an error.
 */
#include "render/stab_data.hpp"

#include "core/json.hpp"
#include "core/read_file.hpp"
#include "core/write_atomic.hpp"
#include "media/image_checks.hpp"
#include "media/quick_hash.hpp"
#include "media/source_manifest.hpp"
#include "render/segment_chains.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>

namespace zorvik::render {

namespace {

// Our own analysis writes a few megabytes for an hour of video; anything far larger is not ours.
constexpr std::uintmax_t kMaxStabFileBytes = 64ull * 1024 * 1024;

// Sample rates beyond this are not a stabilisation track (and would write endless commands).
constexpr double kMaxStabFps = 1000;

constexpr std::string_view kWriteStabContext = "เขียนไฟล์กันสั่น";

// One item that is not a number refuses the whole list: skipping it would move every later sample
// to an earlier time, since a sample's time is its index. An empty array is a valid, empty list.
std::optional<std::vector<float>> read_floats(const nlohmann::json& value) {
  if (!value.is_array()) {
    return std::nullopt;
  }
  std::vector<float> out;
  out.reserve(value.size());
  for (const auto& item : value) {
    if (!item.is_number()) {
      return std::nullopt;
    }
    out.push_back(item.get<float>());
  }
  return out;
}

std::optional<StabData> decode_stab(const nlohmann::json& value) {
  if (!value.is_object()) {
    return std::nullopt;
  }
  const auto number = [&](const char* key) -> std::optional<double> {
    const auto found = value.find(key);
    if (found == value.end() || !found->is_number()) {
      return std::nullopt;
    }
    return found->get<double>();
  };
  const auto flag = [&](const char* key) -> std::optional<bool> {
    const auto found = value.find(key);
    if (found == value.end() || !found->is_boolean()) {
      return std::nullopt;
    }
    return found->get<bool>();
  };
  const auto version = value.find("version");
  // The range is checked before the value is narrowed to 32 bits; otherwise 4294967297 would wrap
  // to 1 and pass for a version 1 record. A negative or fractional version is refused as well.
  if (version == value.end() || !version->is_number_unsigned() ||
      version->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  const auto shake = number("shake");
  const auto zoom = number("zoom");
  const auto fps = number("fps");
  const auto apply = flag("apply");
  const auto full = flag("full");
  if (!shake || !zoom || !fps || !apply || !full) {
    return std::nullopt;
  }
  StabData stab;
  stab.version = static_cast<std::uint32_t>(version->get<std::uint64_t>());
  stab.shake = *shake;
  stab.zoom = *zoom;
  stab.fps = *fps;
  stab.apply = *apply;
  stab.full = *full;
  // An absent list stays empty, but one that is present and malformed refuses the record. The two
  // lengths are not compared here; sampling uses the shorter.
  for (const auto& [key, target] : {std::pair{"dx", &stab.dx}, std::pair{"dy", &stab.dy}}) {
    if (const auto found = value.find(key); found != value.end()) {
      auto samples = read_floats(*found);
      if (!samples) {
        return std::nullopt;
      }
      *target = std::move(*samples);
    }
  }
  return stab;
}

// Halving, rounding down and doubling keeps the side even, as in 1920 / 1.1, where half is 872.7,
// so 872 and then 1744. The cap keeps both the cast and the doubling within 32 bits, and the
// result is at least 2. The zoom must be at least 1, or the crop could outgrow the picture.
std::uint32_t crop_side(std::uint32_t side, double zoom) {
  const double half = std::floor(side / zoom * 0.5);
  const double capped =
      std::min(half, static_cast<double>(std::numeric_limits<std::uint32_t>::max() / 2));
  return 2 * std::max<std::uint32_t>(1, static_cast<std::uint32_t>(capped));
}

// An offset of 0 centres the crop in its slack. With side 1920 and slack 176, 0.01 gives 19.2 +
// 88, so 107; 0.1 gives 280, held at 176; -0.1 gives -104, held at 0. The crop therefore stays
// inside the picture.
std::int64_t crop_offset(double offset, std::uint32_t side, std::uint32_t slack) {
  const double position = std::round(offset * side + slack / 2.0);
  // Written as a negated comparison so that NaN also lands on 0 and never reaches the cast.
  if (!(position > 0)) {
    return 0;
  }
  return static_cast<std::int64_t>(std::min(position, static_cast<double>(slack)));
}

}  // namespace

std::optional<std::string> source_manifest_for_path(const std::filesystem::path& project_dir,
                                                    std::string_view source_path) {
  std::error_code error;
  const std::filesystem::path given{std::string(source_path)};
  const auto canonical = std::filesystem::canonical(given, error);
  // Kept now because the directory listing below reuses `error`.
  const bool has_canonical = !error;

  std::filesystem::directory_iterator entries(project_dir / "media", error);
  if (!error) {
    for (const auto& entry : entries) {
      const auto manifest = media::read_source_manifest(entry.path());
      if (!manifest) {
        continue;
      }
      if (manifest->original_path == source_path ||
          (has_canonical && std::filesystem::path(manifest->original_path) == canonical)) {
        return manifest->hash;
      }
    }
  }
  // No record names this path, so the file is identified by its content; this still finds a source
  // whose file was moved or renamed after import.
  const auto hash = media::quick_file_hash(given);
  if (!hash) {
    return std::nullopt;
  }
  const auto record = media::media_source_dir(project_dir, *hash) / media::kManifestFileName;
  if (std::filesystem::is_regular_file(record, error)) {
    return *hash;
  }
  return std::nullopt;
}

std::optional<StabData> read_stab_data(const std::filesystem::path& source_folder) {
  const auto file = source_folder / kStabFileName;
  const auto text = core::read_file(file, kMaxStabFileBytes);
  if (!text) {
    return std::nullopt;
  }
  const auto value = core::parse_json(*text, {.refuse_duplicate_keys = true});
  if (!value) {
    return std::nullopt;
  }
  auto stab = decode_stab(*value);
  if (!stab || stab->version != 1) {
    return std::nullopt;
  }
  return stab;
}

// At 30 samples per second, 0.05 s is position 1.5, so the answer lies halfway between samples 1
// and 2. Lists of unequal length are read only as far as the shorter one, which keeps both indexes
// valid.
std::pair<double, double> stab_offset_at(const StabData& stab, double seconds) {
  const std::size_t n = std::min(stab.dx.size(), stab.dy.size());
  if (n == 0) {
    return {0, 0};
  }
  double position = seconds * stab.fps;
  if (!(position > 0)) {
    position = 0;
  }
  const double last = static_cast<double>(n - 1);
  // Limited before the cast, so a time far past the end cannot overflow the index. There `i` and
  // `j` are both the last sample and the fraction no longer matters.
  const auto i = static_cast<std::size_t>(std::min(std::floor(position), last));
  const std::size_t j = std::min(i + 1, n - 1);
  const double f = std::clamp(position - static_cast<double>(i), 0.0, 1.0);
  const auto at = [&](const std::vector<float>& samples) {
    const double a = samples[i];
    const double b = samples[j];
    return a + (b - a) * f;
  };
  return {at(stab.dx), at(stab.dy)};
}

std::map<std::string, StabData> collect_stab_data(
    const std::vector<std::string>& stabilize,
    const std::map<std::string, media::MediaInfo>& sources,
    const std::filesystem::path& project_dir) {
  std::map<std::string, StabData> tracks;
  for (const auto& id : stabilize) {
    const auto source = sources.find(id);
    if (source == sources.end() || media::is_image_path(source->second.path) ||
        !source->second.has_video) {
      continue;
    }
    const auto source_id = source_manifest_for_path(project_dir, source->second.path);
    if (!source_id) {
      continue;
    }
    auto stab = read_stab_data(media::media_source_dir(project_dir, *source_id));
    // A record from the quick probe has `full` off and holds no samples, so it is left out here.
    if (stab && stab->apply && stab->full) {
      tracks.insert_or_assign(id, std::move(*stab));
    }
  }
  return tracks;
}

std::filesystem::path stab_cmd_path(const std::filesystem::path& work_dir, std::size_t index) {
  return work_dir / fmt::format("stab_{:04}.cmd", index);
}

core::Result<std::optional<StabCrop>> stab_sendcmd_filter(const StabData& stab, std::uint32_t width,
                                                          std::uint32_t height, double start,
                                                          double duration,
                                                          const std::filesystem::path& cmd_path) {
  if (!stab.apply || !stab.full || stab.dx.empty() || width < 16 || height < 16) {
    return std::optional<StabCrop>();
  }
  // A track from elsewhere may carry any rate; only a usable one drives the crop.
  if (!std::isfinite(stab.fps) || !(stab.fps > 0) || stab.fps > kMaxStabFps) {
    return std::optional<StabCrop>();
  }
  // A zoom under 1 would make the crop larger than the picture and wrap the unsigned slack below.
  const double zoom = std::isfinite(stab.zoom) ? std::clamp(stab.zoom, 1.0, 1.1) : 1.0;
  const std::uint32_t crop_w = crop_side(width, zoom);
  const std::uint32_t crop_h = crop_side(height, zoom);
  const std::uint32_t slack_x = width - crop_w;
  const std::uint32_t slack_y = height - crop_h;

  double steps = std::ceil(duration * stab.fps);
  if (!(steps > 0)) {
    steps = 0;
  }
  // The loop includes `count` itself, so 2 s at 30 per second writes 61 lines, from 0 to 60. An
  // empty or negative duration still writes two.
  const auto count = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(steps));
  std::string commands;
  commands.reserve(static_cast<std::size_t>(count + 1) * 48);
  for (std::uint64_t k = 0; k <= count; ++k) {
    const double kd = static_cast<double>(k);
    // Samples are looked up in source time, from `start`, while the command times count from 0 at
    // the segment's beginning.
    const auto [dx, dy] = stab_offset_at(stab, start + kd / stab.fps);
    // A quarter frame early, so each command is in force for its own frame.
    const double at = std::max(0.0, (kd - 0.25) / stab.fps);
    // The name `crop@stab` must match the one in the prefix below, since the commands find their
    // filter by it. At 30 per second, step 1 is written at 0.025, ahead of its frame at 0.033.
    commands += fmt::format("{:.6f} crop@stab x {}, crop@stab y {};\n", at,
                            crop_offset(dx, width, slack_x), crop_offset(dy, height, slack_y));
  }
  if (auto written = core::write_atomic(cmd_path, commands, kWriteStabContext); !written) {
    return std::unexpected(std::move(written.error()));
  }
  // The crop opens where step 0 puts it, so the first frame is right even before a command has
  // run.
  const auto [dx0, dy0] = stab_offset_at(stab, start);
  StabCrop crop;
  crop.width = crop_w;
  crop.height = crop_h;
  crop.prefix = fmt::format("sendcmd=f={},crop@stab=w={}:h={}:x={}:y={},",
                            escape_filter_path(cmd_path.string()), crop_w, crop_h,
                            crop_offset(dx0, width, slack_x), crop_offset(dy0, height, slack_y));
  return std::optional<StabCrop>(std::move(crop));
}

}  // namespace zorvik::render
