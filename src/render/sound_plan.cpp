/*
 * Turns an edit list into a plan for its sound, then turns that plan into ffmpeg arguments.
 * plan_sound first probes the named sources, then appends their arguments to the plan's inputs
 * while a counter numbers them, and last builds the filter text that refers to those numbers.
 * sound_graph_parts puts that text together for the measure pass, the separate mix and the
 * composition, so all three hear the same graph. The functions after plan_sound read the plan
 * without changing it, and they count on the body being input 0, ahead of the plan's inputs.
 */
#include "render/sound_plan.hpp"

#include "core/try.hpp"
#include "core/utf8.hpp"
#include "media/colour_space.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/image_checks.hpp"
#include "media/probe.hpp"
#include "render/music_duck.hpp"
#include "render/sound_texts.hpp"
#include "render/voice_fx.hpp"
#include "sound/sound_pack.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace zorvik::render {

namespace fs = std::filesystem;

namespace {

// The text is chosen at run time, so its placeholders are not checked at compile time: arguments
// that do not fit it make fmt throw when the error is built.
template <typename... Args>
core::AppError sound_error(const char* code, std::string_view text, Args&&... args) {
  return core::app_error_new(code, fmt::format(fmt::runtime(text), std::forward<Args>(args)...));
}

// The probe of a sound source; a missing file keeps its code with the message of its kind.
core::Result<media::MediaInfo> probe_source(const fs::path& path, const core::CancelFlag& cancel,
                                            const std::string& missing_message) {
  // The string_view makes this a comparison of characters. Only `not_found` gets the new message;
  // other failures pass through as they came.
  auto info = media::probe_media(path, cancel);
  if (!info && std::string_view(info.error().code) == "not_found") {
    return std::unexpected(core::app_error_new("not_found", missing_message));
  }
  return info;
}

// A still image and a clip take different ways: the image is only checked for existence and gets
// its length from the list, while the clip is probed and its length comes from the file.
core::Result<BumperFacts> probe_bumper(const Bumper& bumper, std::string_view name,
                                       const SoundPlanContext& context) {
  const fs::path path = media::ffmpeg_path_arg(fs::path(bumper.file), context.project_dir);
  BumperFacts facts;
  facts.file = media::media_input(path);
  if (media::is_image_path(path.string())) {
    // With an error_code the check does not throw; a path that cannot be examined counts as
    // missing.
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
      return std::unexpected(
          sound_error("invalid_edl", texts::kBumperImageMissing, name, path.string()));
    }
    // A still has no length of its own, so without a duration in the list it is planned with 0
    // seconds.
    facts.still = true;
    facts.length = bumper.duration.value_or(0);
    return facts;
  }
  const media::MediaInfo info = TRY(probe_source(
      path, context.cancel, fmt::format(fmt::runtime(texts::kBumperMissing), name, path.string())));
  // The negated comparison also turns away a NaN duration, which `info.duration <= 0.05` would let
  // through.
  if (!info.has_video || !(info.duration > 0.05)) {
    return std::unexpected(
        sound_error("invalid_edl", texts::kBumperNoPicture, name, path.string()));
  }
  // The list can shorten a clip but not stretch it: a duration of 10 on a 4 second clip gives 4,
  // and a duration of 3 gives 3.
  facts.length = bumper.duration ? std::min(*bumper.duration, info.duration) : info.duration;
  facts.has_audio = info.has_audio;
  // Without zscale an HDR clip is planned as an ordinary one, since the tone mapping could not
  // run.
  facts.hdr = info.hdr && context.has_zscale;
  facts.colour = media::video_colour(info);
  // Set only when the pixels are not square; it holds the probed width and height.
  if (info.sar != std::array<std::uint32_t, 2>{1, 1}) {
    facts.pre_scale = std::pair{info.width, info.height};
  }
  return facts;
}

// A sound file probed; `missing` and `silent` are the messages of its kind.
core::Result<media::InputArgs> probe_sound_file(const fs::path& path,
                                                const SoundPlanContext& context,
                                                const std::string& missing,
                                                std::string_view silent) {
  const media::MediaInfo info = TRY(probe_source(path, context.cancel, missing));
  if (!info.has_audio) {
    return std::unexpected(sound_error("invalid_edl", silent, path.string()));
  }
  return media::media_input(path);
}

// The music bed's file, probed: it must hold sound of at least half a second.
core::Result<media::InputArgs> probe_music_file(const fs::path& path,
                                                const SoundPlanContext& context) {
  const media::MediaInfo info = TRY(probe_source(
      path, context.cancel, fmt::format(fmt::runtime(texts::kMusicMissing), path.string())));
  // Exactly 0.5 seconds is still accepted here.
  if (!info.has_audio || info.duration < 0.5) {
    return std::unexpected(sound_error("invalid_edl", texts::kMusicSilentOrShort, path.string()));
  }
  return media::media_input(path);
}

// Every sound source the list names, examined and probed in this order before any is numbered.
struct ProbedSounds {
  std::optional<BumperFacts> intro;
  std::optional<BumperFacts> outro;
  std::optional<media::InputArgs> music_file;
  // Runs parallel to the list's `sfx`, one entry for each effect, so an index means the same
  // effect in both.
  std::vector<std::optional<media::InputArgs>> sfx_files;  // none for a built-in sound
  media::InputArgs dub_file;
  std::vector<media::InputArgs> voice_files;
};

// Works through the sources one after another and returns at the first error, so the order of the
// blocks decides which fault the user sees when several files are bad.
core::Result<ProbedSounds> probe_sounds(const SoundPlanContext& context) {
  const Edl& edl = *context.edl;
  const auto resolved = [&](const std::string& file) {
    return media::ffmpeg_path_arg(fs::path(file), context.project_dir);
  };
  ProbedSounds probed;
  if (edl.intro) {
    probed.intro = TRY(probe_bumper(*edl.intro, "Intro", context));
  }
  if (edl.outro) {
    probed.outro = TRY(probe_bumper(*edl.outro, "Outro", context));
  }
  if (edl.music) {
    probed.music_file = TRY(probe_music_file(resolved(edl.music->file), context));
  }
  for (const Sfx& sfx : edl.sfx) {
    if (!sfx.file) {
      // The empty entry holds the place of a built-in effect; skipping it would shift the files of
      // the effects after it.
      probed.sfx_files.emplace_back();
      continue;
    }
    // Effects go through the sound library instead of `resolved`, and its error ends the probing
    // before the file is opened.
    const fs::path path = TRY(sound::sfx_resolve_file(*sfx.file, context.project_dir));
    probed.sfx_files.emplace_back(TRY(probe_sound_file(
        path, context, fmt::format(fmt::runtime(texts::kSfxMissing), path.string()),
        texts::kSfxSilent)));
  }
  if (edl.dub) {
    const fs::path path = resolved(edl.dub->file);
    probed.dub_file = TRY(probe_sound_file(
        path, context, fmt::format(fmt::runtime(texts::kDubMissing), path.string()),
        texts::kDubSilent));
  }
  for (std::size_t n = 0; n < edl.voice.size(); ++n) {
    const fs::path path = resolved(edl.voice[n].file);
    probed.voice_files.push_back(TRY(probe_sound_file(
        path, context, fmt::format(fmt::runtime(texts::kVoiceLineMissing), n + 1, path.string()),
        texts::kDubSilent)));
  }
  return probed;
}

}  // namespace

// Needs `context.edl` to be set, as it is dereferenced at once. Nothing is numbered until all
// probing has succeeded, so an error leaves no half-built plan behind.
core::Result<SoundPlan> plan_sound(const SoundPlanContext& context) {
  const Edl& edl = *context.edl;
  SoundPlan plan;
  plan.body_duration = context.body_duration;

  // Examined and probed in this order; numbered afterwards in the order of the inputs.
  ProbedSounds probed = TRY(probe_sounds(context));
  const std::optional<BumperFacts>& intro = probed.intro;
  const std::optional<BumperFacts>& outro = probed.outro;
  const std::vector<media::InputArgs>& voice_files = probed.voice_files;

  // An absent bumper counts as 0 seconds: an intro of 2, a body of 30 and no outro give a total of
  // 32.
  plan.intro_duration = intro ? intro->length : 0;
  plan.outro_duration = outro ? outro->length : 0;
  plan.total_duration = plan.intro_duration + plan.body_duration + plan.outro_duration;
  plan.has_bumpers = intro || outro;

  // The inputs, numbered after the body.
  InputCounter counter{.next = 1};
  // Each step from here to the outro adds its arguments and takes its numbers together. ffmpeg
  // numbers inputs by their place on the command line, so moving one half of a step without the
  // other would make the graph read the wrong file.
  const auto music_input =
      music_input_args(probed.music_file, plan.total_duration, plan.inputs, counter);
  const auto sfx_inputs = sfx_file_inputs(edl.sfx, probed.sfx_files, plan.inputs, counter);
  const auto dub_input = optional_file_input(edl.dub, probed.dub_file, plan.inputs, counter);
  std::vector<VoiceLineInput> voice_inputs;
  for (std::size_t n = 0; n < edl.voice.size(); ++n) {
    plan.inputs.insert(plan.inputs.end(), voice_files[n].begin(), voice_files[n].end());
    voice_inputs.push_back({counter.take(), edl.voice[n].at, edl.voice[n].gain});
  }
  if (intro) {
    plan.intro = bumper_input_args(*intro, edl.output.fps, plan.inputs, counter);
  }
  if (outro) {
    plan.outro = bumper_input_args(*outro, edl.output.fps, plan.inputs, counter);
  }
  plan.next_input = counter.next;

  // The music goes under the bumpers too, or into the main graph with the body.
  std::optional<MusicBedInput> bed;
  // The music takes one of two ways, never both, or it would sound twice. `under_bumpers` without
  // any bumper falls to the second way, where the bed joins the main chain.
  if (edl.music && music_input) {
    if (edl.music->under_bumpers && plan.has_bumpers) {
      plan.music_plan = bumper_music_chain(music_input, edl.music, intro, outro,
                                           plan.total_duration, plan.body_duration);
    } else {
      bed = MusicBedInput{.input = *music_input, .music = &*edl.music};
    }
  }
  // The chain may come back empty; the label then keeps its default and the body's own sound is
  // used directly.
  plan.main_chain =
      voice_fx_chain(plan.body_duration, bed, sfx_inputs, dub_input, voice_inputs, edl.voice_fx);
  if (plan.main_chain) {
    plan.main_label = "[amain]";
  }
  // Three outcomes follow: no chain and no bumpers leaves the body's sound as it is, a chain alone
  // is mixed in its own pass, and any bumper keeps the graph with the composition, because picture
  // and sound are joined there together.
  plan.audio_graph = plan.main_chain.has_value() || plan.has_bumpers;
  plan.separate_mix = plan.audio_graph && !plan.has_bumpers;
  return plan;
}

std::vector<std::string> sound_graph_parts(const SoundPlan& plan, double fade_ms,
                                           const std::optional<JoinLayout>& layout,
                                           const std::optional<std::string>& tail) {
  std::vector<std::string> parts;
  if (plan.main_chain) {
    parts.push_back(*plan.main_chain);
  }
  // The join is added even without a main chain, since it is what ends the graph in "[aout]";
  // `main_label` tells it which sound to take for the body.
  auto join =
      join_graph(plan.main_label, plan.intro, plan.outro, layout, fade_ms, tail, plan.music_plan);
  parts.insert(parts.end(), std::make_move_iterator(join.begin()),
               std::make_move_iterator(join.end()));
  return parts;
}

namespace {

// Filter statements are separated by semicolons, with none before the first: "a" and "b" become
// "a;b".
std::string joined_parts(const std::vector<std::string>& parts) {
  std::string graph;
  for (const auto& part : parts) {
    graph += (graph.empty() ? "" : ";") + part;
  }
  return graph;
}

}  // namespace

std::vector<std::string> measure_pass_args(const SoundPlan& plan, const fs::path& base,
                                           double fade_ms) {
  // Nothing is written: the measurement is read from what loudnorm prints.
  auto args = media::ffmpeg_base_args(media::FfmpegLog::measures);
  // The body must come before the plan's inputs, because their numbers start at 1 and the graph
  // reads the body as input 0.
  const auto body = media::own_input(base, media::OwnFormat::mov);
  args.insert(args.end(), body.begin(), body.end());
  // The graph is built without a layout, so the pass joins sound alone and decodes no picture for
  // the join. The measuring filter is its tail and hears the finished mix.
  if (plan.audio_graph) {
    args.insert(args.end(), plan.inputs.begin(), plan.inputs.end());
    args.insert(
        args.end(),
        {"-filter_complex",
         joined_parts(sound_graph_parts(plan, fade_ms, std::nullopt, loudnorm_measure_filter())),
         "-map", "[aout]"});
  } else {
    // With no graph the filter sits straight on the body's sound, and `-vn` leaves the picture
    // out.
    args.insert(args.end(), {"-vn", "-af", loudnorm_measure_filter()});
  }
  args.insert(args.end(), {"-f", "null", "-"});
  return args;
}

// Builds the filter graph without looking at `audio_graph`; it belongs to plans whose
// `separate_mix` is set.
std::vector<std::string> mix_pass_args(const SoundPlan& plan, const fs::path& base,
                                       const fs::path& mix, double fade_ms, bool loudnorm,
                                       const std::optional<LoudnormMeasure>& measure) {
  auto args = media::ffmpeg_base_args();
  const auto body = media::own_input(base, media::OwnFormat::mov);
  args.insert(args.end(), body.begin(), body.end());
  args.insert(args.end(), plan.inputs.begin(), plan.inputs.end());
  // Without `loudnorm` the tail is empty and the mix keeps its own level; the measurement is then
  // not used.
  const std::optional<std::string> tail =
      loudnorm ? std::optional(loudnorm_apply_filter(measure)) : std::nullopt;
  args.insert(args.end(), {"-filter_complex",
                           joined_parts(sound_graph_parts(plan, fade_ms, std::nullopt, tail)),
                           "-map", "[aout]", "-c:a", "pcm_s16le", "-ar", "48000", "-ac", "2", "-t",
                           fmt_secs3(plan.total_duration), media::ffmpeg_file_arg(mix)});
  return args;
}

// Picks the mode from the plan's flags. In the first two modes the picture goes back as it came,
// and inputs and parts stay empty; only the graph mode fills them and replaces the picture pad.
ComposeSound compose_sound(const SoundPlan& plan, const std::optional<std::string>& picture,
                           const JoinLayout& layout, double fade_ms, bool loudnorm,
                           const std::optional<LoudnormMeasure>& measure) {
  ComposeSound sound{.mode = ComposeSoundMode::body,
                     .inputs = {},
                     .parts = {},
                     .picture = picture,
                     .total_duration = plan.total_duration};
  if (plan.separate_mix) {
    sound.mode = ComposeSoundMode::separate;
    return sound;
  }
  if (!plan.audio_graph) {
    return sound;
  }
  // The `null` filter below changes nothing in the picture; it gives the pad the name the join
  // expects. Without a picture pad the statement reads "[0:v:0]null[vbody]".
  sound.mode = ComposeSoundMode::graph;
  sound.inputs = plan.inputs;
  // With bumpers (the only graph left here) the picture is joined between them.
  sound.parts.push_back(fmt::format("{}null[vbody]", picture.value_or("[0:v:0]")));
  const std::optional<std::string> tail =
      loudnorm ? std::optional(loudnorm_apply_filter(measure)) : std::nullopt;
  auto parts = sound_graph_parts(plan, fade_ms, layout, tail);
  sound.parts.insert(sound.parts.end(), std::make_move_iterator(parts.begin()),
                     std::make_move_iterator(parts.end()));
  sound.picture = "[vcat]";
  return sound;
}

void debug_print_args(std::string_view label, const std::vector<std::string>& args) {
  const char* value = std::getenv("ZV_RENDER_DEBUG");
  if (value == nullptr || !core::is_valid_utf8(value)) {
    return;
  }
  // Bytes in an argument that are not valid UTF-8 are replaced, since the JSON library would
  // otherwise throw on them. Other non-ASCII text, such as a Thai file name, stays readable.
  const std::string line = fmt::format(
      "{}: {}\n", label,
      nlohmann::json(args).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace zorvik::render
