/*
 * Turns timed overlays into pictures on disk and an ffconcat list that plays them as one stream.
 * image_layer_pass queues one ffmpeg run for the blank picture and one for each overlay that needs
 * placing, runs the queue, then writes the list. A picture that already fills the frame is listed
 * where it lies and costs no run. The list is written only once the queue has succeeded, because
 * it names files which those runs produce.
 */
#include "render/image_layers.hpp"

#include "core/quiet_fs.hpp"
#include "core/write_atomic.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/ordered_steps.hpp"
#include "media/still.hpp"
#include "render/timeline.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>

namespace zorvik::render {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLayerFolderContext = "สร้างโฟลเดอร์ซับไตเติล";
constexpr std::string_view kLayerListContext = "เขียนรายการซับไตเติล";
constexpr std::string_view kBlankStep = "สร้างภาพโปร่งใส";
constexpr std::string_view kCueStep = "จัดตำแหน่งซับไตเติล";
constexpr std::string_view kLayerListName = "captions.ffconcat";

// Serves both as the blank picture and as the base under each placed cue, so the two come out at
// the same size and pixel format. The rgba format is what carries the zero alpha through to the
// PNG.
std::string transparent_canvas(std::uint32_t width, std::uint32_t height) {
  return fmt::format("color=c=black@0.0:s={}x{},format=rgba", width, height);
}

// PNG stores its integers with the most significant byte first: 00 00 07 80 gives 7 * 256 + 128 =
// 1920. Each byte is widened before its shift, so a first byte of 0x80 or more does not run into
// the sign bit of an int.
std::uint32_t big_endian(const unsigned char* bytes) {
  return (static_cast<std::uint32_t>(bytes[0]) << 24) |
         (static_cast<std::uint32_t>(bytes[1]) << 16) |
         (static_cast<std::uint32_t>(bytes[2]) << 8) | static_cast<std::uint32_t>(bytes[3]);
}

core::Status run_step(std::vector<std::string> args, std::string_view step,
                      const core::CancelFlag& cancel) {
  media::FfmpegRun run;
  run.args = std::move(args);
  run.step = std::string(step);
  run.cancel = cancel;
  auto ran = media::run_ffmpeg(run);
  if (!ran) {
    return std::unexpected(std::move(ran.error()));
  }
  return {};
}

}  // namespace

bool is_full_frame_png(const fs::path& file, std::uint32_t width, std::uint32_t height) {
  static constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P',  'N',  'G',
                                                              0x0D, 0x0A, 0x1A, 0x0A};
  const std::string head = media::read_file_head(file);
  // The 24 bytes are the signature (8), the chunk length (4), the chunk type (4), the width (4)
  // and the height (4). The fixed offsets below read without further checks, so this test has to
  // come first.
  if (head.size() < 24) {
    return false;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(head.data());
  return std::equal(kSignature.begin(), kSignature.end(), bytes) && head.substr(12, 4) == "IHDR" &&
         big_endian(bytes + 16) == width && big_endian(bytes + 20) == height;
}

std::vector<std::string> cue_position_args(const fs::path& image, const fs::path& cue,
                                           const Overlay& overlay, std::uint32_t width,
                                           std::uint32_t height) {
  std::string size;
  // With only one side given, -1 lets ffmpeg work out the other from the picture's aspect ratio: a
  // width of 640 alone gives "scale=640:-1,". The trailing comma joins the filter to the
  // format=rgba that follows, and without a size the text stays empty.
  if (overlay.w && overlay.h) {
    size = fmt::format("scale={}:{},", *overlay.w, *overlay.h);
  } else if (overlay.w) {
    size = fmt::format("scale={}:-1,", *overlay.w);
  } else if (overlay.h) {
    size = fmt::format("scale=-1:{},", *overlay.h);
  }
  // The order of the inputs matters: the canvas becomes input 0 and the picture input 1, which is
  // how the graph below addresses them.
  auto args = media::lavfi_input(transparent_canvas(width, height));
  const auto picture = media::media_input(image);
  args.insert(args.end(), picture.begin(), picture.end());
  // The canvas source has no end of its own, so "-frames:v 1" is what finishes the run. A missing
  // x or y counts as 0, the left or top edge.
  args.insert(args.end(),
              {"-filter_complex",
               fmt::format("[1:v]{}format=rgba[c];[0:v][c]overlay={}:{}:format=auto,format=rgba[o]",
                           size, overlay.x.value_or(0), overlay.y.value_or(0)),
               "-map", "[o]", "-frames:v", "1", "-update", "1", "-f", "image2",
               media::ffmpeg_file_arg(cue)});
  return args;
}

std::string image_layer_list_text(std::vector<LayerEntry> entries, const fs::path& blank) {
  std::erase_if(entries, [](const LayerEntry& entry) {
    return !std::isfinite(entry.start) || !std::isfinite(entry.end) || !(entry.start < entry.end);
  });
  // The sort is stable, so entries with the same start keep their list order and the later one
  // wins: with A at 1 to 3 and B at 1 to 2, the cut below leaves A no length and B is shown.
  std::ranges::stable_sort(entries, {}, &LayerEntry::start);
  // Needs the sorted order. A picture that has been cut does not return: spans 0 to 5 and 3 to 4
  // become 0 to 3 and 3 to 4, and from 4 on the layer is blank.
  for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
    entries[i].end = std::min(entries[i].end, entries[i + 1].start);
  }
  // Runs after the cut, since the cut itself can leave spans with no length.
  std::erase_if(entries, [](const LayerEntry& entry) { return entry.end - entry.start < 0.001; });

  std::string text = "ffconcat version 1.0\n";
  const std::string blank_line = media::concat_list_line(blank);
  double cursor = 0;
  for (const auto& entry : entries) {
    // The half millisecond absorbs rounding in the sums of start and duration, so pictures that
    // touch get no blank between them. Entries 1 to 2 and 2.5 to 4 give blank 1 s, picture 1 s,
    // blank 0.5 s, picture 1.5 s.
    if (cursor + 0.0005 < entry.start) {
      text += blank_line;
      text += fmt::format("duration {}\n", fmt_secs3(entry.start - cursor));
    }
    text += media::concat_list_line(entry.path);
    text += fmt::format("duration {}\n", fmt_secs3(entry.end - entry.start));
    cursor = entry.end;
  }
  // The concat reader does not reliably honour a duration on the last file, hence the repeated
  // name. With no entries these lines are the whole body and the layer is simply transparent.
  text += blank_line;
  text += "duration 0.040\n";
  text += blank_line;
  return text;
}

core::Result<fs::path> image_layer_pass(const std::vector<const Overlay*>& items,
                                        const fs::path& project_dir, const fs::path& work_dir,
                                        std::string_view folder, std::uint32_t width,
                                        std::uint32_t height, const core::CancelFlag& cancel) {
  const fs::path layer = work_dir / folder;
  std::error_code error;
  fs::create_directories(layer, error);
  if (error) {
    return std::unexpected(core::app_error_io(kLayerFolderContext, error));
  }
  const fs::path blank = layer / "blank.png";
  auto blank_args = media::ffmpeg_base_args();
  const auto canvas = media::lavfi_input(transparent_canvas(width, height));
  blank_args.insert(blank_args.end(), canvas.begin(), canvas.end());
  blank_args.insert(blank_args.end(), {"-frames:v", "1", "-update", "1", "-f", "image2",
                                       media::ffmpeg_file_arg(blank)});

  // Each picture is a short ffmpeg run of its own, most of it start-up: they run side by side,
  // bounded by the processors, and the first failure in list order is the one reported.
  std::vector<media::OrderedStep> steps;
  // The closure owns its arguments because it runs after the loop that built them has moved on.
  // The step name is kept as a view, so callers must pass text that outlives the queue, as the
  // constants above do.
  const auto picture_step = [&](std::vector<std::string> args, std::string_view step,
                                fs::path made) {
    media::OrderedStep picture;
    picture.run = [args = std::move(args), step](const core::CancelFlag& stop) {
      return run_step(args, step, stop);
    };
    picture.discard = [made = std::move(made)] { core::remove_quietly(made); };
    steps.push_back(std::move(picture));
  };
  // Queued first and regardless of the items, because the list ends on the blank picture even when
  // it has nothing else to show.
  picture_step(std::move(blank_args), kBlankStep, blank);

  std::vector<LayerEntry> entries;
  entries.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Overlay& item = *items[i];
    const fs::path file = media::ffmpeg_path_arg(item.file, project_dir);
    const double start = item.start_in_output;
    const double end = item.start_in_output + item.duration;
    // Tests whether the fields are set, not their values: an overlay with x = 0 counts as placed
    // and gets its own run.
    const bool placed = item.x || item.y || item.w || item.h;
    if (!placed && is_full_frame_png(file, width, height)) {
      entries.push_back({file, start, end});
      continue;
    }
    // The number is the position in `items`, so it skips the pictures used directly: if item 0
    // fills the frame and item 1 is placed, the only cue is cue_00001.png. The names must differ
    // because the runs go side by side.
    const fs::path cue = layer / fmt::format("cue_{:05}.png", i);
    auto args = media::ffmpeg_base_args();
    const auto cue_args = cue_position_args(file, cue, item, width, height);
    args.insert(args.end(), cue_args.begin(), cue_args.end());
    picture_step(std::move(args), kCueStep, cue);
    entries.push_back({cue, start, end});
  }
  if (auto made = media::run_steps_in_order(std::move(steps), 0, cancel); !made) {
    return std::unexpected(std::move(made.error()));
  }

  const fs::path list = layer / kLayerListName;
  if (auto written = core::write_atomic(list, image_layer_list_text(std::move(entries), blank),
                                        kLayerListContext);
      !written) {
    return std::unexpected(std::move(written.error()));
  }
  return list;
}

}  // namespace zorvik::render
