/*
 * Judges a whole export timeline by plain value tests and returns the message of the first rule
 * that fails, or nothing. Small predicates for times, lengths and ranges are combined into one
 * check for each kind of piece, and validate_export_timeline runs those checks in a fixed order.
 * The main clips go before the other pieces because their summed length, the cut, is the limit
 * that b-roll, the hook, transitions and freezes are then measured against. The timeline is only
 * read, never changed.
 */
#include "export/export_checks.hpp"

#include "core/app_error.hpp"
#include "edl/edl_checks.hpp"
#include "export/export_texts.hpp"
#include "export/source_facts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zorvik::exports {

namespace {

// NaN fails every test below: each is written so that a comparison with NaN is false.
bool finite_non_negative(double value) {
  return std::isfinite(value) && value >= 0;
}

bool within(double value, double low, double high) {
  return value >= low && value <= high;
}

bool positive(double value) {
  return value > 0;
}

// A time on the timeline or in a file: finite, not negative, at most a day.
bool time_ok(double value) {
  return finite_non_negative(value) && value <= kMaxTimelineSeconds;
}

// A length or an end: above 0 (or any finite value for an end checked against its start), at
// most a day.
bool length_ok(double value) {
  return positive(value) && value <= kMaxTimelineSeconds;
}

// A negative end passes here. Callers also require start < end with a start that time_ok has found
// to be at least 0, which rules it out.
bool end_ok(double value) {
  return std::isfinite(value) && value <= kMaxTimelineSeconds;
}

// `cut` is the cut length so far; the clip's own length is added to it.
std::optional<std::string> check_main_clip(const ExportTimeline& timeline, const MainClip& clip,
                                           std::size_t n, double& cut) {
  if (!timeline.sources.contains(clip.source)) {
    return fmt::format(texts::kClipUnknownSource, n, clip.source);
  }
  // The form !(start < end) also refuses a clip of zero length, so a clip that passes adds
  // something above 0 to the cut.
  if (!time_ok(clip.start) || !end_ok(clip.end) || !(clip.start < clip.end)) {
    return fmt::format(texts::kClipBadTime, n);
  }
  cut += clip.end - clip.start;
  // The sum needs a limit of its own: two clips of 50000 s each pass the tests above but together
  // make 100000 s, over 86400, so the second one is reported.
  if (cut > kMaxTimelineSeconds) {
    return fmt::format(texts::kClipBadTime, n);
  }
  if (clip.zoom) {
    if (auto message = edl::validate_range_zoom(*clip.zoom, clip.end - clip.start)) {
      return fmt::format(texts::kClipProblem, n, *message);
    }
  }
  if (clip.motion) {
    const MainMotion& motion = *clip.motion;
    // An absent zoom or focus is accepted; only a given value is tested. Focus x and y run from 0
    // to 1, both ends allowed.
    const bool bad_zoom = motion.zoom && !within(*motion.zoom, 1, 8);
    const bool bad_focus =
        motion.focus && (!within(motion.focus->x, 0, 1) || !within(motion.focus->y, 0, 1));
    if (bad_zoom || bad_focus) {
      return fmt::format(texts::kClipBadMotion, n);
    }
  }
  return std::nullopt;
}

std::optional<std::string> check_broll(const ExportTimeline& timeline, const BrollClip& clip,
                                       std::size_t n, double cut) {
  // Only the start has to lie inside the cut. With a cut of 10 s, a clip at 9.5 lasting 3 s
  // passes, while one at exactly 10 is refused.
  if (core::is_blank(clip.path) || !time_ok(clip.at) || !length_ok(clip.duration) ||
      !time_ok(clip.source_start) || !(clip.at < cut)) {
    return fmt::format(texts::kBrollBad, n);
  }
  if (clip.cutaway) {
    const Cutaway& cutaway = *clip.cutaway;
    if (!timeline.sources.contains(cutaway.source) || !time_ok(cutaway.start) ||
        !end_ok(cutaway.end) || !(cutaway.start < cutaway.end)) {
      return fmt::format(texts::kBrollBadSpeakerRange, n);
    }
  }
  if (clip.zoom && !within(*clip.zoom, 1.0, 2.0)) {
    return fmt::format(texts::kBrollBadZoom, n);
  }
  return std::nullopt;
}

bool audio_ok(const AudioClip& clip) {
  return !core::is_blank(clip.path) && time_ok(clip.at) && length_ok(clip.duration) &&
         time_ok(clip.source_start) && within(clip.volume, 0, 4);
}

std::optional<std::string> check_bumper(const std::optional<Bumper>& bumper,
                                        std::string_view label) {
  if (!bumper) {
    return std::nullopt;
  }
  if (core::is_blank(bumper->path) || (bumper->duration && !within(*bumper->duration, 0, 600))) {
    return fmt::format(texts::kOverlayBad, label);
  }
  // A picture has no running time of its own to fall back on, so its duration must be given; for
  // other paths it may be left out.
  if (is_still_path(bumper->path) && !bumper->duration) {
    return fmt::format(texts::kOverlayPictureNeedsLength, label);
  }
  return std::nullopt;
}

// A fade in milliseconds: not negative, at most a day (one longer than the bed is shortened to
// fit it).
bool fade_ok(double ms) {
  return time_ok(ms / 1000);
}

// A speech span's bound in cut time: within a day either side of the cut's start.
bool span_bound_ok(double value) {
  return std::isfinite(value) && std::abs(value) <= kMaxTimelineSeconds;
}

bool music_ok(const Music& music) {
  if (core::is_blank(music.file) || !within(music.gain, 0, 2) ||
      (music.duck_gain && !within(*music.duck_gain, 0, 2)) || music.speech.size() > 20000 ||
      !fade_ok(music.fade_in_ms) || !fade_ok(music.fade_out_ms)) {
    return false;
  }
  return std::ranges::all_of(music.speech, [](const edl::TimeSpan& span) {
    return span_bound_ok(span.start) && span_bound_ok(span.end);
  });
}

// A mark sits inside the cut; a freeze holds its frame for a length no longer than the cut.
bool transition_ok(const TransitionMark& mark, double cut) {
  return time_ok(mark.at) && mark.at < cut;
}

bool freeze_ok(const FreezeMark& mark, double cut) {
  return time_ok(mark.at) && mark.at < cut && positive(mark.duration) && mark.duration <= cut;
}

bool fonts_ok(const std::vector<ExportFont>& fonts) {
  if (fonts.size() > 8) {
    return false;
  }
  return std::ranges::all_of(fonts, [](const ExportFont& font) {
    // Either data or a path is enough. all_of holds for an empty list, so a font with only a path
    // passes the part test; with data, the most accepted is 4 parts of 8388608 bytes, 32 MiB a
    // font.
    return !core::is_blank(font.id) && (!font.data.empty() || font.path) && font.data.size() <= 4 &&
           std::ranges::all_of(font.data,
                               [](const std::string& part) { return part.size() <= 8'388'608; });
  });
}

bool sfx_ok(const SfxHits& hits) {
  // A given file must not be blank, whatever the sound is. Without a file every sound but
  // SfxSound::file passes, since that one would have nothing to name what to play.
  if (hits.file ? core::is_blank(*hits.file) : hits.sound == SfxSound::file) {
    return false;
  }
  if (!within(hits.gain, 0, 4)) {
    return false;
  }
  // gains runs parallel to at, one gain for each hit, so 3 gains for 4 hits are refused. Leaving
  // gains out altogether is accepted.
  if (hits.gains && (hits.gains->size() != hits.at.size() ||
                     !std::ranges::all_of(*hits.gains, [](double g) { return within(g, 0, 4); }))) {
    return false;
  }
  if (hits.max_sec && !within(*hits.max_sec, 0.1, 15)) {
    return false;
  }
  return hits.at.size() <= 1000 && std::ranges::all_of(hits.at, time_ok);
}

}  // namespace

double export_cut_length(const ExportTimeline& timeline) {
  // Starting from -0.0 never alters the sum, since -0.0 + x is x even when x is itself -0.0. An
  // empty list therefore gives -0.0, which compares equal to 0.
  double total = -0.0;
  for (const MainClip& clip : timeline.video) {
    total += std::max(clip.end - clip.start, 0.0);
  }
  return total;
}

std::optional<std::string> validate_export_timeline(const ExportTimeline& timeline) {
  if (timeline.video.empty()) {
    return std::string(texts::kNoClips);
  }
  const std::size_t pieces = timeline.video.size() + timeline.broll.size() + timeline.audio.size() +
                             timeline.captions.size() + timeline.keywords.size();
  // The total is tested before any of these lists is walked, so an oversized timeline is refused
  // without looking at its pieces.
  if (pieces > kMaxTimelinePieces) {
    return std::string(texts::kTooManyItems);
  }
  if (timeline.width < 1 || timeline.width > 16384 || timeline.height < 1 ||
      timeline.height > 16384) {
    return std::string(texts::kBadSize);
  }
  if (!std::isfinite(timeline.fps) || !(timeline.fps > 0) || timeline.fps > 240) {
    return std::string(texts::kBadFps);
  }
  double running = -0.0;
  for (std::size_t i = 0; i < timeline.video.size(); ++i) {
    if (auto message = check_main_clip(timeline, timeline.video[i], i + 1, running)) {
      return message;
    }
  }
  // By now every main clip has passed start < end, so the max with 0 inside never takes effect and
  // the result equals the sum the loop above kept in running.
  const double cut = export_cut_length(timeline);
  for (std::size_t i = 0; i < timeline.broll.size(); ++i) {
    if (auto message = check_broll(timeline, timeline.broll[i], i + 1, cut)) {
      return message;
    }
  }
  for (std::size_t i = 0; i < timeline.audio.size(); ++i) {
    if (!audio_ok(timeline.audio[i])) {
      return fmt::format(texts::kSoundBad, i + 1);
    }
  }
  for (std::size_t i = 0; i < timeline.captions.size(); ++i) {
    const Caption& caption = timeline.captions[i];
    if (!time_ok(caption.start) || !end_ok(caption.end) || !(caption.start < caption.end)) {
      return fmt::format(texts::kSubtitleBadTime, i + 1);
    }
  }
  if (const auto& style = timeline.caption_style;
      style && !(positive(style->size_px) && style->size_px <= kMaxTextPx)) {
    return std::string(texts::kSubtitleStyleBad);
  }
  for (std::size_t i = 0; i < timeline.keywords.size(); ++i) {
    const StillClip& still = timeline.keywords[i];
    if (!is_still_path(still.path) || !time_ok(still.at) || !length_ok(still.duration)) {
      return fmt::format(texts::kHighlightBad, i + 1);
    }
  }
  if (auto message = check_bumper(timeline.intro, "Intro")) {
    return message;
  }
  if (auto message = check_bumper(timeline.outro, "Outro")) {
    return message;
  }
  // The size test is written !(size <= kMaxTextPx) rather than size > kMaxTextPx so that a NaN
  // size is refused as well.
  if (const auto& hook = timeline.hook;
      hook && (core::is_blank(hook->text) || !time_ok(hook->start) || !length_ok(hook->duration) ||
               !(hook->start < cut) || (hook->size_px && !(*hook->size_px <= kMaxTextPx)))) {
    return std::string(texts::kHookBad);
  }
  if (timeline.logo &&
      (core::is_blank(timeline.logo->path) || !is_still_path(timeline.logo->path))) {
    return std::string(texts::kLogoNotPicture);
  }
  if (timeline.music && !music_ok(*timeline.music)) {
    return std::string(texts::kMusicBad);
  }
  if (!fonts_ok(timeline.fonts)) {
    return std::string(texts::kFontBad);
  }
  if (!std::ranges::all_of(timeline.sfx, sfx_ok)) {
    return std::string(texts::kSoundEffectBad);
  }
  for (std::size_t i = 0; i < timeline.transitions.size(); ++i) {
    if (!transition_ok(timeline.transitions[i], cut)) {
      return fmt::format(texts::kTransitionBad, i + 1);
    }
  }
  for (std::size_t i = 0; i < timeline.freezes.size(); ++i) {
    if (!freeze_ok(timeline.freezes[i], cut)) {
      return fmt::format(texts::kFreezeBad, i + 1);
    }
  }
  return std::nullopt;
}

}  // namespace zorvik::exports
