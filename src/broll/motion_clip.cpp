/*
 * Decides the file names for a stock hit and builds the ffmpeg command line that turns a photo
 * into a slowly zooming clip. The names share one stem, so the files of a hit differ only in
 * suffix and extension. motion_clip_args evens the requested size, builds the filter graph from it
 * and sets the encoder's threads by the same evened size. Nothing here runs ffmpeg or touches the
 * disk.
 */
#include "broll/motion_clip.hpp"

#include "core/ascii_text.hpp"
#include "media/colour_space.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/framing.hpp"
#include "media/motion_filter.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace zorvik::broll {

bool is_photo_type(std::string_view file_type) {
  return file_type == "image/png" || file_type == "image/jpeg";
}

bool is_usable_video_file(const VideoFile& file) {
  return (file.file_type == "video/mp4" || file.file_type == "video/webm") && file.width > 0 &&
         file.height > 0;
}

std::string hit_stem(const BrollResult& hit) {
  // Ids that differ only in ASCII case share a stem, and so their file names.
  return fmt::format("{}-{}", hit.provider, core::ascii_lower(hit.id));
}

std::string clip_rel_name(const BrollResult& hit) {
  // all_of is true for an empty list, hence the separate check: no files gives "mp4". So does a
  // mix of mp4 and webm.
  const bool all_webm =
      !hit.files.empty() && std::ranges::all_of(hit.files, [](const VideoFile& file) {
        return file.file_type == "video/webm";
      });
  return fmt::format("broll/{}.{}", hit_stem(hit), all_webm ? "webm" : "mp4");
}

std::string photo_rel_name(const BrollResult& hit) {
  const bool png = !hit.files.empty() && hit.files.front().file_type == "image/png";
  return fmt::format("broll/{}.{}", hit_stem(hit), png ? "png" : "jpg");
}

std::string motion_clip_name(const BrollResult& hit, std::uint32_t width, std::uint32_t height) {
  return fmt::format("broll/{}-motion-{}x{}.mp4", hit_stem(hit), width, height);
}

std::uint32_t motion_side(std::uint32_t requested) {
  // Raised first, then evened: 5 gives 16, 17 gives 16, 1081 gives 1080. The yuv420p output halves
  // the colour planes both ways, so libx264 refuses odd sides.
  const std::uint32_t side = std::max<std::uint32_t>(requested, 16);
  return side - side % 2;
}

std::uint32_t motion_encode_threads(std::uint32_t width, std::uint32_t height) {
  // The budget is 8,294,400 pixels. 1080x1920 gets 4 threads, 1440x2560 gets 2 (2.25 rounded
  // down), 2160x3840 gets 1, and 720x1280 is held at 4 although 9 would fit. The product is taken
  // in 64 bits, and the floor of 1 keeps a zero side from dividing by zero.
  constexpr std::uint64_t kBudgetPixels = 4ull * 1080 * 1920;
  const std::uint64_t pixels = std::max<std::uint64_t>(1, std::uint64_t{width} * height);
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(kBudgetPixels / pixels, 1, 4));
}

std::vector<std::string> motion_clip_args(const std::filesystem::path& photo,
                                          const std::filesystem::path& output, std::uint32_t width,
                                          std::uint32_t height) {
  media::MotionParams motion;
  motion.kind = media::MotionKind::zoom_in;
  motion.max_work_side = kMotionWorkSide;
  motion.frames = kMotionFrames;
  motion.still = true;
  const std::uint32_t out_w = motion_side(width);
  const std::uint32_t out_h = motion_side(height);
  // zoompan's own timestamps of a held still round two frames onto one slot of the "fps" filter
  // that follows it in this ffmpeg (5.1), which then drops one: renumbered frame by frame the
  // clip keeps all 240 frames, eight whole seconds.
  // The photo is converted into BT.709 here and tagged so, before the picture chain's last step,
  // which would otherwise take it into YUV with its default BT.601 matrix under BT.709 tags.
  const std::string retime = fmt::format("setpts=N/{}/TB,{},{}", kMotionFps,
                                         media::bt709_yuv_filter(), media::bt709_frame_tags());
  const std::string graph = media::motion_filter(
      "[0:v]", "v", {.width = out_w, .height = out_h, .fps = kMotionFps, .extra = retime}, motion);
  auto args = media::ffmpeg_base_args();
  const auto door = media::media_input(photo);
  args.insert(args.end(), door.begin(), door.end());
  // Position matters to ffmpeg: these follow the input and precede the output name, so they apply
  // to the output, and -threads reaches the encoder. The frame limit ends the clip at 240 / 30 = 8
  // seconds; faststart puts the index ahead of the picture data.
  args.insert(args.end(), {"-filter_complex",
                           graph,
                           "-map",
                           "[v]",
                           "-frames:v",
                           std::to_string(kMotionFrames),
                           "-an",
                           "-c:v",
                           "libx264",
                           "-threads",
                           std::to_string(motion_encode_threads(out_w, out_h)),
                           "-preset",
                           "veryfast",
                           "-crf",
                           "20",
                           "-pix_fmt",
                           "yuv420p",
                           "-map_metadata",
                           "-1",
                           "-movflags",
                           "+faststart",
                           media::ffmpeg_file_arg(output)});
  return args;
}

}  // namespace zorvik::broll
