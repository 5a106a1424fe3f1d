// The second half of the model build: captions, caption and keyword pictures, the hook title and
// its picture, the logo, transition and freeze markers, the caption style and language, and the
// warnings about frame rates and the logo.
#include "export/export_model_steps.hpp"

#include "core/app_error.hpp"
#include "export/export_checks.hpp"
#include "export/export_texts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zorvik::exports::model_steps {

namespace {

// Sorting comes first because `std::unique` drops only equal neighbours: "b.mp4", "a.mp4", "b.mp4"
// give "a.mp4, b.mp4".
std::string joined_sorted(std::vector<std::string> items) {
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
  std::string out;
  for (const auto& item : items) {
    out += out.empty() ? "" : ", ";
    out += item;
  }
  return out;
}

// Sorted by start (stable), each end lowered to the next start, then empty spans dropped.
template <typename T, typename Shorten>
void sort_without_overlap(std::vector<T>& items, Shorten shorten) {
  // Of two items with the same start, the later in the list wins: the earlier has its end lowered
  // to its own start and is dropped.
  std::stable_sort(items.begin(), items.end(),
                   [](const T& a, const T& b) { return a.start < b.start; });
  // Looking one item ahead is enough, since no later start comes before the neighbour's. Spans
  // 0–50 and 10–20 become 0–10 and 10–20; the first does not resume at 20.
  for (std::size_t i = 0; i + 1 < items.size(); ++i) {
    if (items[i + 1].start < items[i].end) {
      shorten(items[i], items[i + 1].start);
    }
  }
  std::erase_if(items, [](const T& item) { return item.start >= item.end; });
}

// An unset id and an id with no table entry both give none, without a warning.
std::optional<FontFace> installed_font(const ExportTimeline& timeline,
                                       const std::optional<std::string>& id) {
  if (!id) {
    return std::nullopt;
  }
  const auto found = timeline.installed_fonts.find(*id);
  if (found == timeline.installed_fonts.end()) {
    return std::nullopt;
  }
  return found->second;
}

// At most 8 bytes of ASCII letters, digits and hyphens: "en-US" passes, "zh-Hant-TW" is too long,
// and any non-ASCII byte fails.
bool is_language_tag(std::string_view tag) {
  if (tag.empty() || tag.size() > 8) {
    return false;
  }
  return std::all_of(tag.begin(), tag.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

// Works on a model whose rate, video layer, `intro_frames`, `main_end` and bumper flags are
// already set; the steps read these to place and clip their own items.
struct TitleSteps {
  ExportModel& model;
  const ExportTimeline& timeline;
  const SourceTable& probe;

  // Timeline seconds count from the start of the main part, so the intro is added: 2 s at 30 fps
  // after a 90-frame intro is frame 150. Nothing is clamped here.
  std::int64_t at(double seconds) const {
    return model.intro_frames + seconds_to_frames(seconds, model.rate);
  }
  // Capped so that nothing runs into the outro. A span starting at or past `main_end` comes out
  // empty, which callers test with `start < end`.
  std::int64_t until(double seconds) const { return std::min(model.main_end, at(seconds)); }

  // A caption's cue, or none for blank text or an empty span.
  std::optional<CaptionCue> caption_cue(const Caption& caption) const {
    CaptionCue cue;
    cue.text = core::trim_unicode(caption.text);
    if (cue.text.empty()) {
      return std::nullopt;
    }
    for (const auto& pop : caption.pops) {
      auto word = core::trim_unicode(pop);
      // The match is exact, on the trimmed text. The empty test is needed because `find` reports
      // an empty word as present in any text.
      if (!word.empty() && cue.text.find(word) != std::string::npos) {
        cue.pops.push_back(std::move(word));
      }
    }
    cue.start = at(caption.start);
    cue.end = until(caption.end);
    if (cue.start >= cue.end) {
      return std::nullopt;
    }
    return cue;
  }

  // The checks keep marks inside the cut; one that still lands on no frame of the main part (a
  // model built from an unchecked timeline, where its frame could overflow) is left out.
  std::optional<ExportMarker> transition_marker(const TransitionMark& mark) const {
    // Tested before the conversion to frames, because a huge or non-finite value has no valid
    // integer frame. NaN needs `isfinite`, as it passes both comparisons.
    if (!std::isfinite(mark.at) || mark.at < 0 || mark.at > kMaxTimelineSeconds) {
      return std::nullopt;
    }
    const std::int64_t frame = at(mark.at);
    // `main_end` is exclusive: with a main part of 90 to 390, a mark on frame 389 stays and one on
    // 390 is dropped.
    if (frame < model.intro_frames || frame >= model.main_end) {
      return std::nullopt;
    }
    const auto label = core::trim_unicode(mark.label);
    return ExportMarker{std::string(texts::kMarkerTransition), frame,
                        label.empty() ? mark.kind : fmt::format("{} ({})", label, mark.kind)};
  }

  std::optional<ExportMarker> freeze_marker(const FreezeMark& mark) const {
    // The duration only has to be finite: it is printed in the note and does not affect the
    // marker's frame.
    if (!std::isfinite(mark.at) || mark.at < 0 || mark.at > kMaxTimelineSeconds ||
        !std::isfinite(mark.duration)) {
      return std::nullopt;
    }
    const std::int64_t frame = at(mark.at);
    if (frame < model.intro_frames || frame >= model.main_end) {
      return std::nullopt;
    }
    auto note = fmt::format(texts::kFreezeNote, mark.duration);
    const auto text = core::trim_unicode(mark.text);
    if (!text.empty()) {
      note = fmt::format("{} · {}", note, text);
    }
    return ExportMarker{std::string(texts::kMarkerFreeze), frame, std::move(note)};
  }

  // "clip.mp4 (29.97 fps)" for a main clip whose probed rate is not the model's.
  std::optional<std::string> fps_mismatch_item(const ExportClip& clip) const {
    // Looked up directly rather than through `facts_of`, so a file without a probe entry is not
    // reported on default facts.
    const auto* facts = find_source_facts(probe, clip.path);
    if (!facts || !facts->rate || *facts->rate == model.rate) {
      return std::nullopt;
    }
    return fmt::format("{} ({} fps)", media_file_name(clip.path), fps_text(*facts->rate));
  }

  // Blank and empty cues are dropped before overlaps are resolved, so they cannot cut short the
  // cue before them.
  void captions() {
    for (const auto& caption : timeline.captions) {
      if (auto cue = caption_cue(caption)) {
        model.captions.push_back(std::move(*cue));
      }
    }
    sort_without_overlap(model.captions, [](CaptionCue& cue, std::int64_t end) { cue.end = end; });
  }

  void rate_warnings() {
    std::vector<std::string> variable;
    // This covers every video in the probe table, whichever layer uses it; the mismatch check
    // below covers main clips only.
    for (const auto& [path, facts] : probe) {
      if (facts.vfr && facts.has_video && !facts.is_still) {
        variable.push_back(media_file_name(path));
      }
    }
    if (!variable.empty()) {
      model.warnings.push_back(
          fmt::format(texts::kVariableFrameRate, joined_sorted(std::move(variable))));
    }
    std::vector<std::string> mismatched;
    // The intro is the first video clip and the outro the last. Each flag is set only when its
    // clip was added, so the subtraction cannot wrap below zero.
    const std::size_t first = model.has_intro ? 1 : 0;
    const std::size_t last = model.video.size() - (model.has_outro ? 1 : 0);
    for (std::size_t i = first; i < last; ++i) {
      if (auto item = fps_mismatch_item(model.video[i])) {
        // A file cut into several main clips adds the same text each time; `joined_sorted` reduces
        // it to one.
        mismatched.push_back(std::move(*item));
      }
    }
    if (!mismatched.empty()) {
      model.warnings.push_back(fmt::format(texts::kFrameRateMismatch, fps_text(model.rate),
                                           joined_sorted(std::move(mismatched))));
    }
  }

  void hook() {
    if (!timeline.hook) {
      return;
    }
    const auto& hook = *timeline.hook;
    const std::int64_t start = at(hook.start);
    const std::int64_t end = until(hook.start + hook.duration);
    auto text = core::trim_unicode(hook.text);
    if (start < end && !text.empty()) {
      HookTitle title;
      if (hook.accent_word) {
        auto word = core::trim_unicode(*hook.accent_word);
        if (!word.empty() && text.find(word) != std::string::npos) {
          title.accent_word = std::move(word);
        }
      }
      title.text = std::move(text);
      title.accent_color = hook.accent.value_or("#FFD400");
      title.font = hook.font;
      title.weight = hook.weight;
      title.start = start;
      title.end = end;
      // A missing, non-finite or non-positive size falls back to a tenth of the shorter side: 108
      // for a 1080×1920 frame.
      title.size_px = hook.size_px && std::isfinite(*hook.size_px) && *hook.size_px > 0
                          ? *hook.size_px
                          : std::min(model.width, model.height) * 0.1;
      model.hook = std::move(title);
      // The picture shares the title's span and is placed only when the title is.
      if (hook.image) {
        model.hook_image = image_clip(model, probe, *hook.image, start, end);
      }
    }
    model.hook_font = installed_font(timeline, hook.font_id);
  }

  void pictures() {
    if (timeline.logo && model.intro_frames < model.main_end) {
      model.logo =
          image_clip(model, probe, timeline.logo->path, model.intro_frames, model.main_end);
    }
    // These spans come from the captions themselves, not the finished cues, so a caption with
    // blank text still shows its picture and overlaps are not cut.
    for (const auto& caption : timeline.captions) {
      if (!caption.image) {
        continue;
      }
      const std::int64_t start = at(caption.start);
      const std::int64_t end = until(caption.end);
      if (start < end) {
        model.caption_images.push_back(image_clip(model, probe, *caption.image, start, end));
      }
    }
    for (const auto& still : timeline.keywords) {
      const std::int64_t start = at(still.at);
      const std::int64_t end = until(still.at + still.duration);
      if (start < end) {
        model.keyword_images.push_back(image_clip(model, probe, still.path, start, end));
      }
    }
    // `source_out` must drop along with `end` to keep both lengths equal; a still's source starts
    // at 0, so 100–160 cut at 130 gets a `source_out` of 30.
    sort_without_overlap(model.keyword_images, [](ExportClip& clip, std::int64_t end) {
      clip.end = end;
      clip.source_out = end - clip.start;
    });
  }

  void markers() {
    for (const auto& mark : timeline.transitions) {
      if (auto marker = transition_marker(mark)) {
        model.markers.push_back(std::move(*marker));
      }
    }
    for (const auto& mark : timeline.freezes) {
      if (auto marker = freeze_marker(mark)) {
        model.markers.push_back(std::move(*marker));
      }
    }
    // On a shared frame, transitions stay ahead of freezes, as they were added first.
    std::stable_sort(model.markers.begin(), model.markers.end(),
                     [](const auto& a, const auto& b) { return a.frame < b.frame; });
  }

  void style() {
    if (timeline.logo && !timeline.logo->full_frame) {
      model.warnings.push_back(std::string(texts::kLogoNotOnFullFrame));
    }
    model.caption_style = timeline.caption_style.value_or(CaptionStyle{});
    // Reads the style stored just above, so it must come after it.
    model.caption_font = installed_font(timeline, model.caption_style.font_id);
    // A missing language becomes an empty string, which fails the tag test and ends as "th", like
    // a malformed one.
    const auto lang = timeline.caption_lang ? core::trim_unicode(*timeline.caption_lang) : "";
    model.caption_lang = is_language_tag(lang) ? lang : "th";
  }
};

}  // namespace

// `rate_warnings` and `style` both append to `model.warnings`, so their order here is the order of
// the messages.
void add_titles_and_marks(ExportModel& model, const ExportTimeline& timeline,
                          const SourceTable& probe) {
  TitleSteps steps{model, timeline, probe};
  steps.captions();
  steps.rate_warnings();
  steps.hook();
  steps.pictures();
  steps.markers();
  steps.style();
}

}  // namespace zorvik::exports::model_steps
