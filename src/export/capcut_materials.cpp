// The records every CapCut segment shares, the picture segments with their video, speed and
// canvas materials, the fitting of a source range into its material, keyframe groups, ids and
// the microsecond time base.
#include "export/capcut_draft.hpp"

#include "core/sha256.hpp"

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>

#include <unistd.h>

namespace zorvik::exports {

namespace {

using nlohmann::json;

// Rounds to the nearest whole microsecond, halves away from zero, and pins what does not fit at
// the ends of the 64-bit range. The checks come before the cast because converting NaN or an
// out-of-range double to an integer is undefined behaviour.
std::int64_t mat_saturate_us(double value) {
  if (std::isnan(value)) {
    return 0;
  }
  const double rounded = std::round(value);
  // The bound is 2^63, which a double holds exactly; the largest int64 is 2^63 - 1 and would round
  // up to it. The test is therefore >=, so that 2^63 itself is pinned and not cast.
  if (rounded >= 9.2233720368547758e18) {
    return std::numeric_limits<std::int64_t>::max();
  }
  if (rounded <= -9.2233720368547758e18) {
    return std::numeric_limits<std::int64_t>::min();
  }
  return static_cast<std::int64_t>(rounded);
}

// Four decimals; −0 comes out as 0.
double mat_round4(double value) {
  // Adding 0.0 turns a negative zero positive: -0.00001 rounds to -0 and would otherwise be
  // written to the JSON with its sign.
  return std::round(value * 10000) / 10000 + 0.0;
}

// The same id goes into both "id" and "material_id"; mat_material_id_of later reads "id" back so
// that further clips of this path can refer to the record. A still gets a fixed 10800 seconds, or
// three hours, whatever its facts say about duration.
json mat_video_material(std::string id, const SourceFacts& facts, std::string_view path) {
  const std::int64_t duration =
      facts.is_still ? std::int64_t{10800000000} : mat_saturate_us(facts.duration * 1000000.0);
  return json{{"audio_fade", nullptr},
              {"category_id", ""},
              {"category_name", "local"},
              {"check_flag", 63487},
              {"crop",
               {{"lower_left_x", 0.0},
                {"lower_left_y", 1.0},
                {"lower_right_x", 1.0},
                {"lower_right_y", 1.0},
                {"upper_left_x", 0.0},
                {"upper_left_y", 0.0},
                {"upper_right_x", 1.0},
                {"upper_right_y", 0.0}}},
              {"crop_ratio", "free"},
              {"crop_scale", 1.0},
              {"duration", duration},
              {"height", facts.height},
              {"id", id},
              {"local_material_id", ""},
              {"material_id", id},
              {"material_name", media_file_name(path)},
              {"media_path", ""},
              {"path", std::string(path)},
              {"type", facts.is_still ? "photo" : "video"},
              {"width", facts.width}};
}

// Gives an empty string when the record has no "id" or holds something other than a string there.
std::string mat_material_id_of(const json& material) {
  const auto found = material.find("id");
  return found != material.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

// Hashes the clock, a call counter and the process id, then shapes the first half of the digest as
// an upper-case version 4 UUID. The counter separates calls that read the same clock value, and
// the process id separates processes whose counters are equal.
std::string capcut_new_id() {
  static std::atomic<std::uint64_t> counter{0};
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  // The clock in 100-nanosecond steps, written as a 128-bit number whose high half stays 0 until
  // the year 2554.
  const std::uint64_t time = nanos > 0 ? static_cast<std::uint64_t>(nanos) / 100 * 100 : 0;
  // Relaxed order is enough: each caller needs a number of its own from the atomic addition, and
  // no other memory is published through it.
  const std::uint64_t count = counter.fetch_add(1, std::memory_order_relaxed);
  const auto pid = static_cast<std::uint32_t>(::getpid());
  // The hashed text is 28 bytes: 8 of time, 8 zeros for its high half, 8 of the count and 4 of the
  // process id. Shifting writes each number lowest byte first on any machine.
  std::string bytes;
  bytes.reserve(28);
  for (int i = 0; i < 8; ++i) {
    bytes.push_back(static_cast<char>(static_cast<std::uint8_t>(time >> (8 * i))));
  }
  bytes.append(8, '\0');
  for (int i = 0; i < 8; ++i) {
    bytes.push_back(static_cast<char>(static_cast<std::uint8_t>(count >> (8 * i))));
  }
  for (int i = 0; i < 4; ++i) {
    bytes.push_back(static_cast<char>(static_cast<std::uint8_t>(pid >> (8 * i))));
  }
  core::Sha256 digest;
  digest.update(bytes);
  const std::string hex = digest.hex();
  std::array<std::uint8_t, 16> head{};
  // Two hex digits give one byte, so the first 32 of the 64 digits fill the 16 bytes.
  for (std::size_t i = 0; i < head.size(); ++i) {
    head[i] = static_cast<std::uint8_t>(std::stoul(hex.substr(i * 2, 2), nullptr, 16));
  }
  // The top four bits of byte 6 become the version, 4, and the top two bits of byte 8 become the
  // variant, binary 10. For example 0xAB becomes 0x4B in byte 6, and 0xFF becomes 0xBF in byte 8.
  head[6] = static_cast<std::uint8_t>((head[6] & 0x0F) | 0x40);
  head[8] = static_cast<std::uint8_t>((head[8] & 0x3F) | 0x80);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string id;
  id.reserve(36);
  for (std::size_t i = 0; i < head.size(); ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits, 36 characters
    // in all.
    if (i == 4 || i == 6 || i == 8 || i == 10) {
      id.push_back('-');
    }
    id.push_back(kDigits[head[i] >> 4]);
    id.push_back(kDigits[head[i] & 0x0F]);
  }
  return id;
}

// An NTSC rate runs at timebase * 1000 / 1001 frames a second, so frame 30 at timebase 30 falls at
// 30 * 1001 / 30000 s, or 1001000 microseconds. A timebase of 0 is taken as 1 to keep the division
// defined.
std::int64_t frames_to_us(std::int64_t frame, FrameRate rate) {
  const double m = rate.ntsc ? 1001.0 : 1.0;
  const double timebase = std::max<double>(rate.timebase, 1);
  const double d = rate.ntsc ? timebase * 1000.0 : timebase;
  return mat_saturate_us(static_cast<double>(frame) * m / d * 1000000.0);
}

json capcut_track(std::string id, std::string_view type, std::string_view name, json segments) {
  return json{{"attribute", 0},      {"flag", 0},
              {"id", std::move(id)}, {"is_default_name", false},
              {"name", name},        {"segments", std::move(segments)},
              {"type", type}};
}

// Holds what picture and caption segments have in common. The callers still add the source range,
// speed, volume, material references and clip transform, and capcut_video_segment replaces the
// empty "common_keyframes".
json capcut_segment_base(std::string id, std::string material_id, std::int64_t start,
                         std::int64_t duration, std::int64_t render_index, bool visible) {
  return json{{"common_keyframes", json::array()},
              {"enable_adjust", true},
              {"enable_color_correct_adjust", false},
              {"enable_color_curves", true},
              {"enable_color_match_adjust", false},
              {"enable_color_wheels", true},
              {"enable_lut", true},
              {"enable_smart_color_adjust", false},
              {"id", std::move(id)},
              {"keyframe_refs", json::array()},
              {"last_nonzero_volume", 1.0},
              {"material_id", std::move(material_id)},
              {"render_index", render_index},
              {"reverse", false},
              {"target_timerange", {{"duration", duration}, {"start", start}}},
              {"track_attribute", 0},
              {"track_render_index", 0},
              {"visible", visible}};
}

// One scale serves both axes, so the picture keeps its proportions. The position is in halves of
// the frame, not pixels: 0 is the centre, and 1 lies half a frame away from it.
json capcut_clip(double scale, double x, double y) {
  return json{{"alpha", 1.0},
              {"flip", {{"horizontal", false}, {"vertical", false}}},
              {"rotation", 0.0},
              {"scale", {{"x", scale}, {"y", scale}}},
              {"transform", {{"x", x}, {"y", y}}}};
}

// Adds a fresh record at each call, so every segment refers to a speed material of its own.
std::string capcut_speed_material(DraftMaterials& materials) {
  std::string id = materials.ids.next_id();
  materials.speeds.push_back(
      json{{"curve_speed", nullptr}, {"id", id}, {"mode", 0}, {"speed", 1.0}, {"type", "speed"}});
  return id;
}

// Moves a source range back inside its material, keeping its duration where it can. With 10 s of
// material, a start of 8 s and a duration of 5 s become 5 s and 5 s; a duration of 12 s becomes a
// start of 0 and 10 s. A path without a record and a photo return the range as it came.
std::pair<std::int64_t, std::int64_t> capcut_clamp_source_range(
    std::vector<std::pair<std::string, json>>& materials, std::string_view path, bool grow,
    std::int64_t source_start, std::int64_t duration) {
  json* material = nullptr;
  for (auto& [known, record] : materials) {
    if (known == path) {
      material = &record;
      break;
    }
  }
  if (material == nullptr) {
    return {source_start, duration};
  }
  if (const auto type = material->find("type");
      type != material->end() && type->is_string() && *type == "photo") {
    return {source_start, duration};
  }
  // The length stays 0 when the record's duration is missing, is not an integer or is too large
  // for a signed 64-bit number.
  std::int64_t length = 0;
  if (const auto found = material->find("duration");
      found != material->end() && (found->is_number_integer())) {
    length = found->is_number_unsigned()
                 ? (found->get<std::uint64_t>() >
                            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                        ? 0
                        : found->get<std::int64_t>())
                 : found->get<std::int64_t>();
  }
  // With no known length the material is stretched to cover the clip instead. Taking the larger
  // value keeps what earlier clips needed: ranges ending at 3 s and then at 2 s leave 3 s.
  if (grow) {
    (*material)["duration"] = std::max(length, source_start + duration);
    return {source_start, duration};
  }
  const std::int64_t start = std::min(source_start, std::max<std::int64_t>(length - duration, 0));
  std::int64_t fitted = std::min(length - start, duration);
  // An empty material would give a length of 0; a segment keeps at least one microsecond.
  if (fitted < 1) {
    fitted = 1;
  }
  return {start, fitted};
}

// Draws an id for each point and then one for the group. The points are written in the order given
// and are not sorted here.
json capcut_keyframe_group(IdSource& ids, std::string_view property_type,
                           const std::vector<std::pair<std::int64_t, double>>& points) {
  json keyframes = json::array();
  for (const auto& [time, value] : points) {
    keyframes.push_back(json{{"curveType", "Line"},
                             {"graphID", ""},
                             {"id", ids.next_id()},
                             {"left_control", {{"x", 0.0}, {"y", 0.0}}},
                             {"right_control", {{"x", 0.0}, {"y", 0.0}}},
                             {"time_offset", time},
                             {"values", json::array({value})}});
  }
  return json{{"id", ids.next_id()},
              {"keyframe_list", std::move(keyframes)},
              {"material_id", ""},
              {"property_type", property_type}};
}

// Builds one picture segment and adds the materials it refers to. The video material has to be in
// the list before the source range is fitted, since the fitting looks it up by path.
json capcut_video_segment(DraftMaterials& materials, const ExportClip& clip,
                          std::int64_t render_index, double volume, bool canvas) {
  const ExportModel& model = materials.model;
  std::string material_id;
  bool found = false;
  for (const auto& [path, material] : materials.videos) {
    if (path == clip.path) {
      material_id = mat_material_id_of(material);
      found = true;
      break;
    }
  }
  // One video material serves all clips of the same path; it is made at the first of them.
  if (!found) {
    material_id = materials.ids.next_id();
    materials.videos.emplace_back(
        clip.path,
        mat_video_material(material_id, source_facts(model.sources, clip.path), clip.path));
  }
  json refs = json::array({capcut_speed_material(materials)});
  if (canvas) {
    std::string canvas_id = materials.ids.next_id();
    refs.push_back(canvas_id);
    materials.canvases.push_back(json{{"blur", 0.375},
                                      {"color", ""},
                                      {"id", std::move(canvas_id)},
                                      {"source_platform", 0},
                                      {"type", "canvas_blur"}});
  }
  std::string segment_id = materials.ids.next_id();
  const std::int64_t start = frames_to_us(clip.start, model.rate);
  const std::int64_t source_start = frames_to_us(clip.source_in, model.rate);
  // The duration is the difference of two converted frame positions, so clips that touch in frames
  // also touch in microseconds. At 30 frames a second, frames 1 and 2 fall at 33333 and 66667,
  // which makes that clip 33334 long.
  const std::int64_t duration = frames_to_us(clip.end, model.rate) - start;
  const SourceFacts* facts = find_source_facts(model.sources, clip.path);
  // Written as a negation so that a NaN duration counts as unknown, just as 0 or a negative one
  // does.
  const bool grow = facts == nullptr || !(facts->duration > 0);
  const auto [fitted_start, fitted_duration] =
      capcut_clamp_source_range(materials.videos, clip.path, grow, source_start, duration);

  // Pixel offsets are divided by half the frame: 480 pixels in a frame 1920 wide give 0.5. A zero
  // size is taken as 1 to avoid dividing by zero.
  const double half_width = std::max<double>(model.width, 1) / 2;
  const double half_height = std::max<double>(model.height, 1) / 2;
  double scale = mat_round4(clip.fit_scale);
  double x = 0.0;
  double y = 0.0;
  // The first motion key sets the segment's resting transform; without keys the picture sits
  // centred at its fit scale. The vertical sign is turned because the key's y and the draft's y
  // run in opposite directions.
  if (!clip.motion_keys.empty()) {
    const MotionKey& first = clip.motion_keys.front();
    scale = mat_round4(first.scale * clip.fit_scale);
    x = mat_round4(first.x / half_width);
    y = mat_round4(-first.y / half_height);
  }
  json keyframes = json::array();
  // A single key is fully covered by the resting transform, so keyframes are written from two keys
  // on.
  if (clip.motion_keys.size() >= 2) {
    std::vector<std::pair<std::int64_t, double>> scales;
    std::vector<std::pair<std::int64_t, double>> xs;
    std::vector<std::pair<std::int64_t, double>> ys;
    bool moves_x = false;
    bool moves_y = false;
    for (const MotionKey& key : clip.motion_keys) {
      const std::int64_t time = frames_to_us(key.frame, model.rate);
      scales.emplace_back(time, mat_round4(key.scale * clip.fit_scale));
      xs.emplace_back(time, mat_round4(key.x / half_width));
      ys.emplace_back(time, mat_round4(-key.y / half_height));
      // The test uses the rounded values, so an offset too small to survive four decimals writes
      // no position group. Scale gets its group regardless.
      moves_x = moves_x || xs.back().second != 0;
      moves_y = moves_y || ys.back().second != 0;
    }
    keyframes.push_back(capcut_keyframe_group(materials.ids, "KFTypeScaleX", scales));
    if (moves_x) {
      keyframes.push_back(capcut_keyframe_group(materials.ids, "KFTypePositionX", xs));
    }
    if (moves_y) {
      keyframes.push_back(capcut_keyframe_group(materials.ids, "KFTypePositionY", ys));
    }
  }
  // The target range takes the fitted duration too, so that timeline and source lengths agree at
  // speed 1.0.
  json segment = capcut_segment_base(std::move(segment_id), std::move(material_id), start,
                                     fitted_duration, render_index, clip.enabled);
  segment["source_timerange"] = {{"duration", fitted_duration}, {"start", fitted_start}};
  segment["speed"] = 1.0;
  segment["volume"] = volume;
  segment["extra_material_refs"] = std::move(refs);
  segment["clip"] = capcut_clip(scale, x, y);
  segment["common_keyframes"] = std::move(keyframes);
  segment["uniform_scale"] = {{"on", true}, {"value", 1.0}};
  segment["hdr_settings"] = {{"intensity", 1.0}, {"mode", 1}, {"nits", 1000}};
  return segment;
}

}  // namespace zorvik::exports
