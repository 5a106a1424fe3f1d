// The cut of one segment: its inputs, its picture and sound graph and its two outputs.
#include "core/try.hpp"
#include "media/colour_space.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/fit_chain.hpp"
#include "media/motion_filter.hpp"
#include "media/range_zoom.hpp"
#include "media/source_seek.hpp"
#include "media/tool_location.hpp"
#include "render/render_job_texts.hpp"
#include "render/segment_chains.hpp"
#include "render/segment_outputs.hpp"
#include "render/segments.hpp"
#include "render/stab_data.hpp"
#include "render/timeline.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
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

media::MotionParams motion_params(const Segment& segment, const PictureInput& input) {
  const Range& range = *segment.range;
  return media::MotionParams{.zoom = range.motion_zoom,
                             .focus = range.focus,
                             .source_width = input.width,
                             .source_height = input.height,
                             .kind = range.motion,
                             .frames = segment.frames,
                             .still = segment.still};
}

bool wants_motion(const Range& range) {
  return range.motion || range.focus || (range.motion_zoom && *range.motion_zoom > 1);
}

// The picture chain of a segment into "[v]", over the source as input 0 ("[0:v:0]") and, for a
// range in a frame image, the image as input `frame_input`, whose arguments go to
// `frame_inputs`.
core::Result<std::string> segment_picture_chain(const Segment& segment,
                                                const SegmentCutContext& context,
                                                std::size_t frame_input,
                                                std::vector<std::string>& frame_inputs) {
  const Range& range = *segment.range;
  const media::MediaInfo& info = *segment.info;
  const OutputSpec& output = context.edl->output;
  const std::uint32_t width = output.width;
  const std::uint32_t height = output.height;
  const double fps = output.fps;
  const std::string rate = media::format_fps(fps);
  const std::string reach = fmt_secs3(segment.reach);
  const media::PictureChain chain{.width = width,
                                  .height = height,
                                  .fps = fps,
                                  .hdr = !segment.still && info.hdr && context.has_zscale,
                                  .extra = context.colour_chain,
                                  .source = media::video_colour(info)};

  std::optional<std::pair<std::uint32_t, std::uint32_t>> square;
  if (info.sar[0] != info.sar[1]) {
    square = std::pair{info.width, info.height};
  }
  const std::string source =
      segment.still ? std::string("[0:v:0]")
                    : "[0:v:0]" + media::seek_frame_grid(fps, segment_seek(segment).offset,
                                                         segment_holds_end(segment));
  PictureInput input{.label = media::filter_with_scale(source, square),
                     .width = info.width,
                     .height = info.height};
  if (!segment.still && range.crop) {
    if (const auto box = fit_crop(*range.crop, info.width, info.height)) {
      input.label += fmt::format("crop={}:{}:{}:{},", box->w, box->h, box->x, box->y);
      input.width = box->w;
      input.height = box->h;
    }
  }

  if (segment.still) {
    return media::motion_filter(input.label, "v", chain, motion_params(segment, input));
  }
  if (range.frame) {
    const fs::path image = media::ffmpeg_path_arg(range.frame->image, context.project_dir);
    std::error_code error;
    if (!fs::is_regular_file(image, error)) {
      return std::unexpected(core::app_error_new(
          "not_found",
          fmt::format(fmt::runtime(texts::kFrameImageMissing), segment.index + 1, image.string())));
    }
    const PixelBox screen = fit_screen(range.frame->screen, width, height);
    media::PictureChain on_screen = chain;
    on_screen.width = screen.w;
    on_screen.height = screen.h;
    const std::string page =
        media::motion_filter(input.label, "page", on_screen, motion_params(segment, input));
    frame_inputs.insert(frame_inputs.end(), {"-loop", "1", "-framerate", rate, "-t", reach});
    const auto frame_door = media::media_input(image);
    frame_inputs.insert(frame_inputs.end(), frame_door.begin(), frame_door.end());
    // The frame image is RGBA: into BT.709 with its alpha before it is laid over the page, which
    // is BT.709 by then, so the last step keeps the values.
    return fmt::format(
        "{};[{}:v]scale={}:{},format=rgba,{}[frame];[page]pad={}:{}:{}:{}:color=black[placed];"
        "[placed][frame]overlay=0:0:shortest=1,fps={},setsar=1,{}[v]",
        page, frame_input, width, height, media::bt709_yuv_filter("yuva420p"), width, height,
        screen.x, screen.y, rate, media::bt709_video_filter(media::VideoColour{}));
  }
  if (!range.crop && context.stab != nullptr) {
    auto crop = stab_sendcmd_filter(*context.stab, info.width, info.height, segment.start,
                                    segment.reach, stab_cmd_path(context.work_dir, segment.index));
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
    return media::motion_filter(input.label, "v", chain, motion_params(segment, input));
  }
  return media::range_zoom_chain(input.label, chain, output.fit, range.zoom);
}

// The source input of a segment: a still image whole, a video from the keyframe before its
// start (or, in a container whose seek lands past that keyframe, from a lead before the start:
// `media::source_seek`), the seek's target at time 0. ffmpeg's own exact seek would drop the
// frame on screen at the start when it began a little earlier; the picture chain picks the frames
// itself (`media::seek_frame_grid`) and the sound is cut at the start (`segment_audio_label`).
// The chains end themselves at the segment's length, so the input needs no duration: one given
// here would count from the keyframe.
void add_source_input(std::vector<std::string>& args, const Segment& segment) {
  if (!segment.still) {
    const auto seek = media::seek_input_args(segment_seek(segment));
    args.insert(args.end(), seek.begin(), seek.end());
  }
  const auto door = media::media_input(segment.source);
  args.insert(args.end(), door.begin(), door.end());
}

// `graph` with its input labels renumbered from `first` ("[0:v:0]" → "[<first>:v:0]") and every
// other label given `suffix`, so that the chains of several segments live in one graph. An
// escaped bracket (in a file name) is text, not a label.
std::string relabel_chain(std::string_view graph, std::size_t first, std::string_view suffix) {
  std::string out;
  out.reserve(graph.size() + 64);
  std::size_t i = 0;
  while (i < graph.size()) {
    const char c = graph[i];
    if (c == '\\' && i + 1 < graph.size()) {
      out.append(graph.substr(i, 2));
      i += 2;
      continue;
    }
    const std::size_t close = c == '[' ? graph.find(']', i) : std::string_view::npos;
    const std::string_view name =
        close == std::string_view::npos ? std::string_view{} : graph.substr(i + 1, close - i - 1);
    const bool label = !name.empty() && std::ranges::all_of(name, [](char k) {
      return (k >= '0' && k <= '9') || (k >= 'a' && k <= 'z') || (k >= 'A' && k <= 'Z') ||
             k == '_' || k == ':';
    });
    if (!label) {
      out.push_back(c);
      ++i;
      continue;
    }
    if (name[0] >= '0' && name[0] <= '9') {
      const std::size_t colon = name.find(':');
      std::size_t number = 0;
      for (const char k : name.substr(0, colon)) {
        number = number * 10 + static_cast<std::size_t>(k - '0');
      }
      out += fmt::format("[{}{}]", first + number,
                         colon == std::string_view::npos ? "" : name.substr(colon));
    } else {
      out += fmt::format("[{}{}]", name, suffix);
    }
    i = close + 1;
  }
  return out;
}

}  // namespace

core::Result<std::vector<std::string>> segment_cut_args(const Segment& segment,
                                                        const SegmentCutContext& context) {
  const std::string reach = fmt_secs3(segment.reach);
  const std::string audio_label = segment_audio_label(segment);
  const bool silence = audio_label == "[1:a]";
  std::vector<std::string> args = media::ffmpeg_base_args();
  if (context.picture != CutPicture::in_composition && context.encoder_threads > 0 &&
      !segment.still) {
    // The decoder gets the cut's share of the machine too: with ffmpeg's own choice, one thread
    // per processor each holding frames, side-by-side 4K cuts took memory growing with the
    // square of the processor count.
    args.insert(args.end(), {"-threads", std::to_string(context.encoder_threads)});
  }
  add_source_input(args, segment);
  std::size_t inputs = 1;
  if (silence) {
    args.insert(args.end(), {"-t", reach});
    const auto silence_input = media::lavfi_input(kSilence);
    args.insert(args.end(), silence_input.begin(), silence_input.end());
    ++inputs;
  }
  const std::string sound =
      segment_audio_chain(audio_label, segment.samples, context.edl->audio.fade_ms);
  if (context.picture == CutPicture::in_composition) {
    // The picture is drawn by the composition's own graph: the cut writes the sound alone, but
    // what its picture needs is checked here, so that a range fails in its own turn.
    std::vector<std::string> unused;
    if (auto picture = segment_picture_chain(segment, context, inputs, unused); !picture) {
      return std::unexpected(std::move(picture.error()));
    }
    args.insert(args.end(), {"-filter_complex", sound});
    segment_output_args(args, segment.frames, context.quality, {},
                        context.work_dir / segment_file_name(segment.index, ".wav"), 0,
                        context.picture);
    return args;
  }
  auto picture = segment_picture_chain(segment, context, inputs, args);
  if (!picture) {
    return std::unexpected(std::move(picture.error()));
  }

  // The endless clone of the last frame (and the endless silence of the sound chain) make sure
  // both outputs can always be cut to their exact length. The picture is also trimmed inside the
  // graph: ffmpeg 5.1 never finishes a run whose graph still feeds an endless stream after its
  // output has all its frames, while another output of the same graph is open.
  const std::string graph =
      fmt::format("{};[v]tpad=stop_mode=clone:stop=-1,trim=end_frame={}[vp];{}", *picture,
                  segment.frames, sound);
  args.insert(args.end(), {"-filter_complex", graph});
  segment_output_args(args, segment.frames, context.quality,
                      context.work_dir / segment_file_name(segment.index, ".mp4"),
                      context.work_dir / segment_file_name(segment.index, ".wav"),
                      context.encoder_threads, context.picture);
  return args;
}

std::optional<std::uint64_t> wav_sample_count(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char riff[12];
  if (!in.read(riff, sizeof riff) || std::string_view(riff, 4) != "RIFF" ||
      std::string_view(riff + 8, 4) != "WAVE") {
    return std::nullopt;
  }
  const auto le32 = [](const char* b) {
    return std::uint32_t{static_cast<unsigned char>(b[0])} |
           std::uint32_t{static_cast<unsigned char>(b[1])} << 8 |
           std::uint32_t{static_cast<unsigned char>(b[2])} << 16 |
           std::uint32_t{static_cast<unsigned char>(b[3])} << 24;
  };
  // The chunks before the samples are few and small; a file of many is not one of ours.
  for (int chunk = 0; chunk < 64; ++chunk) {
    char header[8];
    if (!in.read(header, sizeof header)) {
      return std::nullopt;
    }
    const std::uint32_t size = le32(header + 4);
    if (std::string_view(header, 4) == "data") {
      return size / 4;  // 16-bit stereo
    }
    in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
  }
  return std::nullopt;
}

namespace {

// The frames of the first video stream of `file`, counted packet by packet.
core::Result<std::uint64_t> picture_frame_count(const fs::path& file, std::string step,
                                                const core::CancelFlag& cancel) {
  auto ffprobe = media::ffprobe_path();
  if (!ffprobe) {
    return std::unexpected(std::move(ffprobe.error()));
  }
  media::FfmpegRun run;
  run.program = *ffprobe;
  run.args = media::ffprobe_base_args();
  run.args.insert(run.args.end(), {"-select_streams", "v:0", "-count_packets", "-show_entries",
                                   "stream=nb_read_packets"});
  const auto door = media::media_input(file);
  run.args.insert(run.args.end(), door.begin(), door.end());
  run.step = std::move(step);
  run.cancel = cancel;
  run.stdout_limit = 64 * 1024;
  auto output = media::run_ffmpeg(run);
  if (!output) {
    return std::unexpected(std::move(output.error()));
  }
  // {"streams": [{"nb_read_packets": "<n>"}]}; no stream is no frame.
  const std::string& text = output->stdout_bytes;
  const std::size_t key = text.find("\"nb_read_packets\"");
  if (key == std::string::npos) {
    return 0;
  }
  std::uint64_t count = 0;
  for (std::size_t i = text.find(':', key) + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      count = count * 10 + static_cast<std::uint64_t>(c - '0');
    } else if (c != ' ' && c != '"') {
      break;
    }
  }
  return count;
}

}  // namespace

core::Status check_cut_files(const Segment& segment, const SegmentCutContext& context,
                             const core::CancelFlag& cancel) {
  const std::string step = fmt::format(fmt::runtime(texts::kCutStep), segment.index + 1);
  CutCounts found;
  found.frames = segment.frames;
  if (context.picture != CutPicture::in_composition) {
    found.frames = TRY(picture_frame_count(
        context.work_dir / segment_file_name(segment.index, ".mp4"), step, cancel));
  }
  found.samples =
      wav_sample_count(context.work_dir / segment_file_name(segment.index, ".wav")).value_or(0);
  if (found.frames == segment.frames && found.samples == segment.samples) {
    return {};
  }
  return std::unexpected(core::app_error_new(
      "ffmpeg_failed", fmt::format(fmt::runtime(texts::kCutIncomplete), segment.index + 1,
                                   found.frames, segment.frames, found.samples, segment.samples)));
}

core::Result<BodyPicture> body_picture_graph(const std::vector<Segment>& segments,
                                             const std::vector<SegmentCutContext>& contexts,
                                             std::size_t first_input) {
  BodyPicture body;
  std::vector<std::string> chains;
  std::string joined;
  std::size_t next = first_input;
  for (std::size_t k = 0; k < segments.size(); ++k) {
    const Segment& segment = segments[k];
    std::vector<std::string> frame_inputs;
    auto chain = segment_picture_chain(segment, contexts[k], 1, frame_inputs);
    if (!chain) {
      return std::unexpected(std::move(chain.error()));
    }
    // Only one range is decoded at a time, but every decoder of the graph is open at once: a
    // decoder with ffmpeg's own thread count per processor each held a queue of frames (2.3 GB
    // for twelve 1080p ranges) and ran slower than two threads each (1.1 GB). A 4K range decodes
    // too slowly on two (twelve of them: 22.9 s with two, 20.4 s with four, 3.0 GB).
    body.inputs.insert(body.inputs.end(), {"-threads", above_1080p(segment) ? "4" : "2"});
    add_source_input(body.inputs, segment);
    body.inputs.insert(body.inputs.end(), frame_inputs.begin(), frame_inputs.end());
    const std::string suffix = fmt::format("_body{}", k);
    // Each segment exactly its frames long and from 0, as its own cut would write it.
    chains.push_back(fmt::format(
        "{};[v{}]tpad=stop_mode=clone:stop=-1,trim=end_frame={},setpts=PTS-STARTPTS[body_cut{}]",
        relabel_chain(*chain, next, suffix), suffix, segment.frames, k));
    joined += fmt::format("[body_cut{}]", k);
    next += frame_inputs.empty() ? 1 : 2;
  }
  // On the frame grid from 0, as the join of the cuts gives it.
  const std::string rate = media::format_fps(contexts.front().edl->output.fps);
  chains.push_back(fmt::format("{}concat=n={}:v=1:a=0,settb=1/({}),setpts=N,fps={}[body_cuts]",
                               joined, segments.size(), rate, rate));
  body.graph = fmt::format("{}", fmt::join(chains, ";"));
  body.input_count = next - first_input;
  return body;
}

}  // namespace zorvik::render
