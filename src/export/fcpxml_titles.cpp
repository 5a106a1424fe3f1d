// The hook and the captions of a Final Cut Pro XML document: Basic Titles styled from the hook
// and the caption style, and a switched-off closed caption carrying each caption's plain text.
#include "export/caption_layout.hpp"
#include "export/export_texts.hpp"
#include "export/fcpxml_writer.hpp"
#include "export/font_style.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zorvik::exports {

namespace {

// The first `count` characters of UTF-8 text, line feeds shown as blanks when `flatten`.
std::string title_name_part(std::string_view text, std::size_t count, bool flatten = true) {
  // Copies byte by byte but counts characters, so the cut never falls inside a UTF-8 sequence and
  // the XML stays well formed.
  std::string out;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Continuation bytes have the form 10xxxxxx and are not counted. Thai "ก" is E0 B8 81: E0
    // starts a character, B8 and 81 both mask to 0x80, so three bytes count as one.
    if ((byte & 0xC0) != 0x80) {
      // The stop comes at the first byte of the character after the last wanted one, by which time
      // all bytes of the last one are copied. A shorter text runs to its end.
      if (characters == count) {
        break;
      }
      ++characters;
    }
    out += flatten && text[i] == '\n' ? ' ' : text[i];
  }
  return out;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The value has to be finite and within
// 64 bits, since the cast is undefined otherwise.
std::int64_t round_whole(double value) {
  return static_cast<std::int64_t>(std::round(value));
}

// Horizontal offset is fixed at 0; the vertical one counts upwards from the middle of the frame,
// so a negative value lies in the lower half.
void write_position(XmlWriter& writer, std::int64_t above_centre) {
  writer.empty("param", {{"name", "Position"},
                         {"key", "9999/999166631/999166633/1/100/101"},
                         {"value", fmt::format("0 {}", above_centre)}});
}

}  // namespace

// The title hangs on a parent clip, so its offset is in the parent's own time: the parent's source
// time plus the distance from the parent's start. A hook at 90 under a parent starting at 30 lands
// 60 after `parent_source`. The style ids are fixed words, so one document can hold this title
// once.
void write_fcpxml_hook_title(XmlWriter& writer, FcpxmlContext& context, Ratio parent_source,
                             std::int64_t parent_start) {
  const ExportModel& model = context.model;
  if (!model.hook) {
    return;
  }
  const HookTitle& hook = *model.hook;
  const double width = model.width;
  const double height = model.height;
  writer.open("title",
              {{"ref", context.title_effect.value_or("")},
               {"lane", "4"},
               {"offset", fcpxml_time(context.at(parent_source, hook.start - parent_start))},
               {"name", "Hook: " + title_name_part(hook.text, 30, false)},
               {"start", "0s"},
               {"duration", fcpxml_time(context.at({}, hook.end - hook.start))}});
  // For 1080 by 1920 and size 100 this is 960 - (115 + 1080 / 270 * 70) = 960 - 395 = 565 above
  // the centre. The shorter side scales the margin, so it is the same for portrait and landscape.
  write_position(writer, round_whole(height * 0.5 -
                                     (1.15 * hook.size_px + std::min(width, height) / 270 * 70)));
  struct Run {
    std::string_view text;
    bool accent;
  };
  std::vector<Run> runs;
  const std::string_view text = hook.text;
  const auto found = hook.accent_word ? text.find(*hook.accent_word) : std::string_view::npos;
  // An empty accent word is "found" at 0, so it is excluded by hand; like a missing or unmatched
  // word it leaves the hook as one plain run. The first match alone is accented.
  if (found != std::string_view::npos && !hook.accent_word->empty()) {
    const auto word_end = found + hook.accent_word->size();
    for (const Run run : {Run{text.substr(0, found), false},
                          Run{text.substr(found, hook.accent_word->size()), true},
                          Run{text.substr(word_end), false}}) {
      // An accent at the very start or end leaves an empty piece: "SALE now" with "SALE" gives two
      // runs, not three.
      if (!run.text.empty()) {
        runs.push_back(run);
      }
    }
  } else {
    runs.push_back({text, false});
  }
  writer.open("text");
  bool accented = false;
  for (const auto& run : runs) {
    writer.text_element("text-style", {{"ref", run.accent ? "hook-accent" : "hook"}}, run.text);
    accented = accented || run.accent;
  }
  writer.close();
  // Family and style come together from the installed font when there is one. Otherwise the hook's
  // own font and weight are used, each with its own fallback.
  const std::string font =
      model.hook_font ? model.hook_font->family : hook.font.value_or("Helvetica Neue");
  const std::string face = model.hook_font ? model.hook_font->style
                           : hook.weight   ? std::string(font_style_name(*hook.weight))
                                           : std::string("Bold");
  const auto style = [&](std::string_view id, std::string_view color) {
    writer.open("text-style-def", {{"id", std::string(id)}});
    writer.empty("text-style", {{"font", font},
                                {"fontSize", std::to_string(round_whole(hook.size_px))},
                                {"fontFace", face},
                                {"fontColor", fcpxml_color(color)},
                                {"bold", "1"},
                                {"shadowColor", "0 0 0 0.75"},
                                {"shadowOffset", "5 315"},
                                {"alignment", "center"}});
    writer.close();
  };
  style("hook", "#FFFFFF");
  // The accent style is defined just when a run refers to it, so each reference has a definition
  // and none is left over.
  if (accented) {
    style("hook-accent", hook.accent_color);
  }
  writer.close();
}

void write_fcpxml_caption(XmlWriter& writer, FcpxmlContext& context, Ratio parent_source,
                          std::int64_t parent_start, const CaptionCue& cue) {
  const ExportModel& model = context.model;
  const CaptionStyle& style = model.caption_style;
  // Raised before use, so the first caption gets c1, c1p and ts1. The counter lives in the
  // context: one context has to serve the whole document or the ids would repeat.
  const int n = ++context.caption_counter;
  // Offset and duration are worked out once and shared by the title and the closed caption, which
  // keeps the two in step.
  const std::string offset = fcpxml_time(context.at(parent_source, cue.start - parent_start));
  const std::string duration = fcpxml_time(context.at({}, cue.end - cue.start));
  const std::string name = title_name_part(cue.text, 40);

  writer.open("title", {{"ref", context.title_effect.value_or("")},
                        {"lane", "3"},
                        {"offset", offset},
                        {"name", std::string(texts::kSubtitleTitlePrefix) + name},
                        {"start", "0s"},
                        {"duration", duration}});
  const double centre = caption_center_y(style.size_px, style.position,
                                         caption_line_count(cue.text), model.width, model.height);
  // `centre` is measured down from the top, the position up from the middle: in a frame 1920 high,
  // a centre at 1600 gives 960 - 1600 = -640.
  write_position(writer, round_whole(model.height * 0.5 - centre));
  const auto runs = caption_runs(cue.text, cue.pops);
  const std::string plain_id = fmt::format("c{}", n);
  const std::string pop_id = fmt::format("c{}p", n);
  writer.open("text");
  bool popped = false;
  for (const auto& run : runs) {
    writer.text_element("text-style", {{"ref", run.popped ? pop_id : plain_id}}, run.text);
    popped = popped || run.popped;
  }
  writer.close();
  // A size that rounds to 0, such as 0.3, is raised to 1. The stroke and shadow below are scaled
  // from this rounded size.
  const std::int64_t size = std::max<std::int64_t>(1, round_whole(style.size_px));
  const std::string font =
      model.caption_font ? model.caption_font->family : style.font.value_or("Helvetica Neue");
  const std::string face = model.caption_font
                               ? model.caption_font->style
                               : std::string(font_style_name(style.weight.value_or(600)));
  const auto define = [&](const std::string& id, std::string_view color) {
    writer.open("text-style-def", {{"id", id}});
    XmlAttributes attributes = {{"font", font},
                                {"fontSize", std::to_string(size)},
                                {"fontFace", face},
                                {"fontColor", fcpxml_color(color)},
                                {"alignment", "center"}};
    const double f = static_cast<double>(size);
    // Stroke and shadow add attributes; `none` and `box` add nothing, so a box style shows as
    // plain text in this title.
    if (style.outline == CaptionOutline::stroke) {
      // The percentage is held to 2 to 20 of the font size, and 9 is used when it is absent or not
      // finite; the check comes first because clamp lets NaN through. At size 72 the default gives
      // 6.48, so 6, and 50 percent becomes 20, so 14.
      const double width = style.stroke_pct && std::isfinite(*style.stroke_pct)
                               ? std::clamp(*style.stroke_pct, 2.0, 20.0) / 100
                               : 0.09;
      attributes.push_back({"strokeColor", fcpxml_color(style.outline_color)});
      attributes.push_back(
          {"strokeWidth", std::to_string(std::max<std::int64_t>(1, round_whole(width * f)))});
    } else if (style.outline == CaptionOutline::shadow) {
      // Drops the last component of the colour and puts 0.75 opacity in its place: "0 0 0 1"
      // becomes "0 0 0 0.75". This relies on the colour text having blanks between its parts.
      auto shadow = fcpxml_color(style.outline_color);
      shadow.resize(shadow.rfind(' '));
      attributes.push_back({"shadowColor", shadow + " 0.75"});
      // Distance and blur follow the font size: at 72 they are 4.32 and 8.64, written as 4 and 9.
      attributes.push_back({"shadowOffset", fmt::format("{} 270", round_whole(0.06 * f))});
      attributes.push_back({"shadowBlurRadius", std::to_string(round_whole(0.12 * f))});
    }
    writer.empty("text-style", attributes);
    writer.close();
  };
  define(plain_id, style.color);
  if (popped) {
    // Without an accent colour the emphasised words look like the rest, though they keep their own
    // style id.
    define(pop_id, style.accent.value_or(style.color));
  }
  // The title ends here, so the closed caption that follows is its sibling and not nested in it.
  writer.close();

  const std::string caption_id = fmt::format("ts{}", n);
  // Switched off by `enabled` 0, so it does not show over the title with the same words. The name
  // is flattened and cut to 40 characters; the text element below gets the full text with its line
  // feeds.
  writer.open("caption", {{"lane", "6"},
                          {"offset", offset},
                          {"name", name},
                          {"duration", duration},
                          {"enabled", "0"},
                          {"role", "SRT?captionFormat=SRT." + model.caption_lang}});
  writer.open("text");
  writer.text_element("text-style", {{"ref", caption_id}}, cue.text);
  writer.close();
  writer.open("text-style-def", {{"id", caption_id}});
  // Apart from the text colour the look is fixed, so fonts, outline and size of the caption style
  // do not reach the closed caption.
  writer.empty("text-style", {{"font", ".AppleSystemUIFont"},
                              {"fontSize", "13"},
                              {"fontFace", "Regular"},
                              {"fontColor", fcpxml_color(style.color)},
                              {"backgroundColor", "0 0 0 0"}});
  writer.close();
  writer.close();
}

}  // namespace zorvik::exports
