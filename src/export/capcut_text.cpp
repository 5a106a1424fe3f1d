// CapCut text materials: the caption track's materials and segments, the style entries that
// colour, size, outline or shadow a range of a text, colours and font keys.
#include "export/capcut_draft.hpp"
#include "export/caption_layout.hpp"

#include <algorithm>
#include <cmath>

namespace zorvik::exports {

namespace {

using nlohmann::json;

// An index at or past the end is not a continuation, so the end of the text counts as a character
// boundary.
bool text_is_continuation(std::string_view text, std::size_t at) {
  return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

// Returns -1 for anything but a hexadecimal digit, which keeps a bad character apart from the
// digit 0.
int text_hex_digit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// One colour pair as an unsigned hexadecimal number (an optional "+" first); 255 when it does
// not parse.
int text_channel(std::string_view pair) {
  // The sign takes one of the pair's places: "+F" gives 15, and "+" alone leaves nothing to parse
  // and gives 255.
  if (!pair.empty() && pair.front() == '+') {
    pair.remove_prefix(1);
  }
  if (pair.empty()) {
    return 255;
  }
  // The value is not limited here; it stays within 255 because capcut_rgb passes two characters at
  // most.
  int value = 0;
  for (const char c : pair) {
    const int digit = text_hex_digit(c);
    if (digit < 0) {
      return 255;
    }
    value = value * 16 + digit;
  }
  return value;
}

// Removes every leading "#", not just one. The result views the caller's text and must not outlive
// it.
std::string_view text_strip_hashes(std::string_view color) {
  while (!color.empty() && color.front() == '#') {
    color.remove_prefix(1);
  }
  return color;
}

// Gives "#" and six upper-case digits. Whatever follows the sixth digit is dropped, so "#ffcc0080"
// becomes "#FFCC00"; a short or non-hexadecimal colour becomes black.
std::string text_box_color(std::string_view color) {
  color = text_strip_hashes(color);
  // The size is tested first, because begin() + 6 would run past the end of a shorter text.
  if (color.size() < 6 || !std::all_of(color.begin(), color.begin() + 6,
                                       [](char c) { return text_hex_digit(c) >= 0; })) {
    return "#000000";
  }
  std::string out = "#";
  for (std::size_t i = 0; i < 6; ++i) {
    const char c = color[i];
    out.push_back(c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return out;
}

// Turns a percentage, held between 2 and 20, into the draft's stroke width. For 9 percent, 0.09 *
// 0.08 is 0.0072, and divided by 0.09 that is 0.08; a missing or non-finite value gives the same
// 0.08. The limits 2 and 20 come out as 0.0178 and 0.1778.
double text_stroke_width(const std::optional<double>& stroke_pct) {
  double v = 0.0072;
  if (stroke_pct && std::isfinite(*stroke_pct)) {
    v = std::clamp(*stroke_pct, 2.0, 20.0) / 100 * 0.08;
  }
  return std::round(std::clamp(v / 0.09, 0.0, 0.2) * 10000) / 10000;
}

json text_fill(const std::array<double, 3>& color) {
  return json{
      {"alpha", 1.0},
      {"content", {{"render_type", "solid"}, {"solid", {{"alpha", 1.0}, {"color", color}}}}}};
}

json text_range(std::pair<std::int64_t, std::int64_t> range) {
  return json::array({range.first, range.second});
}

}  // namespace

// Counts the 16-bit units the text would take in UTF-16, the unit of the style ranges.
// Continuation bytes are skipped; a lead byte of a four-byte character counts two, for its
// surrogate pair. A letter followed by an emoji such as U+1F600 gives 3.
std::int64_t utf16_length(std::string_view text) {
  std::int64_t units = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) == 0x80) {
      continue;
    }
    units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

// Each channel is parsed by itself and falls back to full, so "#FF80" gives 1, 0.502 and 1. The
// results lie between 0 and 1 with three decimals: 80 hexadecimal is 128, and 128 / 255 rounds to
// 0.502.
std::array<double, 3> capcut_rgb(std::string_view color) {
  color = text_strip_hashes(color);
  std::array<double, 3> channels{};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t at = i * 2;
    int value = 255;
    // A pair that is cut short, or whose edge falls inside a multi-byte character, keeps 255.
    if (at + 2 <= color.size() && !text_is_continuation(color, at) &&
        !text_is_continuation(color, at + 2)) {
      value = text_channel(color.substr(at, 2));
    }
    channels[i] = std::round(value / 255.0 * 1000) / 1000;
  }
  return channels;
}

json capcut_style_font(std::string_view font_path) {
  return json{{"id", ""}, {"path", std::string(font_path)}};
}

// Without a font the material is left untouched and gets none of these keys.
void capcut_font_keys(json& material, const std::optional<FontFace>& font) {
  if (!font) {
    return;
  }
  material["font_id"] = "";
  material["font_name"] = font->family;
  material["font_path"] = font->path;
  material["font_resource_id"] = "";
  material["font_title"] = font->family;
}

// Bold is set only when there is no font file. The shadow is part of every hook entry, unlike in
// the caption entries, where the outline style decides.
json capcut_hook_style_entry(double size, const std::optional<std::string>& font_path,
                             std::pair<std::int64_t, std::int64_t> range,
                             std::array<double, 3> color) {
  json entry{{"bold", !font_path.has_value()},
             {"fill", text_fill(color)},
             {"italic", false},
             {"range", text_range(range)},
             {"shadows", json::array({{{"alpha", 0.9},
                                       {"angle", -90.0},
                                       {"content", {{"solid", {{"color", {0.0, 0.0, 0.0}}}}}},
                                       {"diffuse", 0.025},
                                       {"distance", 5.0}}})},
             {"size", size},
             {"strokes", json::array()},
             {"underline", false}};
  if (font_path) {
    entry["font"] = capcut_style_font(*font_path);
  }
  return entry;
}

// Styles one range of a caption. A stroke fills "strokes" and a shadow adds "shadows"; the box
// style adds nothing here, since capcut_caption_segments writes it as background keys on the whole
// material.
json capcut_caption_style_entry(double size, const std::optional<FontFace>& font,
                                const CaptionStyle& style,
                                std::pair<std::int64_t, std::int64_t> range,
                                std::string_view color) {
  json entry{{"bold", false},     {"fill", text_fill(capcut_rgb(color))},
             {"italic", false},   {"range", text_range(range)},
             {"size", size},      {"strokes", json::array()},
             {"underline", false}};
  if (font) {
    entry["font"] = capcut_style_font(font->path);
  }
  if (style.outline == CaptionOutline::stroke) {
    entry["strokes"].push_back(
        {{"content", {{"solid", {{"alpha", 1.0}, {"color", capcut_rgb(style.outline_color)}}}}},
         {"width", text_stroke_width(style.stroke_pct)}});
  } else if (style.outline == CaptionOutline::shadow) {
    entry["shadows"] =
        json::array({{{"alpha", 0.9},
                      {"angle", -45.0},
                      {"content", {{"solid", {{"color", capcut_rgb(style.outline_color)}}}}},
                      {"diffuse", 0.025},
                      {"distance", 5.0}}});
  }
  return entry;
}

// Scales the pixel size to a frame 1920 high, divides by 7.5 and keeps one decimal. 60 pixels give
// 8.0 at a height of 1920 and 14.2 at 1080. The result is held between 4 and 30, except that NaN
// is passed on.
double capcut_text_size(double size_px, std::uint32_t height) {
  const double size = std::round(size_px / std::max<double>(height, 1) * 1920 / 7.5 * 10) / 10;
  return std::isnan(size) ? size : std::clamp(size, 4.0, 30.0);
}

// Turns the block centre, in pixels from the top, into a position that is 1 at the top edge, 0 in
// the middle and -1 at the bottom. In a frame 1920 high a centre at 1536 gives 1 - 1.6 = -0.6. The
// clamp keeps the centre off the very edges.
double capcut_caption_y(const CaptionStyle& style, std::string_view text, std::uint32_t width,
                        std::uint32_t height) {
  const double center =
      caption_center_y(style.size_px, style.position, caption_line_count(text), width, height);
  const double y = std::clamp(1 - 2 * center / std::max<double>(height, 1), -0.95, 0.95);
  return std::round(y * 10000) / 10000 + 0.0;
}

// Each cue adds one text material and one speed material to the draft and yields one segment that
// refers to both. The returned segments follow the order of the cues.
std::vector<json> capcut_caption_segments(DraftMaterials& materials,
                                          const std::vector<CaptionCue>& captions) {
  const ExportModel& model = materials.model;
  const CaptionStyle& style = model.caption_style;
  const double size = capcut_text_size(style.size_px, model.height);
  std::vector<json> segments;
  segments.reserve(captions.size());
  for (const CaptionCue& cue : captions) {
    json styles = json::array();
    // Ranges count UTF-16 units and join without gaps: runs of 6 and 3 units give 0 to 6 and 6 to
    // 9. Byte offsets would shift the colours after any non-ASCII character.
    std::int64_t at = 0;
    for (const CaptionRun& run : caption_runs(cue.text, cue.pops)) {
      const std::int64_t end = at + utf16_length(run.text);
      // A popped run without an accent colour takes the plain colour.
      const std::string& color = run.popped && style.accent ? *style.accent : style.color;
      styles.push_back(
          capcut_caption_style_entry(size, model.caption_font, style, {at, end}, color));
      at = end;
    }
    // An empty text yields no runs, so one zero-length entry is added to keep the styles from
    // being empty.
    if (styles.empty()) {
      styles.push_back(
          capcut_caption_style_entry(size, model.caption_font, style, {0, 0}, style.color));
    }
    // The content is a JSON document stored as a string inside the material, hence the dump. The
    // text must be valid UTF-8, because dump() throws otherwise.
    const std::string content = json{{"styles", std::move(styles)}, {"text", cue.text}}.dump();
    std::string material_id = materials.ids.next_id();
    // Indexed by the numeric value of the outline style, so the entries must follow the order of
    // that enum.
    static constexpr int kCheckFlags[] = {7, 15, 39, 23};  // none, stroke, shadow, box
    json material{
        {"alignment", 1},         {"check_flag", kCheckFlags[static_cast<int>(style.outline)]},
        {"content", content},     {"force_apply_line_max_width", false},
        {"global_alpha", 1.0},    {"id", material_id},
        {"letter_spacing", 0.0},  {"line_feed", 1},
        {"line_max_width", 0.82}, {"line_spacing", 0.02},
        {"type", "subtitle"},     {"typesetting", 0}};
    capcut_font_keys(material, model.caption_font);
    if (style.outline == CaptionOutline::box) {
      material["background_alpha"] = 1.0;
      material["background_color"] = text_box_color(style.box_color);
      material["background_height"] = 0.14;
      material["background_horizontal_offset"] = 0.0;
      material["background_round_radius"] = 0.2;
      material["background_style"] = 1;
      material["background_vertical_offset"] = 0.0;
      material["background_width"] = 0.14;
    }
    materials.texts.push_back(std::move(material));
    std::string speed_id = capcut_speed_material(materials);
    std::string segment_id = materials.ids.next_id();
    const std::int64_t start = frames_to_us(cue.start, model.rate);
    const std::int64_t duration = frames_to_us(cue.end, model.rate) - start;
    // The material already holds its own copy of material_id, so the string can be given away
    // here.
    json segment = capcut_segment_base(std::move(segment_id), std::move(material_id), start,
                                       duration, 15000, true);
    segment["clip"] =
        capcut_clip(1.0, 0.0, capcut_caption_y(style, cue.text, model.width, model.height));
    segment["extra_material_refs"] = json::array({std::move(speed_id)});
    // A text has no source media to cut from, so the range is null.
    segment["source_timerange"] = nullptr;
    segment["speed"] = 1.0;
    segment["uniform_scale"] = {{"on", true}, {"value", 1.0}};
    segment["volume"] = 1.0;
    segments.push_back(std::move(segment));
  }
  return segments;
}

}  // namespace zorvik::exports
