// The two JSON documents of a CapCut desktop draft built from one export model: the draft
// content (written twice, as draft_content.json and draft_info.json) and the draft meta. Pure:
// no file is read or written here. Every object keeps its keys in ascending byte order (the
// JSON map is sorted); floats are written with a fractional part and non-finite ones as null.
#pragma once

#include "export/export_model.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik::exports {

// Where every id of a draft comes from; tests pass a fixed sequence.
class IdSource {
 public:
  virtual ~IdSource() = default;
  virtual std::string next_id() = 0;
};

// 36 characters, upper-case hexadecimal in groups 8-4-4-4-12, shaped as a version-4 UUID, from
// the clock, a process-wide counter and the process id. Callable from any thread.
std::string capcut_new_id();

class StandardIdSource final : public IdSource {
 public:
  std::string next_id() override { return capcut_new_id(); }
};

struct DraftContext {
  std::string drafts_root;
  std::string folder_name;
  std::optional<std::string> capcut_version;
  std::string os_name = "windows";
  std::int64_t now_us = 0;
  bool has_cover = false;
};

// The materials of one build, in creation order; video and audio materials once per path.
struct DraftMaterials {
  const ExportModel& model;
  IdSource& ids;
  std::vector<std::pair<std::string, nlohmann::json>> videos;
  std::vector<std::pair<std::string, nlohmann::json>> audios;
  std::vector<nlohmann::json> speeds;
  std::vector<nlohmann::json> canvases;
  std::vector<nlohmann::json> texts;
};

struct DraftDocuments {
  nlohmann::json content;
  nlohmann::json meta;
};

DraftDocuments capcut_build_draft(const ExportModel& model, const DraftContext& context,
                                  IdSource& ids);

// Frame `frame` at `rate` in whole microseconds, rounded half away from zero, saturating.
std::int64_t frames_to_us(std::int64_t frame, FrameRate rate);

nlohmann::json capcut_track(std::string id, std::string_view type, std::string_view name,
                            nlohmann::json segments);
nlohmann::json capcut_segment_base(std::string id, std::string material_id, std::int64_t start,
                                   std::int64_t duration, std::int64_t render_index, bool visible);
nlohmann::json capcut_clip(double scale, double x, double y);
std::string capcut_speed_material(DraftMaterials& materials);
nlohmann::json capcut_video_segment(DraftMaterials& materials, const ExportClip& clip,
                                    std::int64_t render_index, double volume, bool canvas);
std::pair<std::int64_t, std::int64_t> capcut_clamp_source_range(
    std::vector<std::pair<std::string, nlohmann::json>>& materials, std::string_view path,
    bool grow, std::int64_t source_start, std::int64_t duration);
nlohmann::json capcut_keyframe_group(IdSource& ids, std::string_view property_type,
                                     const std::vector<std::pair<std::int64_t, double>>& points);

// Text styles: shared by captions and the hook title.
std::array<double, 3> capcut_rgb(std::string_view color);
nlohmann::json capcut_style_font(std::string_view font_path);
void capcut_font_keys(nlohmann::json& material, const std::optional<FontFace>& font);
nlohmann::json capcut_hook_style_entry(double size, const std::optional<std::string>& font_path,
                                       std::pair<std::int64_t, std::int64_t> range,
                                       std::array<double, 3> color);
nlohmann::json capcut_caption_style_entry(double size, const std::optional<FontFace>& font,
                                          const CaptionStyle& style,
                                          std::pair<std::int64_t, std::int64_t> range,
                                          std::string_view color);
std::vector<nlohmann::json> capcut_caption_segments(DraftMaterials& materials,
                                                    const std::vector<CaptionCue>& captions);

// The CapCut text size of `size_px` on a frame `height` pixels high: 4 to 30, one decimal.
double capcut_text_size(double size_px, std::uint32_t height);
// The caption's y in CapCut's units (1 top, −1 bottom), four decimals.
double capcut_caption_y(const CaptionStyle& style, std::string_view text, std::uint32_t width,
                        std::uint32_t height);
// Length in UTF-16 code units of UTF-8 text.
std::int64_t utf16_length(std::string_view text);

}  // namespace zorvik::exports
