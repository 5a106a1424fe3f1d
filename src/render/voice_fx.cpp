/*
 * Builds the text of an audio filter graph as a list of statements, while a second list, the bus,
 * names the pads that still have to be mixed. The bus starts with the body's sound, and the dub
 * and voice lines join it first. The effect windows then fold everything gathered so far into one
 * pad, so music and sound effects, added afterwards, are not touched by voice effects. The last
 * step mixes the bus into "[amain]", or answers nothing when the bus still holds just the body.
 * Only text is made here; nothing is played or run.
 */
#include "render/voice_fx.hpp"

#include "edl/sfx_sound.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/range_zoom.hpp"
#include "render/music_duck.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zorvik::render {

namespace {

// The dub, the voice lines and the sound effects read from files pass through this, so they reach
// the mixer at one rate, sample format and channel layout.
constexpr std::string_view kStereoFloat =
    "aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo";
// With `normalize=0` the pads are summed at their own levels; otherwise amix would turn each one
// down as more are added. `duration=first` lets the first pad decide how long the mix lasts, so
// the order of the labels matters.
constexpr std::string_view kMixTail =
    "amix=inputs={}:duration=first:normalize=0:dropout_transition=0";
// Seconds of crossfade at each edge of a window. The filter texts below spell the same 0.04 out
// literally, so both have to change together.
constexpr double kWindowRamp = 0.04;

struct EffectWindow {
  double start = 0;
  double end = 0;
  VoiceEffect effect = VoiceEffect::echo;
};

std::string concat_labels(const std::vector<std::string>& labels) {
  std::string text;
  for (const auto& label : labels) {
    text += label;
  }
  return text;
}

// Sums the pads in `labels` and cuts the result to `total`: "[vsp]" and "[mus]" give
// "[vsp][mus]amix=inputs=2:...,atrim=duration=...", followed by `out`.
std::string mix_of(const std::vector<std::string>& labels, std::string_view total,
                   std::string_view out) {
  return fmt::format("{}{},atrim=duration={}{}", concat_labels(labels),
                     fmt::format(fmt::runtime(kMixTail), labels.size()), total, out);
}

// Rounds to the nearest whole sample or millisecond. Zero, negative values and NaN all fail the
// comparison and give 0, so the cast to unsigned never sees them.
std::uint64_t rounded_count(double value) {
  return value > 0 ? static_cast<std::uint64_t>(std::llround(value)) : 0;
}

// Kept, clamped and sorted windows, each widened by the ramp on either side but never past the
// midpoint to its neighbour; those left too short are dropped.
std::vector<EffectWindow> effect_windows(const std::vector<VoiceFx>& spans, double total) {
  std::vector<EffectWindow> windows;
  for (const auto& span : spans) {
    // The limit sits just under 0.1 because 0.3 - 0.2 comes out slightly below 0.1 in floating
    // point and must still pass. The length is measured before clamping; a span lying wholly
    // before 0 ends up reversed and falls to the length test further down.
    if (!std::isfinite(span.start) || !std::isfinite(span.end) ||
        !(span.end - span.start >= 0.099999) || !(span.start < total)) {
      continue;
    }
    windows.push_back({std::max(span.start, 0.0), std::min(span.end, total), span.effect});
  }
  // The midpoints below look at list neighbours, so the order by start is needed first. Equal
  // starts keep the order in which they were given.
  std::ranges::stable_sort(windows, [](const EffectWindow& a, const EffectWindow& b) {
    return std::strong_order(a.start, b.start) < 0;
  });
  std::vector<EffectWindow> widened;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const auto& window = windows[i];
    // Windows of 1.00 to 2.00 and 2.02 to 3.00 meet at 2.01: the first ends there instead of at
    // 2.04, and the second starts there instead of at 1.98.
    const double before = i == 0 ? 0.0 : (windows[i - 1].end + window.start) / 2;
    const double after = i + 1 == windows.size() ? total : (window.end + windows[i + 1].start) / 2;
    const EffectWindow wide{std::max({window.start - kWindowRamp, before, 0.0}),
                            std::min({window.end + kWindowRamp, after, total}), window.effect};
    // 0.08 is two ramps of 0.04, so a window that is kept has room for a full fade in and a full
    // fade out.
    if (wide.end - wide.start > 0.08) {
      widened.push_back(wide);
    }
  }
  return widened;
}

// Seconds by which a built-in sound starts ahead of its hit, so that the point this far into the
// sound falls on the hit time: a riser for a hit at 5 s starts at 3.03 s.
double lead_of(SfxSound sound) {
  switch (sound) {
    case SfxSound::whoosh:
      return 0.2;
    case SfxSound::swoosh:
      return 0.4;
    case SfxSound::riser:
      return 1.97;
    default:
      return 0;
  }
}

}  // namespace

VoiceEffectChain voice_effect_chain(VoiceEffect effect) {
  switch (effect) {
    case VoiceEffect::echo:
      return {"aecho=0.8:0.88:140|280|420:0.45|0.28|0.16", 0.8};
    case VoiceEffect::hall:
      // Two echo stages in a row add their delays, the longest being 83 + 241 = 324 ms, which the
      // 0.6 s tail covers.
      return {"aecho=0.8:0.9:37|59|83:0.4|0.32|0.25,aecho=0.9:0.9:113|167|241:0.3|0.22|0.15", 0.6};
    case VoiceEffect::phone:
      return {
          "highpass=f=320,highpass=f=320,lowpass=f=3400,lowpass=f=3400,"
          "acompressor=threshold=0.125:ratio=6:attack=5:release=60:makeup=2",
          0.08};
    case VoiceEffect::megaphone:
      return {
          "highpass=f=500,highpass=f=500,lowpass=f=3800,acrusher=bits=6:mode=log:aa=1:mix=0.35,"
          "aecho=0.8:0.6:30:0.3,volume=1.4",
          0.1};
    case VoiceEffect::chipmunk:
      // Relabelling 48 kHz samples as 72 kHz plays them 1.5 times faster and higher, and the tempo
      // of 0.666667 brings the duration back. The deep voice does the reverse: 37440 / 48000 =
      // 0.78, undone by 1 / 0.78 = 1.282051. Both ratios hold only for 48 kHz input.
      return {"asetrate=72000,aresample=48000,atempo=0.666667", 0.08};
    case VoiceEffect::deep:
      return {"asetrate=37440,aresample=48000,atempo=1.282051", 0.08};
    case VoiceEffect::robot:
      // Each frequency bin keeps its magnitude but gets the same fixed phase: the real part
      // becomes 0 and the imaginary part the magnitude. The whisper below uses random angles
      // instead.
      return {
          "afftfilt=real='hypot(re,im)*sin(0)':imag='hypot(re,im)*cos(0)':win_size=512:"
          "overlap=0.75",
          0.08};
    case VoiceEffect::whisper:
      return {
          "afftfilt=real='hypot(re,im)*cos((random(0)*2-1)*2*3.14)':imag='hypot(re,im)*sin(("
          "random(1)*2-1)*2*3.14)':win_size=128:overlap=0.8,highpass=f=300",
          0.08};
    case VoiceEffect::underwater:
      return {"lowpass=f=450,lowpass=f=450,chorus=0.6:0.9:50|60:0.4|0.32:0.25|0.4:2|2.3,volume=1.8",
              0.15};
  }
  return {"", 0};
}

namespace {

// Voice effects over windows of the mixed speech, crossfaded with a dry copy that falls silent
// inside them. Each window rings out into silence added after it, so that its tail is there to
// fade. The speech's pads on `bus` become the one pad of the result.
void add_voice_effect_windows(std::vector<std::string>& statements, std::vector<std::string>& bus,
                              const std::vector<EffectWindow>& windows,
                              const std::string& total_text) {
  // The bus must not be empty. Several pads are mixed into one first, because the split below
  // takes a single input.
  std::string speech = bus.front();
  if (bus.size() > 1) {
    statements.push_back(mix_of(bus, total_text, "[vfbus]"));
    speech = "[vfbus]";
  }
  // One copy stays dry and each window gets its own: two windows give "asplit=3[vfd][vfw0][vfw1]".
  std::string split = fmt::format("{}asplit={}[vfd]", speech, windows.size() + 1);
  for (std::size_t k = 0; k < windows.size(); ++k) {
    split += fmt::format("[vfw{}]", k);
  }
  statements.push_back(std::move(split));
  std::string envelopes;
  for (const auto& window : windows) {
    if (!envelopes.empty()) {
      envelopes += '+';
    }
    // Each term climbs from 0 to 1 over the first 40 ms of its window and falls back over the last
    // 40 ms. For a window starting at 1 s, the term at 1.01 s is 0.25, so the dry copy plays at
    // 0.75 while the wet one has faded in to 0.25.
    envelopes += fmt::format("clip((t-{})/0.04,0,1)*clip(({}-t)/0.04,0,1)",
                             media::fmt_num5(window.start), media::fmt_num5(window.end));
  }
  // The volume is worked out once per audio frame, so frames are cut to 256 samples, about 5 ms at
  // 48 kHz, to give the 40 ms ramp several steps. `max` keeps the gain from turning negative where
  // terms add up to more than 1.
  statements.push_back(fmt::format(
      "[vfd]asetnsamples=n=256:p=0,volume='max(0,1-({}))':eval=frame[vfdry]", envelopes));
  // The dry copy goes first because it runs for the whole speech and the first pad sets the length
  // of the mix.
  std::vector<std::string> wet{"[vfdry]"};
  for (std::size_t k = 0; k < windows.size(); ++k) {
    const auto& window = windows[k];
    const double span = window.end - window.start;
    const auto effect = voice_effect_chain(window.effect);
    const double rung = span + effect.tail_seconds;
    // Timestamps restart at 0 after the cut because the fades count from the window's own start.
    // An echo window from 2 to 3 s fades out at 0.96, gains 0.8 s of silence, is trimmed to 1.8 s
    // with a last fade from 1.72, and is delayed by 96000 samples.
    statements.push_back(
        fmt::format("[vfw{}]atrim=start={}:end={},asetpts=PTS-STARTPTS,afade=t=in:st=0:d=0.04,"
                    "afade=t=out:st={}:d=0.04,apad=pad_dur={},{},atrim=duration={},"
                    "afade=t=out:st={}:d=0.08,"
                    "adelay=delays={}S:all=1[vfx{}]",
                    k, media::fmt_num5(window.start), media::fmt_num5(window.end),
                    media::fmt_num5(span - kWindowRamp), media::fmt_num5(effect.tail_seconds),
                    effect.filters, media::fmt_num5(rung), media::fmt_num5(rung - 0.08),
                    rounded_count(window.start * 48000), k));
    wet.push_back(fmt::format("[vfx{}]", k));
  }
  statements.push_back(mix_of(wet, total_text, "[vsp]"));
  // Replaces the bus instead of adding to it, since this pad already contains the speech. The end
  // of voice_fx_chain recognises the pad by this name.
  bus = {"[vsp]"};
}

// One sound effect's source (its file cut to its cap, or a built-in sound), split into its hits,
// each delayed to its time; a pad per hit on `bus`.
void add_sfx_hits(std::vector<std::string>& statements, std::vector<std::string>& bus,
                  std::size_t j, const SfxInput& input, double length) {
  const Sfx& entry = *input.sfx;
  std::vector<SfxHit> hits;
  std::size_t position = 0;
  while (const auto hit = next_sfx_hit(entry, position, length)) {
    hits.push_back(*hit);
  }
  // Leaves before anything is written, so the graph never holds a split with no outputs.
  if (hits.empty()) {
    return;
  }
  std::string source;
  double lead = 0;
  if (input.input) {
    // The cap is held within 0.1 to 15 s, and a missing or non-finite one means 3 s. The fade
    // takes a quarter of the cap but at most 60 ms: 0.1 s gives 25 ms, while 3 s gives 60 ms
    // starting at 2.94.
    const double cap = entry.max_sec && std::isfinite(*entry.max_sec)
                           ? std::clamp(*entry.max_sec, 0.1, 15.0)
                           : 3.0;
    const double fade = std::min(cap * 0.25, 0.06);
    source = fmt::format("[{}:a:0]atrim=duration={},afade=t=out:st={}:d={},asetpts=PTS-STARTPTS,{}",
                         *input.input, media::fmt_secs_ms(cap), media::fmt_secs_ms(cap - fade),
                         media::fmt_secs_ms(fade), kStereoFloat);
  } else {
    source =
        edl::builtin_sfx_source(entry.sound) + ",aformat=sample_fmts=fltp:channel_layouts=stereo";
    lead = lead_of(entry.sound);
  }
  std::string labels;
  for (std::size_t k = 0; k < hits.size(); ++k) {
    labels += fmt::format("[sx{}s{}]", j, k);
  }
  // With per-hit gains each branch sets its own volume after the split; otherwise one volume ahead
  // of the split serves all hits.
  if (entry.gains) {
    statements.push_back(fmt::format("{},asplit={}{}", source, hits.size(), labels));
  } else {
    statements.push_back(fmt::format("{},volume={},asplit={}{}", source,
                                     media::fmt_secs_ms(entry.gain), hits.size(), labels));
  }
  for (std::size_t k = 0; k < hits.size(); ++k) {
    const std::string volume =
        entry.gains ? fmt::format("volume={},", media::fmt_secs_ms(hits[k].gain)) : "";
    // A hit closer to the beginning than the sound's lead starts at 0. The entry and hit numbers
    // in the labels keep pads of different entries apart.
    statements.push_back(fmt::format("[sx{}s{}]{}adelay=delays={}:all=1[sx{}_{}]", j, k, volume,
                                     rounded_count(std::max(hits[k].time - lead, 0.0) * 1000), j,
                                     k));
    bus.push_back(fmt::format("[sx{}_{}]", j, k));
  }
}

}  // namespace

std::optional<std::string> voice_fx_chain(double total, const std::optional<MusicBedInput>& music,
                                          const std::vector<SfxInput>& sfx,
                                          const std::optional<DubInput>& dub,
                                          const std::vector<VoiceLineInput>& voice,
                                          const std::vector<VoiceFx>& voice_fx) {
  const double length = std::isfinite(total) && total > 0 ? total : 0.0;
  const std::string total_text = fmt_secs3(length);
  std::vector<std::string> statements;
  std::vector<std::string> bus{"[0:a:0]"};

  // The dub over the body's own sound, lowered.
  if (dub) {
    statements.push_back(fmt::format("[0:a:0]volume={}[orig]",
                                     media::fmt_secs_ms(std::clamp(dub->original_gain, 0.0, 1.0))));
    // Padding with endless silence and then trimming makes the dub exactly as long as the graph,
    // whether its file is shorter or longer.
    statements.push_back(fmt::format("[{}:a:0]{},apad,atrim=duration={},asetpts=PTS-STARTPTS[dub]",
                                     dub->input, kStereoFloat, total_text));
    // The body's sound is now in "[orig]", so its own pad leaves the bus; keeping it would play
    // the body twice.
    bus = {"[orig]", "[dub]"};
  }

  // Voice-over lines, each delayed to its place.
  for (std::size_t q = 0; q < voice.size(); ++q) {
    const auto& line = voice[q];
    // A line at or past the end is dropped, while one with a negative time is kept and starts at
    // 0.
    if (!std::isfinite(line.at) || !(line.at < length)) {
      continue;
    }
    statements.push_back(
        fmt::format("[{}:a:0]{},volume={},adelay=delays={}:all=1,atrim=duration={}[vo{}]",
                    line.input, kStereoFloat, media::fmt_secs_ms(line.gain),
                    rounded_count(std::max(line.at, 0.0) * 1000), total_text, q));
    bus.push_back(fmt::format("[vo{}]", q));
  }

  const auto windows = effect_windows(voice_fx, length);
  if (!windows.empty()) {
    add_voice_effect_windows(statements, bus, windows, total_text);
  }

  // The music bed.
  if (music && music->music) {
    statements.push_back(music_duck_chain(*music->music, music->input, length));
    bus.push_back("[mus]");
  }

  // Sound effects: one source per entry, split into its hits.
  for (std::size_t j = 0; j < sfx.size(); ++j) {
    add_sfx_hits(statements, bus, j, sfx[j], length);
  }

  // One pad.
  if (bus.size() >= 2) {
    statements.push_back(mix_of(bus, total_text, "[amain]"));
  } else if (bus.front() == "[vsp]") {
    // With nothing else to add, the processed speech needs no mixer, just the length and the final
    // name.
    statements.push_back(fmt::format("[vsp]atrim=duration={}[amain]", total_text));
  } else {
    // The one pad left is the untouched body, and no statement has been written.
    return std::nullopt;
  }
  std::string graph;
  for (const auto& statement : statements) {
    if (!graph.empty()) {
      graph += ';';
    }
    graph += statement;
  }
  return graph;
}

}  // namespace zorvik::render
