#include "export/export_model.hpp"

#include "export/export_model_steps.hpp"
#include "export/export_texts.hpp"
#include "media/source_seek.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <optional>
#include <utility>

namespace zorvik::exports {

namespace model_steps {

const SourceFacts& facts_of(const SourceTable& probe, std::string_view path, SourceFacts& scratch) {
  if (const auto* found = find_source_facts(probe, path)) {
    return *found;
  }
  scratch = default_source_facts(path, true);
  return scratch;
}

ExportClip image_clip(const ExportModel& model, const SourceTable& probe, std::string_view path,
                      std::int64_t start, std::int64_t end) {
  SourceFacts scratch;
  const auto& facts = facts_of(probe, path, scratch);
  ExportClip clip;
  clip.path = std::string(path);
  clip.start = start;
  clip.end = end;
  clip.source_in = 0;
  clip.source_out = end - start;
  if (facts.width > 0 && facts.height > 0) {
    clip.scale = round4(std::min(static_cast<double>(model.width) / facts.width,
                                 static_cast<double>(model.height) / facts.height));
  }
  clip.fit_scale = 1;
  clip.volume = 0;
  return clip;
}

}  // namespace model_steps

namespace {

using model_steps::facts_of;

struct ModelBuild {
  const ExportTimeline& timeline;
  const SourceTable& probe;
  ExportModel& model;

  std::int64_t frames(double seconds) const { return seconds_to_frames(seconds, model.rate); }

  // The in-point of a range of `facts`' file from `start` seconds, in frames at the model's rate:
  // the render starts on the source frame on screen at the start (`media::frame_on_screen_at`),
  // so the editor is given the first model frame inside that source frame. When the model's grid
  // is coarser than the file's and no frame of it falls inside, the model frame on screen at the
  // start.
  std::int64_t in_point(double start, const SourceFacts& facts) const {
    const double rate = rate_value(model.rate);
    const std::int64_t own = media::frame_on_screen_at(start, rate);
    if (facts.is_still || !facts.rate || *facts.rate == model.rate) {
      return own;
    }
    const double source_rate = rate_value(*facts.rate);
    const auto shown = static_cast<double>(media::frame_on_screen_at(start, source_rate));
    const double first = std::ceil(shown / source_rate * rate - 1e-6);
    return (first + 1e-6) / rate < (shown + 1) / source_rate ? static_cast<std::int64_t>(first)
                                                             : own;
  }

  static double rate_value(FrameRate rate) {
    return rate.ntsc ? rate.timebase * 1000.0 / 1001.0 : static_cast<double>(rate.timebase);
  }
  double seconds(std::int64_t count) const { return frames_to_seconds(count, model.rate); }

  FitScales scales(const SourceFacts& facts, bool contain, double zoom) const {
    return fit_scales(contain, facts.width, facts.height, model.width, model.height, zoom);
  }

  // The whole frames at the model's rate a file really supplies, counted within the file's own
  // frames: a 150-frame clip at 25 fps gives 150 frames at 25 and 179 at 29.97, never one that
  // would end past its last frame. None for a still or a file whose length is unknown.
  std::optional<std::int64_t> supplied_frames(const SourceFacts& facts) const {
    if (facts.is_still || !(facts.duration > 0)) {
      return std::nullopt;
    }
    double length = facts.duration;
    if (facts.has_video && facts.rate) {
      length = frames_to_seconds(media_frame_count(length, *facts.rate), *facts.rate);
    }
    return std::max<std::int64_t>(media_frame_count(length, model.rate), 0);
  }

  // An intro or outro from `at`: its length is the bumper's own (a sound or video file shorter
  // than that plays for its own length), else the file's. Nothing without a length.
  std::optional<ExportClip> place_bumper(std::string_view label, const Bumper& bumper,
                                         std::int64_t at) {
    SourceFacts scratch;
    const auto& facts = facts_of(probe, bumper.path, scratch);
    double length = facts.duration;
    if (bumper.duration) {
      length = *bumper.duration;
      if (!facts.is_still && facts.duration > 0 && facts.duration < length) {
        length = facts.duration;
      }
    }
    std::int64_t count = frames(length);
    if (const auto supplied = supplied_frames(facts)) {
      count = std::min(count, *supplied);
    }
    if (count <= 0) {
      model.warnings.push_back(
          fmt::format(texts::kBumperLengthUnread, label, media_file_name(bumper.path)));
      return std::nullopt;
    }
    ExportClip clip;
    clip.path = bumper.path;
    clip.start = at;
    clip.end = at + count;
    clip.source_in = 0;
    clip.source_out = count;
    const auto fitted = scales(facts, true, 1);
    clip.scale = fitted.scale;
    clip.fit_scale = fitted.fit_scale;
    return clip;
  }

  void place_main_clips() {
    const std::int64_t offset = model.intro_frames;
    double running = 0;
    // Each clip starts where the one before ended: a clip held to one frame, or cut to the frames
    // its file supplies, moves the next one's start, and the running total gives that neighbour
    // the frame back at its end.
    std::int64_t next_start = offset;
    const bool contain = timeline.fit != FitMode::crop_center;
    for (const auto& main : timeline.video) {
      const auto source = timeline.sources.find(main.source);
      if (source == timeline.sources.end()) {
        continue;  // the checks refuse such a timeline before a model is built
      }
      ExportClip clip;
      clip.path = source->second;
      clip.start = next_start;
      SourceFacts scratch;
      const auto& facts = facts_of(probe, clip.path, scratch);
      // An end past the file counts to the file's end, as the render cuts it.
      double end = main.end;
      if (!facts.is_still && facts.duration > 0 && end > facts.duration) {
        end = std::max(facts.duration, main.start);
      }
      running += end - main.start;
      clip.end = std::max(offset + frames(running), clip.start + 1);
      std::int64_t count = clip.end - clip.start;
      const std::int64_t wanted = in_point(main.start, facts);
      clip.source_in = wanted;
      if (const auto supplied = supplied_frames(facts)) {
        if (*supplied <= 0) {
          continue;  // shorter than one frame: nothing of it can be shown
        }
        // The in-point stays the render's first frame; a range that would run past the file's
        // last frame (the render holds that frame) ends with the file, and the next clip takes
        // the frames back. Only a start past the last frame moves back, to show that frame.
        clip.source_in = std::min(wanted, *supplied - 1);
        count = std::min(count, *supplied - clip.source_in);
        clip.end = clip.start + count;
      }
      clip.source_out = clip.source_in + count;
      next_start = clip.end;
      const auto& motion = main.motion;
      const bool moves =
          motion && (motion->kind || motion->focus || (motion->zoom && *motion->zoom > 1));
      if (moves) {
        const auto covered = scales(facts, false, 1);
        clip.scale = covered.scale;
        clip.fit_scale = covered.fit_scale;
        clip.motion_keys = motion_preset_keys(model.width, model.height, facts.width, facts.height,
                                              {motion->kind, motion->zoom, motion->focus}, count);
        clip.from_motion = true;
      } else {
        const auto fitted = scales(facts, contain, 1);
        clip.scale = fitted.scale;
        clip.fit_scale = fitted.fit_scale;
        const bool zooms =
            main.zoom && std::any_of(main.zoom->keys.begin(), main.zoom->keys.end(),
                                     [](const auto& key) { return std::abs(key.z - 1) >= 1e-4; });
        if (zooms) {
          clip.motion_keys = zoom_keys(model.width, model.height, *main.zoom, count, model.rate);
        }
      }
      if (main.muted) {
        clip.volume = 0;
      } else if (timeline.main_volume && std::isfinite(*timeline.main_volume)) {
        clip.volume = std::clamp(*timeline.main_volume, 0.0, 1.0);
      } else {
        clip.volume = 1;
      }
      model.video.push_back(std::move(clip));
    }
  }

  void place_broll() {
    const std::int64_t offset = model.intro_frames;
    const bool contain = timeline.fit != FitMode::crop_center;
    std::size_t speakers = 0;
    for (const auto& broll : timeline.broll) {
      ExportClip clip;
      clip.path = broll.path;
      clip.start = offset + frames(broll.at);
      clip.end = std::min(model.main_end, offset + frames(broll.at + broll.duration));
      if (clip.start >= clip.end) {
        continue;
      }
      const double zoom = broll.zoom ? *broll.zoom : (broll.cutaway ? 1.15 : 1.0);
      SourceFacts scratch;
      const auto& facts = facts_of(probe, clip.path, scratch);
      const auto covered = scales(facts, false, zoom);
      clip.scale = covered.scale;
      clip.fit_scale = covered.fit_scale;
      clip.zoom = zoom;
      clip.source_in = in_point(broll.source_start, facts);
      clip.volume = 0;
      if (!facts.is_still && facts.duration > 0 &&
          seconds(clip.source_in + (clip.end - clip.start)) > facts.duration + 0.05) {
        model.warnings.push_back(
            fmt::format(texts::kBrollShorterThanSlot, media_file_name(clip.path)));
      }
      // The slot's tail stays empty rather than the clip running past its file's last frame.
      if (const auto supplied = supplied_frames(facts)) {
        clip.end = std::min(clip.end, clip.start + *supplied - clip.source_in);
        if (clip.start >= clip.end) {
          continue;
        }
      }
      const std::int64_t count = clip.end - clip.start;
      clip.source_out = clip.source_in + count;
      if (broll.cutaway) {
        const auto& cut = *broll.cutaway;
        const auto source = timeline.sources.find(cut.source);
        ExportClip speaker;
        speaker.path = source == timeline.sources.end() ? std::string() : source->second;
        speaker.start = clip.start;
        speaker.end = clip.end;
        speaker.zoom = zoom;
        SourceFacts speaker_scratch;
        const auto& speaker_facts = facts_of(probe, speaker.path, speaker_scratch);
        const auto fitted = scales(speaker_facts, contain, zoom);
        speaker.scale = fitted.scale;
        speaker.fit_scale = fitted.fit_scale;
        speaker.source_in = in_point(cut.start, speaker_facts);
        if (const auto supplied = supplied_frames(speaker_facts)) {
          speaker.source_in = std::min(speaker.source_in, std::max<std::int64_t>(*supplied - 1, 0));
          speaker.end = std::min(speaker.end, speaker.start + *supplied - speaker.source_in);
        }
        speaker.source_out = speaker.source_in + (speaker.end - speaker.start);
        speaker.volume = 0;
        speaker.enabled = false;
        if (speaker.start < speaker.end) {
          model.cutaways.push_back(std::move(speaker));
          ++speakers;
        }
      }
      model.broll.push_back(std::move(clip));
    }
    if (speakers > 0) {
      model.warnings.push_back(fmt::format(texts::kMatteLayersOff, speakers));
    }
  }

  void place_audio() {
    const std::int64_t offset = model.intro_frames;
    for (const auto& audio : timeline.audio) {
      ExportClip clip;
      clip.path = audio.path;
      const std::int64_t at = offset + frames(audio.at);
      clip.start = at;
      clip.end = std::min(model.main_end, offset + frames(audio.at + audio.duration));
      SourceFacts scratch;
      const auto& facts = facts_of(probe, clip.path, scratch);
      if (const auto supplied = supplied_frames(facts)) {
        // The whole frames the file really supplies: a 0.12 s sound rounds to 4 frames at 30 fps
        // (0.133 s), which would run past its end; it gets 3.
        clip.end = std::min(clip.end, at + *supplied - frames(audio.source_start));
      }
      if (clip.start >= clip.end) {
        continue;
      }
      clip.source_in = frames(audio.source_start);
      clip.source_out = clip.source_in + (clip.end - clip.start);
      clip.volume = audio.volume;
      clip.role = static_cast<std::uint8_t>(audio.role);
      model.audio.push_back(std::move(clip));
    }
  }

  void place_music() {
    if (!timeline.music) {
      return;
    }
    const auto& music = *timeline.music;
    const bool under = music.under_bumpers && (model.has_intro || model.has_outro);
    const std::int64_t a = under ? 0 : model.intro_frames;
    const std::int64_t b = under ? model.total_frames : model.main_end;
    if (b <= a) {
      return;
    }
    const double shift = seconds(model.intro_frames - a);
    std::vector<SpeechSpan> speech;
    speech.reserve(music.speech.size() + 2);
    for (const auto& span : music.speech) {
      speech.push_back({span.start + shift, span.end + shift});
    }
    if (under) {
      const auto sounding = [&](const ExportClip& bumper) {
        SourceFacts scratch;
        const auto& facts = facts_of(probe, bumper.path, scratch);
        return facts.has_audio && !facts.is_still;
      };
      if (model.has_intro && sounding(model.video.front())) {
        speech.push_back({0, seconds(model.intro_frames)});
      }
      if (model.has_outro && sounding(model.video.back())) {
        const auto& outro = model.video.back();
        speech.push_back(
            {seconds(model.main_end - a), seconds(model.main_end + (outro.end - outro.start) - a)});
      }
    }
    const double duck = music.duck_gain.value_or(music.gain);
    const auto points = music_level_points(seconds(b - a), music.gain, duck, music.fade_in_ms,
                                           music.fade_out_ms, speech);
    SourceFacts scratch;
    const auto& facts = facts_of(probe, music.file, scratch);
    // Each piece plays the file from its start for at most the frames it really supplies; a file
    // shorter than one frame gives no bed.
    const auto supplied = supplied_frames(facts);
    if (supplied && *supplied <= 0) {
      return;
    }
    const std::int64_t piece = supplied ? *supplied : b - a;
    constexpr int kMaxPieces = 200;
    std::int64_t start = a;
    for (int made = 0; made < kMaxPieces && start < b; ++made) {
      const std::int64_t end = std::min(start + piece, b);
      ExportClip clip;
      clip.path = music.file;
      clip.start = start;
      clip.end = end;
      clip.source_in = 0;
      clip.source_out = end - start;
      clip.role = 1;
      auto keys = piece_volume_keys(points, start, end, a, model.rate);
      const bool flat = std::all_of(keys.begin(), keys.end(), [&](const VolumeKey& key) {
        return std::abs(key.level - keys.front().level) <= 1e-6;
      });
      if (flat) {
        clip.volume = keys.front().level;
      } else {
        clip.volume = music.gain;
        clip.volume_keys = std::move(keys);
      }
      model.audio.push_back(std::move(clip));
      start = end;
    }
  }
};

}  // namespace

ExportModel build_export_model(const ExportTimeline& timeline, const SourceTable& probe,
                               FrameRate rate) {
  ExportModel model;
  model.name = timeline.name;
  model.width = timeline.width;
  model.height = timeline.height;
  model.fit = timeline.fit;
  model.rate = rate;
  ModelBuild build{timeline, probe, model};
  if (timeline.intro) {
    if (auto clip = build.place_bumper("Intro", *timeline.intro, 0)) {
      model.intro_frames = clip->end;
      model.has_intro = true;
      model.video.push_back(std::move(*clip));
    }
  }
  build.place_main_clips();
  model.main_end = model.video.empty() ? model.intro_frames : model.video.back().end;
  if (timeline.outro) {
    if (auto clip = build.place_bumper("Outro", *timeline.outro, model.main_end)) {
      model.has_outro = true;
      model.video.push_back(std::move(*clip));
    }
  }
  model.total_frames = model.video.empty() ? 0 : model.video.back().end;
  build.place_broll();
  build.place_audio();
  build.place_music();
  model.sources = probe;
  model_steps::add_titles_and_marks(model, timeline, probe);
  return model;
}

FrameRate choose_export_rate(const ExportTimeline& timeline, const SourceTable& probe) {
  if (timeline.fixed_fps) {
    return rate_from_fps(timeline.fps);
  }
  std::vector<std::pair<FrameRate, double>> tally;  // in the order first met
  for (const auto& clip : timeline.video) {
    const auto source = timeline.sources.find(clip.source);
    if (source == timeline.sources.end()) {
      continue;
    }
    const auto* facts = find_source_facts(probe, source->second);
    if (!facts || !facts->rate) {
      continue;
    }
    const auto entry = std::find_if(tally.begin(), tally.end(),
                                    [&](const auto& item) { return item.first == *facts->rate; });
    if (entry == tally.end()) {
      tally.emplace_back(*facts->rate, clip.end - clip.start);
    } else {
      entry->second += clip.end - clip.start;
    }
  }
  if (tally.empty()) {
    return rate_from_fps(timeline.fps);
  }
  const auto* best = &tally.front();
  for (const auto& item : tally) {
    if (std::strong_order(item.second, best->second) >= 0) {
      best = &item;  // the later of equal totals wins
    }
  }
  return best->first;
}

}  // namespace zorvik::exports
