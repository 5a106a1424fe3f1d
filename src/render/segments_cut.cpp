// The cut of one segment: its inputs, its picture and sound graph and its two outputs.
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/fit_chain.hpp"
#include "media/motion_filter.hpp"
#include "media/range_zoom.hpp"
#include "render/render_job_texts.hpp"
#include "render/segment_chains.hpp"
#include "render/segment_outputs.hpp"
#include "render/segments.hpp"
#include "render/stab_data.hpp"
#include "render/timeline.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace zorvik::render {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSilence = "anullsrc=r=48000:cl=stereo";

// What enters the picture chain: the source's first video stream, with its pixels made square
// first when they are not, and then cut by a crop or a stabilisation frame.
struct PictureInput {
  std::string label;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

media::MotionParams motion_params(const Range& range, const PictureInput& input) {
  return media::MotionParams{.zoom = range.motion_zoom,
                             .focus = range.focus,
                             .source_width = input.width,
                             .source_height = input.height,
                             .kind = range.motion};
}

bool wants_motion(const Range& range) {
  return range.motion || range.focus || (range.motion_zoom && *range.motion_zoom > 1);
}

}  // namespace

core::Result<std::vector<std::string>> segment_cut_args(const Segment& segment,
                                                        const SegmentCutContext& context) {
  const Range& range = *segment.range;
  const media::MediaInfo& info = *segment.info;
  const OutputSpec& output = context.edl->output;
  const std::uint32_t width = output.width;
  const std::uint32_t height = output.height;
  const double fps = output.fps;
  const std::string rate = media::format_fps(fps);
  const std::string reach = fmt_secs3(segment.reach);
  const bool hdr = !segment.still && info.hdr && context.has_zscale;

  std::optional<std::pair<std::uint32_t, std::uint32_t>> square;
  if (info.sar[0] != info.sar[1]) {
    square = std::pair{info.width, info.height};
  }
  PictureInput input{.label = media::filter_with_scale("[0:v:0]", square),
                     .width = info.width,
                     .height = info.height};
  if (!segment.still && range.crop) {
    if (const auto box = fit_crop(*range.crop, info.width, info.height)) {
      input.label += fmt::format("crop={}:{}:{}:{},", box->w, box->h, box->x, box->y);
      input.width = box->w;
      input.height = box->h;
    }
  }

  const std::string audio_label = segment_audio_label(segment);
  const bool silence = audio_label == "[1:a]";
  std::vector<std::string> args = media::ffmpeg_base_args();
  if (segment.still) {
    args.insert(args.end(), {"-i", media::ffmpeg_file_arg(segment.source)});
  } else {
    args.insert(args.end(), {"-ss", fmt_secs3(segment.start), "-t", reach, "-i",
                             media::ffmpeg_file_arg(segment.source)});
  }
  std::size_t inputs = 1;
  if (silence) {
    args.insert(args.end(), {"-f", "lavfi", "-t", reach, "-i", std::string(kSilence)});
    ++inputs;
  }

  std::string picture;
  if (segment.still) {
    picture =
        media::motion_filter(input.label, "v", width, height, fps, motion_params(range, input),
                             segment.frames, true, false, context.colour_chain);
  } else if (range.frame) {
    const fs::path image = media::ffmpeg_path_arg(range.frame->image, context.project_dir);
    std::error_code error;
    if (!fs::is_regular_file(image, error)) {
      return std::unexpected(core::app_error_new(
          "not_found",
          fmt::format(fmt::runtime(texts::kFrameImageMissing), segment.index + 1, image.string())));
    }
    const PixelBox screen = fit_screen(range.frame->screen, width, height);
    const std::string page = media::motion_filter(input.label, "page", screen.w, screen.h, fps,
                                                  motion_params(range, input), segment.frames,
                                                  false, hdr, context.colour_chain);
    args.insert(args.end(), {"-loop", "1", "-framerate", rate, "-t", reach, "-i",
                             media::ffmpeg_file_arg(image)});
    picture = fmt::format(
        "{};[{}:v]scale={}:{},format=rgba[frame];[page]pad={}:{}:{}:{}:color=black[placed];"
        "[placed][frame]overlay=0:0:shortest=1,fps={},setsar=1,{}[v]",
        page, inputs, width, height, width, height, screen.x, screen.y, rate,
        media::kOutputConversion);
  } else {
    if (!range.crop && context.stab != nullptr) {
      auto crop =
          stab_sendcmd_filter(*context.stab, info.width, info.height, segment.start, segment.reach,
                              stab_cmd_path(context.work_dir, segment.index));
      if (!crop) {
        return std::unexpected(std::move(crop.error()));
      }
      if (*crop) {
        input.label += (*crop)->prefix;
        input.width = (*crop)->width;
        input.height = (*crop)->height;
      }
    }
    if (wants_motion(range)) {
      picture =
          media::motion_filter(input.label, "v", width, height, fps, motion_params(range, input),
                               segment.frames, false, hdr, context.colour_chain);
    } else {
      picture = media::range_zoom_chain(input.label, width, height, fps, output.fit, hdr,
                                        context.colour_chain, range.zoom);
    }
  }

  // The endless clone of the last frame (and the endless silence of the sound chain) make sure
  // both outputs can always be cut to their exact length. The picture is also trimmed inside the
  // graph: ffmpeg 5.1 never finishes a run whose graph still feeds an endless stream after its
  // output has all its frames, while another output of the same graph is open.
  const std::string graph = fmt::format(
      "{};[v]tpad=stop_mode=clone:stop=-1,trim=end_frame={}[vp];{}", picture, segment.frames,
      segment_audio_chain(audio_label, segment.samples, context.edl->audio.fade_ms));
  args.insert(args.end(), {"-filter_complex", graph});
  segment_output_args(args, segment.frames, context.quality,
                      context.work_dir / segment_file_name(segment.index, ".mp4"),
                      context.work_dir / segment_file_name(segment.index, ".wav"),
                      context.encoder_threads, context.picture);
  return args;
}

}  // namespace zorvik::render
