/*
 * Writes the music bed's ffmpeg chain and steps through the hits of a sound effect. The bumper
 * variant does not build a chain of its own: it rewrites the speech spans on the output's clock
 * and hands a copy of the music to the plain one. The ducking is a single volume expression in
 * `t`.
 */
#include "render/music_duck.hpp"

#include "media/ffmpeg_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zorvik::render {

namespace {

constexpr double kDuckRise = 0.25;  // seconds before speech
constexpr double kDuckFall = 0.6;   // seconds after it

}  // namespace

std::string music_duck_chain(const Music& music, std::size_t input, double total) {
  const double length = std::isfinite(total) && total > 0 ? total : 0.0;
  const auto spans = edl::clamp_merge_spans(music.speech, length);
  const double duck = music.duck_gain.value_or(music.gain);
  std::string volume;
  if (spans.empty() || std::abs(music.gain - duck) < 0.000001) {
    volume = media::fmt_secs_ms(music.gain);
  } else {
    std::string terms;
    for (const auto& span : spans) {
      if (!terms.empty()) {
        terms += '+';
      }
      // Each term is 0 away from its span and 1 inside it, with a ramp on either side. For speech
      // from 2 to 4 s it climbs from 1.75 to 2, holds until 4 and is back at 0 at 4.6.
      terms += fmt::format("min(clip((t-{})/{:.3f},0,1),clip(({}-t)/{:.3f},0,1))",
                           media::fmt_secs_ms(span.start - kDuckRise), kDuckRise,
                           media::fmt_secs_ms(span.end + kDuckFall), kDuckFall);
    }
    volume = fmt::format("{}-{}*({})", media::fmt_secs_ms(music.gain),
                         media::fmt_secs_ms(music.gain - duck), terms);
  }
  // The quotes keep the expression's commas from ending the filter, and `eval=frame` is needed
  // because volume otherwise evaluates it only once.
  std::string chain = fmt::format(
      "[{}:a:0]atrim=duration={},asetpts=PTS-STARTPTS,aresample=48000,"
      "aformat=sample_fmts=fltp:channel_layouts=stereo,volume='{}':eval=frame",
      input, fmt_secs3(length), volume);
  double fade_in = std::isfinite(music.fade_in_ms) ? std::max(music.fade_in_ms / 1000, 0.0) : 0.0;
  double fade_out =
      std::isfinite(music.fade_out_ms) ? std::max(music.fade_out_ms / 1000, 0.0) : 0.0;
  // Fades of 2 and 4 s on a 3 s bed are halved to 1 and 2, so the fade out starts where the fade
  // in ends. The strict test also keeps the divisor above 0.
  if (length < fade_in + fade_out) {
    const double scale = length / (fade_in + fade_out);
    fade_in *= scale;
    fade_out *= scale;
  }
  if (fade_in > 0.001) {
    chain += fmt::format(",afade=t=in:st=0:d={}", fmt_secs3(fade_in));
  }
  if (fade_out > 0.001) {
    chain +=
        fmt::format(",afade=t=out:st={}:d={}", fmt_secs3(length - fade_out), fmt_secs3(fade_out));
  }
  return chain + "[mus]";
}

std::optional<std::string> bumper_music_chain(std::optional<std::size_t> music_input,
                                              const std::optional<Music>& music,
                                              const std::optional<BumperFacts>& intro,
                                              const std::optional<BumperFacts>& outro, double total,
                                              double body) {
  if (!music || !music_input) {
    return std::nullopt;
  }
  const auto speaks = [](const std::optional<BumperFacts>& bumper) {
    return bumper && !bumper->still && bumper->has_audio;
  };
  // A still intro moves the speech too, though it adds no span to duck under.
  const double shift = intro ? intro->length : 0.0;
  Music bed = *music;
  bed.speech.clear();
  if (speaks(intro)) {
    bed.speech.push_back({0, shift});
  }
  for (const auto& span : music->speech) {
    bed.speech.push_back({span.start + shift, span.end + shift});
  }
  if (speaks(outro)) {
    // With a 3 s intro, a 20 s body and a 5 s outro this span is 23 to 28.
    bed.speech.push_back({shift + body, shift + body + outro->length});
  }
  return music_duck_chain(bed, *music_input, total);
}

std::optional<SfxHit> next_sfx_hit(const Sfx& sfx, std::size_t& position, double cut_length) {
  while (position < sfx.at.size()) {
    // Advanced before the checks, so a skipped or returned time is not met again by the next call.
    const std::size_t i = position++;
    const double time = sfx.at[i];
    if (!std::isfinite(time) || time < 0) {
      continue;
    }
    // An entry of 0 silences its own hit; it does not fall back to the shared gain.
    const double gain = sfx.gains && i < sfx.gains->size() ? (*sfx.gains)[i] : sfx.gain;
    if (gain > 0 && time < cut_length) {
      return SfxHit{time, gain};
    }
  }
  return std::nullopt;
}

}  // namespace zorvik::render
