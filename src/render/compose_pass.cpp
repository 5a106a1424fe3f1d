/*
 * Builds the ffmpeg argument list for the composition pass, which lays the picture layers over the
 * joined body and adds its sound. `plan_picture` checks the edit's files and sorts its overlays by
 * kind, `run_speaker_mattes` then makes the speaker cut-outs, and `compose_pass_args` turns the
 * finished plan into inputs, a filter graph and output options. Inputs are known to the graph by
 * number alone, so one `InputCounter` runs through the helpers, and each number is taken right
 * after its input is appended. The plan keeps pointers into the `Edl`, which has to outlive it
 * unchanged.
 */
#include "render/compose_pass.hpp"

#include "core/try.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/image_checks.hpp"
#include "media/probe.hpp"
#include "media/source_seek.hpp"
#include "render/compose_graph.hpp"
#include "render/image_layers.hpp"
#include "render/sound_plan.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>

namespace zorvik::render {

namespace fs = std::filesystem;

namespace {

// Appends the options together with the input they belong to. ffmpeg applies input options to the
// next `-i`, so anything meant for this file must already be in `args`, and nothing for it may
// follow.
void add_input(std::vector<std::string>& args, const media::InputArgs& input) {
  args.insert(args.end(), input.begin(), input.end());
}

// These texts are formatted through `fmt::runtime`, so placeholders are not checked at compile
// time: a changed text must keep taking the same arguments in the same order. The overlay text
// takes its position counted from 1, then the path; the matting text takes the current cut-out,
// then the total.
constexpr std::string_view kFreezeImageMissing = "ไม่พบไฟล์ข้อความของจุดหยุดภาพ: {}";
constexpr std::string_view kOverlayFileMissing = "ไม่พบไฟล์ของ overlay ที่ {}: {}";
constexpr std::string_view kMatting = "กำลังตัดพื้นหลังผู้พูด {}/{}";

const std::vector<std::string> kComposeAacArgs{"-c:a", "aac",   "-b:a", "192k",
                                               "-ar",  "48000", "-ac",  "2"};

// The `error_code` overload keeps a missing or unreadable path from throwing; it simply counts as
// not a file.
bool is_regular_file_at(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

core::AppError picture_refusal(std::string message) {
  return core::app_error_new("invalid_edl", std::move(message));
}

// "-loop 1 -framerate <fps> -t <seconds>" and the picture's input: a still shown for a time.
// One frame longer than its time: the layer goes in a little before the first frame it covers
// (`overlay_frames`), and must still be there at the last.
void add_looped_still(std::vector<std::string>& args, const fs::path& file, double fps,
                      double seconds) {
  // Without a usable rate one frame is taken as 0.04 s, that of 25 fps. At 30 fps a 2 s still is
  // asked for 2 + 1/30, about 2.033 s.
  const double frame = fps > 0 ? 1 / fps : 0.04;
  args.insert(args.end(), {"-loop", "1", "-framerate", media::format_fps(fps), "-t",
                           fmt_secs3(seconds + frame)});
  add_input(args, media::media_input(file));
}

void add_concat_input(std::vector<std::string>& args, const fs::path& list) {
  add_input(args, media::concat_list_input(list));
}

}  // namespace

// Counts the cut-outs asked for, not those already made, so the total is the same before and
// during `run_speaker_mattes`.
std::size_t PicturePlan::matte_count() const {
  return static_cast<std::size_t>(std::ranges::count_if(
      broll, [](const BrollEntry& entry) { return entry.overlay->matte_of.has_value(); }));
}

// A new kind of layer has to be listed here as well. Otherwise an edit holding nothing else gets
// no "[vout]", and its inputs are opened but never drawn.
bool PicturePlan::draws_over_body() const {
  return !broll.empty() || !captions.empty() || !hooks.empty() || !logos.empty() ||
         !keywords.empty() || !transitions.empty() || !freezes.empty();
}

// Bumpers need the graph's picture even when no layer is drawn. With neither there is no pad, and
// the caller falls back to another picture.
std::optional<std::string> composed_picture_pad(const PicturePlan& picture, bool bumpers) {
  if (picture.draws_over_body() || bumpers) {
    return std::string("[vout]");
  }
  return std::nullopt;
}

// A set quality or codec forces an encode even when nothing is drawn. `add_compose_output` tests
// the same two fields before it writes "-c:v copy", so the two conditions have to change together.
bool composition_copies_picture(const PicturePlan& picture, bool bumpers,
                                const OutputSpec& output) {
  return !composed_picture_pad(picture, bumpers) && !output.quality && !output.codec;
}

// Expects a plan with empty layer lists, since overlays are appended and nothing is cleared. On an
// error the plan stays partly filled and should be dropped. The layer lists store addresses of
// elements of `edl.overlays`, so that vector must not grow or move while the plan is in use.
core::Status plan_picture(const Edl& edl, const fs::path& project_dir,
                          const std::vector<std::uint64_t>& cuts, std::uint64_t total_frames,
                          const core::CancelFlag& cancel, PicturePlan& plan) {
  plan.transitions = place_transitions(edl.transitions, cuts, total_frames, edl.output.fps);
  // Files are checked here so that a missing one is refused by name before any ffmpeg pass starts.
  // A freeze without an image is valid and needs no file.
  for (const auto& freeze : edl.freezes) {
    if (!freeze.image) {
      continue;
    }
    const fs::path image = media::ffmpeg_path_arg(*freeze.image, project_dir);
    if (!is_regular_file_at(image)) {
      return std::unexpected(
          picture_refusal(fmt::format(fmt::runtime(kFreezeImageMissing), image.string())));
    }
  }
  plan.freezes = place_freezes(edl.freezes, total_frames, edl.output.fps);
  plan.body_frames = total_frames;

  for (std::size_t j = 0; j < edl.overlays.size(); ++j) {
    const Overlay& overlay = edl.overlays[j];
    const fs::path file = media::ffmpeg_path_arg(overlay.file, project_dir);
    if (!is_regular_file_at(file)) {
      return std::unexpected(
          picture_refusal(fmt::format(fmt::runtime(kOverlayFileMissing), j + 1, file.string())));
    }
    switch (overlay.kind) {
      case OverlayKind::caption:
        plan.captions.push_back(&overlay);
        break;
      case OverlayKind::hook:
        plan.hooks.push_back(&overlay);
        break;
      case OverlayKind::logo:
        plan.logos.push_back(&overlay);
        break;
      case OverlayKind::keyword:
        plan.keywords.push_back(&overlay);
        break;
      case OverlayKind::broll:
        plan.broll.push_back(BrollEntry{.overlay = &overlay,
                                        .file = file,
                                        .still = media::is_image_path(file.string()),
                                        .pre_scale = std::nullopt,
                                        .matte = std::nullopt,
                                        .format_name = std::nullopt});
        break;
    }
  }
  // Only clips are probed; a still keeps an empty `pre_scale` and `format_name`.
  for (auto& entry : plan.broll) {
    if (entry.still) {
      continue;
    }
    // Only a cancel ends the planning. Any other probe failure leaves both optional fields empty,
    // and the clip is used without them.
    auto info = media::probe_media(entry.file, cancel);
    if (!info) {
      if (std::strcmp(info.error().code, "cancelled") == 0) {
        return std::unexpected(std::move(info.error()));
      }
      continue;  // drawn as it decodes
    }
    // The two parts of the pixel aspect ratio are compared directly: 1:1 needs no scaling, while
    // 4:3 gets a first scale to the probed size.
    if (info->sar[0] != info->sar[1]) {
      entry.pre_scale = std::pair{info->width, info->height};
    }
    entry.format_name = info->format_name;
  }
  // Sorted by start, with equal starts left in the edit's order. `strong_order` ranks every
  // double, NaN included, so the sort always has a valid ordering. This must come before the
  // inputs are added, because `bubble_inputs` refers to layers by their position in this list.
  std::ranges::stable_sort(plan.broll, [](const BrollEntry& a, const BrollEntry& b) {
    return std::strong_order(a.overlay->start_in_output, b.overlay->start_in_output) < 0;
  });
  return {};
}

// Runs after `plan_picture`, which fills `plan.broll`, and before `compose_pass_args`, which reads
// the resulting mattes. An error leaves the cut-outs already made in the plan.
core::Status run_speaker_mattes(const Edl& edl, const std::filesystem::path& project_dir,
                                const core::JobContext& job, core::ProgressShare share,
                                PicturePlan& plan) {
  const auto& [progress, cancel] = job;
  const auto [start, span] = share;
  const std::size_t m = plan.matte_count();
  if (m == 0) {
    return {};
  }
  matte::MatteOptions options;
  // The default size is kept up to a long side of 1920. Above that it follows the output but stops
  // at 2560, so a 3840 wide output gets 2560.
  const std::uint32_t long_side = std::max(edl.output.width, edl.output.height);
  if (long_side > 1920) {
    options.max_side = std::min<std::uint32_t>(long_side, 2560);
  }
  // The margin over 30 keeps 29.97 and 30 fps on the default rate; faster outputs use their own
  // rate, up to 60.
  if (edl.output.fps > 30.01) {
    options.fps = std::min(edl.output.fps, 60.0);
  }
  std::size_t k = 0;
  for (auto& entry : plan.broll) {
    if (!entry.overlay->matte_of) {
      continue;
    }
    ++k;
    if (auto cancelled = core::check_cancelled(cancel); !cancelled) {
      return cancelled;
    }
    const MatteRef& ref = *entry.overlay->matte_of;
    const auto listed = edl.sources.find(ref.source);
    if (listed == edl.sources.end()) {
      // The checks refuse such a list; met here only when a caller skipped them.
      return std::unexpected(picture_refusal(fmt::format("overlay: {}", ref.source)));
    }
    // Each cut-out gets an equal slice of the share. With start 0.2, span 0.4 and two cut-outs,
    // the second begins at 0.2 + 0.4 * 1/2 = 0.4 and is 0.2 wide, so half done reports 0.5. `m` is
    // not zero here, and `k` starts at 1.
    const double base = start + span * static_cast<double>(k - 1) / m;
    const double each = span / static_cast<double>(m);
    const std::string message = fmt::format(fmt::runtime(kMatting), k, m);
    const matte::StepProgress report = [progress, base, each, message](
                                           std::string_view, double fraction,
                                           const std::optional<std::string>&) {
      // A fraction that is not finite counts as no progress, and the rest is held to 0..1, so a
      // report never leaves this cut-out's slice.
      const double done = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
      progress.report("matte", base + each * done, message);
    };
    progress.report("matte", base, message);
    entry.matte =
        TRY(matte::matte_run(project_dir,
                             {.source = media::ffmpeg_path_arg(listed->second, project_dir),
                              .start = ref.start,
                              .end = ref.end,
                              .options = options},
                             report, cancel));
  }
  return {};
}

namespace {

// Each b-roll's input (a still looped, a clip from its seek), its matte's, and for a bubble the
// body again from where the bubble starts, at the plan's rate; one layer per b-roll.
std::vector<OverlayLayer> add_broll_inputs(std::vector<std::string>& args,
                                           const PicturePlan& picture, const fs::path& base,
                                           InputCounter& counter, ComposePlan& plan) {
  // Read from the plan, so the caller sets `plan.fps` before this call.
  const double fps = plan.fps;
  std::vector<OverlayLayer> layers;
  for (std::size_t i = 0; i < picture.broll.size(); ++i) {
    const BrollEntry& entry = picture.broll[i];
    const Overlay& overlay = *entry.overlay;
    OverlayLayer layer{.has_matte = false,
                       .matte_input = 0,
                       .overlay = &overlay,
                       .input = 0,
                       .pre_scale = entry.pre_scale};
    if (entry.still) {
      // A still has no position to seek to, so a `file_start` on it has no effect.
      add_looped_still(args, entry.file, fps, overlay.duration);
    } else if (overlay.file_start && *overlay.file_start > 0) {
      // From the keyframe before (or a lead before, `media::source_seek`), so that the frame
      // showing at the start is not dropped.
      const media::SourceSeek seek = media::source_seek(*overlay.file_start, entry.format_name);
      const auto seek_args = media::seek_input_args(seek);
      args.insert(args.end(), seek_args.begin(), seek_args.end());
      add_input(args, media::media_input(entry.file));
      layer.from_seek = true;
      layer.seek_offset = seek.offset;
    } else {
      add_input(args, media::media_input(entry.file));
    }
    layer.input = counter.take();
    // A finished matte takes precedence: a layer with both a matte and a bubble gets no bubble
    // input.
    if (entry.matte) {
      add_input(args, media::own_input(entry.matte->path, media::OwnFormat::mov));
      layer.has_matte = true;
      layer.matte_input = counter.take();
    } else if (overlay.bubble) {
      const double frame = fps > 0 ? 1 / fps : 0.04;
      // From half a frame before the first frame the bubble covers, so that ffmpeg's exact seek
      // keeps that frame whatever the rounding of its time.
      const OverlayFrames span = overlay_frames(overlay.start_in_output, overlay.duration, fps);
      // At 30 fps a bubble starting at 2 s first covers frame 60, so the seek goes to 59.5/30 =
      // 1.98333 s. The extra frame of length makes up for the early start.
      args.insert(args.end(), {"-ss", fmt::format("{:.5f}", span.seek), "-t",
                               fmt_secs3(overlay.duration + frame)});
      add_input(args, media::own_input(base, media::OwnFormat::mov));
      plan.bubble_inputs.emplace_back(i, counter.take());
    }
    layers.push_back(layer);
  }
  return layers;
}

// The still of each freeze that shows one, looped for the freeze's frames.
void add_freeze_inputs(std::vector<std::string>& args, const ComposeContext& context, double fps,
                       InputCounter& counter, ComposePlan& plan) {
  // The length comes from the placed frame count rather than the edit's seconds: 45 frames at a
  // rate of 30 give 1.5 s, to which `add_looped_still` adds its one frame. `freeze.index` points
  // into the edit's own list, so the context must carry the same `Edl` the plan was made from.
  const double rate = snap_fps(fps);
  for (auto& freeze : plan.freezes) {
    const auto& image = context.edl->freezes[freeze.index].image;
    if (!image) {
      continue;
    }
    add_looped_still(args, media::ffmpeg_path_arg(*image, context.project_dir), fps,
                     static_cast<double>(freeze.frame_count) / rate);
    freeze.image_input = counter.take();
  }
}

// One kind of text layer drawn into pictures and read as one concat list.
core::Result<std::size_t> add_image_layer_input(std::vector<std::string>& args,
                                                const std::vector<const Overlay*>& items,
                                                std::string_view folder,
                                                const ComposeContext& context,
                                                InputCounter& counter) {
  const OutputSpec& output = context.edl->output;
  // The pictures are drawn while the arguments are being built, so this step does real work, can
  // fail and can be cancelled.
  add_concat_input(args, TRY(image_layer_pass(items, context.project_dir, context.work_dir, folder,
                                              output.width, output.height, context.cancel)));
  return counter.take();
}

// The hooks', logos', keywords' and captions' inputs, in that order; answers the captions' input.
core::Result<std::optional<std::size_t>> add_text_layer_inputs(std::vector<std::string>& args,
                                                               const PicturePlan& picture,
                                                               const ComposeContext& context,
                                                               InputCounter& counter,
                                                               ComposePlan& plan) {
  const double fps = context.edl->output.fps;
  if (!picture.hooks.empty()) {
    plan.hook_input = TRY(add_image_layer_input(args, picture.hooks, "hook", context, counter));
  }
  // Logos skip the concat list: each is its own looped input, paired with its overlay.
  for (const Overlay* logo : picture.logos) {
    add_looped_still(args, media::ffmpeg_path_arg(logo->file, context.project_dir), fps,
                     logo->duration);
    plan.logos.emplace_back(counter.take(), logo);
  }
  if (!picture.keywords.empty()) {
    plan.keyword_input = TRY(add_image_layer_input(args, picture.keywords, "kw", context, counter));
  }
  std::optional<std::size_t> caption_input;
  if (!picture.captions.empty()) {
    caption_input = TRY(add_image_layer_input(args, picture.captions, "caps", context, counter));
  }
  return caption_input;
}

// What is mapped out, how the picture and the sound are encoded, and the output.
void add_compose_output(std::vector<std::string>& args, const std::string& label,
                        const ComposeSound& sound, const ComposeContext& context) {
  const OutputSpec& output = context.edl->output;
  // `label` is either a graph pad in brackets or a plain stream such as "0:v:0"; `-map` accepts
  // both.
  args.insert(args.end(), {"-map", label});
  switch (sound.mode) {
    case ComposeSoundMode::separate:
    case ComposeSoundMode::body_after:
      args.emplace_back("-an");
      break;
    case ComposeSoundMode::graph:
      args.insert(args.end(), {"-map", "[aout]"});
      break;
    case ComposeSoundMode::body:
      args.insert(args.end(), {"-map", "0:a:0"});
      break;
  }
  // Only the untouched first input can be copied, as ffmpeg cannot stream copy what comes out of a
  // filter graph.
  if (label == "0:v:0" && !output.quality && !output.codec) {
    args.insert(args.end(), {"-c:v", "copy"});
  } else {
    const auto encoder = encoder_args(context.encoder);
    args.insert(args.end(), encoder.begin(), encoder.end());
  }
  // In `separate` and `graph` modes the output is cut to the planned total. The other two set no
  // limit, so the mapped streams decide the length.
  switch (sound.mode) {
    case ComposeSoundMode::separate:
      args.insert(args.end(), {"-t", fmt_secs3(sound.total_duration)});
      break;
    case ComposeSoundMode::body_after:
      break;
    case ComposeSoundMode::graph:
      args.insert(args.end(), kComposeAacArgs.begin(), kComposeAacArgs.end());
      args.insert(args.end(), {"-t", fmt_secs3(sound.total_duration)});
      break;
    case ComposeSoundMode::body:
      // `-af` is possible here because the sound is mapped straight from the input; ffmpeg refuses
      // it on a stream that comes from `-filter_complex`.
      if (context.loudnorm) {
        args.insert(args.end(), {"-af", loudnorm_apply_filter(context.measure)});
      }
      args.insert(args.end(), kComposeAacArgs.begin(), kComposeAacArgs.end());
      break;
  }
  // The output path closes the list, since ffmpeg applies output options to the file that follows
  // them.
  args.insert(args.end(), {"-movflags", "+faststart", media::ffmpeg_file_arg(context.out)});
}

}  // namespace

core::Result<std::vector<std::string>> compose_pass_args(const PicturePlan& picture,
                                                         const ComposeSound& sound,
                                                         const ComposeContext& context) {
  const OutputSpec& output = context.edl->output;
  const double fps = output.fps;
  const fs::path base = context.work_dir / "base.mov";

  std::vector<std::string> args = media::ffmpeg_base_args();
  add_input(args, media::own_input(base, media::OwnFormat::mov));
  // The sound's inputs come first, numbered from 1.
  args.insert(args.end(), sound.inputs.begin(), sound.inputs.end());
  // The body is input 0. With two sound inputs numbered 1 and 2, the first layer gets 3.
  InputCounter counter{.next = 1 + media::input_count(sound.inputs)};

  ComposePlan plan;
  plan.fps = fps;
  plan.body_frames = picture.body_frames;
  plan.transitions = picture.transitions;
  plan.broll_look = picture.colour.broll;
  const std::vector<OverlayLayer> layers = add_broll_inputs(args, picture, base, counter, plan);
  // The freezes are copied in first, because the next call writes the image inputs into the plan's
  // copy.
  plan.freezes = picture.freezes;
  add_freeze_inputs(args, context, fps, counter, plan);
  const std::optional<std::size_t> caption_input =
      TRY(add_text_layer_inputs(args, picture, context, counter, plan));

  std::vector<std::string> parts;
  std::optional<std::string> body_pad;
  std::string body_graph;
  if (context.body_picture) {
    // These inputs take the first free number and come last. The counter is not moved past them,
    // so any further input has to be added before this point. The returned graph has to end in
    // "[body_cuts]", the pad the overlays read from.
    auto body = TRY(context.body_picture(counter.next));
    args.insert(args.end(), body.inputs.begin(), body.inputs.end());
    body_graph = std::move(body.graph);
    plan.body_label = "[body_cuts]";
    body_pad = "[body_cuts]";
  }
  const auto pad = composed_picture_pad(picture, sound.mode == ComposeSoundMode::graph);
  if (pad) {
    plan.width = output.width;
    plan.height = output.height;
    plan.fit = output.fit;
    plan.speaker_look = picture.colour.body;
    plan.caption_input = caption_input;
    parts.push_back(compose_overlay_graph(layers, plan));
  }
  parts.insert(parts.end(), sound.parts.begin(), sound.parts.end());
  // An empty graph is left out, as it would leave an empty statement between separators.
  if (!body_graph.empty()) {
    parts.push_back(std::move(body_graph));
  }
  // The last stage present supplies the picture: the sound plan's own pad, then "[vout]", then
  // "[body_cuts]", and the body's plain stream when there is none of these.
  const std::string label = sound.picture.value_or(pad.value_or(body_pad.value_or("0:v:0")));
  if (!parts.empty()) {
    args.insert(args.end(), {"-filter_complex", fmt::format("{}", fmt::join(parts, ";"))});
  }
  add_compose_output(args, label, sound, context);
  debug_print_args("COMPOSE ARGS", args);
  return args;
}

}  // namespace zorvik::render
