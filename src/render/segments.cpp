/*
 * Plans the cuts of a render and the join after them: file names, crop and screen boxes, seeks,
 * sound labels, concat lists and ffmpeg arguments, plus estimates of threads, memory and disk
 * space. Most functions are pure calculations on their arguments, so the same list gives the same
 * plan. CutRoom is the stateful part: it notes the free space at its start, collects the seconds
 * each cut has written, and turns a shortage into an error with a projected need. The disk
 * estimates rest on one upper bound for a lossless frame.
 */
#include "render/segments.hpp"

#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "render/render_job_texts.hpp"
#include "render/timeline.hpp"
#include "storage/paths.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zorvik::render {

namespace {

constexpr std::string_view kListHeader = "ffconcat version 1.0\n";

// 2·floor(max(v, 0)/2), saturated to 32 bits.
std::uint32_t even_floor(double value) {
  // A NaN would pass through both max and min into the integer cast, so the caller has to reject
  // it first, as fit_crop does. 7.9 gives 6; the cap is the largest even 32-bit value.
  const double half = std::floor(std::max(value, 0.0) / 2.0);
  return static_cast<std::uint32_t>(std::min(half * 2.0, 4294967294.0));
}

// 2·round(max(v, 0)/2), a non-finite value as 0.
std::uint32_t even_round(double value) {
  if (!std::isfinite(value)) {
    return 0;
  }
  // Halving before rounding picks the nearest even number, with ties going up: 4.9 gives 4 and 5
  // gives 6.
  const double half = std::round(std::max(value, 0.0) / 2.0);
  return static_cast<std::uint32_t>(std::min(half * 2.0, 4294967294.0));
}

std::uint32_t even_part(std::uint32_t value) {
  return value & ~std::uint32_t{1};
}

}  // namespace

std::string segment_file_name(std::size_t index, std::string_view extension) {
  return fmt::format("seg_{:04}{}", index, extension);
}

std::size_t cut_children(std::size_t segments, std::size_t cores) {
  // At least 1 even when the processor count is reported as 0.
  return std::max<std::size_t>(1, std::min(segments, cores));
}

// Compares the area, so an upright 1080x1920 source is not above the limit. The product is taken
// in 64 bits because two 32-bit sides could overflow.
bool above_1080p(const Segment& segment) {
  return segment.info != nullptr &&
         std::uint64_t{segment.info->width} * segment.info->height > 1920ULL * 1080ULL;
}

std::uint32_t cut_encoder_threads(std::size_t index, std::size_t segments, std::size_t cores) {
  cores = std::max<std::size_t>(1, cores);
  // 0 makes segment_output_args leave out the thread option, so a lone cut gets the encoder's own
  // choice.
  if (segments <= 1) {
    return 0;
  }
  // Cuts are counted in waves of one per processor. With 8 processors and 10 segments, cuts 0 to 7
  // get 1 thread each and the last two get 4 each; with 3 segments the shares are 3, 3 and 2.
  const std::size_t wave_start = index / cores * cores;
  const std::size_t in_wave =
      std::max<std::size_t>(1, std::min(cores, segments - std::min(wave_start, segments)));
  // The processors a wave cannot share out evenly go to its first cuts, so none is left idle.
  const std::size_t spare = cores % in_wave;
  const std::size_t extra = index - wave_start < spare ? 1 : 0;
  return static_cast<std::uint32_t>(std::clamp<std::size_t>(cores / in_wave + extra, 1, 64));
}

std::optional<PixelBox> fit_crop(const PxRect& crop, std::uint32_t width, std::uint32_t height) {
  if (width < 16 || height < 16 || !std::isfinite(crop.x) || !std::isfinite(crop.y) ||
      !std::isfinite(crop.w) || !std::isfinite(crop.h)) {
    return std::nullopt;
  }
  PixelBox box;
  // The position is settled first, leaving 16 pixels of room, and the size is then cut to what
  // remains. The check above keeps these subtractions from wrapping.
  box.x = std::min(even_floor(crop.x), width - 16);
  box.y = std::min(even_floor(crop.y), height - 16);
  box.w = std::min(even_floor(crop.w), even_part(width - box.x));
  box.h = std::min(even_floor(crop.h), even_part(height - box.y));
  // A crop that is too small is refused, where fit_screen would enlarge it to 16.
  if (box.w < 16 || box.h < 16) {
    return std::nullopt;
  }
  return box;
}

PixelBox fit_screen(const PxRect& screen, std::uint32_t width, std::uint32_t height) {
  PixelBox box;
  box.x = std::min(even_round(screen.x), width >= 16 ? width - 16 : 0);
  box.y = std::min(even_round(screen.y), height >= 16 ? height - 16 : 0);
  // Room of at least 16 keeps the clamps below valid, as their upper limit may not fall under the
  // lower. In a 1920 wide frame, x 1900.7 becomes 1900, the room is 20, and a width of 200 shrinks
  // to 20.
  const std::uint32_t room_w = std::max<std::uint32_t>(16, even_part(width - box.x));
  const std::uint32_t room_h = std::max<std::uint32_t>(16, even_part(height - box.y));
  box.w = std::clamp<std::uint32_t>(even_round(screen.w), 16, room_w);
  box.h = std::clamp<std::uint32_t>(even_round(screen.h), 16, room_h);
  return box;
}

media::SourceSeek segment_seek(const Segment& segment) {
  if (segment.still) {
    return {};
  }
  return media::source_seek(segment.start, segment.info != nullptr ? segment.info->format_name
                                                                   : std::optional<std::string>{});
}

// True when the segment's reach touches or passes the end of its source; a source with no known
// duration gives false.
bool segment_holds_end(const Segment& segment) {
  return !segment.still && segment.info != nullptr && segment.info->duration > 0 &&
         segment.start + segment.reach >= segment.info->duration;
}

// The text is ready for a filter name to follow: either a bare label or a trim ending in a comma.
// Input 1 has to supply the sound for stills, muted ranges and sources without audio.
std::string segment_audio_label(const Segment& segment) {
  const bool has_sound = segment.info != nullptr && segment.info->has_audio;
  if (segment.still || !has_sound || (segment.range != nullptr && segment.range->mute)) {
    return "[1:a]";
  }
  // The sound starts at the offset that segment_seek leaves within the opened input, not at the
  // segment's time in the source.
  const double offset = segment_seek(segment).offset;
  const std::string start = offset > 0 ? fmt::format("{:.3f}", offset) : std::string("0");
  // A gain of 1 or more, or one that is not finite, adds no volume filter; a negative one becomes
  // silence.
  if (segment.range != nullptr && segment.range->gain && std::isfinite(*segment.range->gain) &&
      *segment.range->gain < 1) {
    return fmt::format("[0:a:0]atrim=start={},volume={:.3f},", start,
                       std::max(*segment.range->gain, 0.0));
  }
  return fmt::format("[0:a:0]atrim=start={},", start);
}

std::string picture_list_text(const std::vector<std::filesystem::path>& pictures,
                              const std::vector<double>& lengths) {
  std::string text(kListHeader);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    text += media::concat_list_line(pictures[i]);
    // The stated duration sets where the next picture starts in the joined timeline, instead of
    // the length read from the file.
    text += fmt::format("duration {:.6f}\n", i < lengths.size() ? lengths[i] : 0.0);
  }
  return text;
}

std::string sound_list_text(const std::vector<std::filesystem::path>& sounds) {
  std::string text(kListHeader);
  for (const auto& sound : sounds) {
    text += media::concat_list_line(sound);
  }
  return text;
}

std::vector<std::string> join_args(const std::filesystem::path& picture_list,
                                   const std::filesystem::path& sound_list,
                                   const std::filesystem::path& base) {
  auto args = media::ffmpeg_base_args();
  const auto pictures = media::concat_list_input(picture_list);
  const auto sounds = media::concat_list_input(sound_list);
  // Pictures have to go in before sounds: the maps below name them as inputs 0 and 1.
  args.insert(args.end(), pictures.begin(), pictures.end());
  args.insert(args.end(), sounds.begin(), sounds.end());
  args.insert(args.end(), {"-map", "0:v:0", "-map", "1:a:0", "-dn", "-c", "copy",
                           media::ffmpeg_file_arg(base)});
  return args;
}

std::vector<std::string> sound_join_args(const std::filesystem::path& sound_list,
                                         const std::filesystem::path& base) {
  auto args = media::ffmpeg_base_args();
  const auto sounds = media::concat_list_input(sound_list);
  args.insert(args.end(), sounds.begin(), sounds.end());
  args.insert(args.end(), {"-map", "0:a:0", "-dn", "-c", "copy", media::ffmpeg_file_arg(base)});
  return args;
}

std::uint64_t lossless_frame_bound(std::uint32_t width, std::uint32_t height) {
  // 4:2:0 at 8 bits takes 3/2 bytes a pixel. A 1920x1080 frame is 3110400 bytes raw, which gives a
  // bound of 5288704.
  const std::uint64_t raw_frame = std::uint64_t{width} * height * 3 / 2;
  return raw_frame * 17 / 10 + 1024;
}

std::uint64_t lossless_cut_bytes(std::uint64_t frames, std::uint64_t largest, std::uint32_t width,
                                 std::uint32_t height, std::uint64_t samples) {
  // A sample of 16-bit stereo takes 4 bytes.
  return (frames + 2 * largest) * lossless_frame_bound(width, height) + 2 * samples * 4;
}

std::uint64_t lossless_start_bytes(std::uint64_t largest, std::uint32_t width, std::uint32_t height,
                                   std::uint64_t largest_samples) {
  return largest * lossless_frame_bound(width, height) + largest_samples * 4 + kCutRoomReserveBytes;
}

namespace {

core::AppError no_room_error(std::uint64_t needed, std::uint64_t free) {
  constexpr double kGigabyte = 1024.0 * 1024.0 * 1024.0;
  return core::app_error_new("disk_full", fmt::format(fmt::runtime(texts::kNoRoomForCuts),
                                                      static_cast<double>(needed) / kGigabyte,
                                                      static_cast<double>(free) / kGigabyte));
}

}  // namespace

// The reader is called through the member because the parameter has been moved from, so free_ has
// to be declared before start_ in the class.
CutRoom::CutRoom(FreeReader free, double body_seconds)
    : free_(std::move(free)), body_seconds_(body_seconds), start_(free_()) {}

void CutRoom::written(std::size_t index, double seconds) {
  std::lock_guard lock(mutex_);
  if (index >= seconds_.size()) {
    seconds_.resize(index + 1, 0.0);
  }
  // Keeping the larger value per cut means a repeated or late report neither counts twice nor
  // lowers the sum. Cuts may report in any order.
  seconds_[index] = std::max(seconds_[index], seconds);
}

std::optional<core::AppError> CutRoom::check() {
  const storage::FreeSpace now = free_();
  // Silent while the reserve is still free, or when either reading is unknown.
  if (!now.known || !start_.known || now.bytes >= kCutRoomReserveBytes) {
    return std::nullopt;
  }
  double done = 0;
  {
    std::lock_guard lock(mutex_);
    for (const double seconds : seconds_) {
      done += seconds;
    }
  }
  // 0 when space has been freed since the start, as the unsigned difference would wrap.
  const std::uint64_t used = start_.bytes > now.bytes ? start_.bytes - now.bytes : 0;
  // What the whole body would take at the rate the cuts have written so far.
  const double share = done > 0 && body_seconds_ > done ? body_seconds_ / done : 1.0;
  // With 25 of 100 seconds written, the space used so far is multiplied by 4 before the reserve is
  // added.
  const double projected = static_cast<double>(used) * share + kCutRoomReserveBytes;
  // Set against the space at the start, since the need is counted from there too. The cap keeps
  // the cast within 64 bits.
  return no_room_error(static_cast<std::uint64_t>(std::min(projected, 1.8e19)), start_.bytes);
}

std::uint64_t composition_memory_bytes(const std::vector<Segment>& segments, std::uint32_t width,
                                       std::uint32_t height) {
  const std::uint64_t output = std::uint64_t{width} * height * 3 / 2;
  std::uint64_t bytes = output * 320;
  for (const Segment& segment : segments) {
    // A segment without source information is counted at the output's size.
    const std::uint64_t source =
        segment.info == nullptr ? output
                                : std::uint64_t{segment.info->width} * segment.info->height * 3 / 2;
    bytes += source * 17 + output * 11;
  }
  return bytes;
}

std::uint64_t composition_memory_goal(const std::vector<Segment>& segments) {
  return (std::ranges::any_of(segments, above_1080p) ? 2900ULL : 1900ULL) << 20;
}

std::uint64_t cut_memory_bytes(std::uint32_t source_width, std::uint32_t source_height,
                               std::uint32_t width, std::uint32_t height, std::uint32_t threads) {
  const std::uint64_t source = std::uint64_t{source_width} * source_height * 3 / 2;
  const std::uint64_t output = std::uint64_t{width} * height * 3 / 2;
  // A thread count of 0, the encoder's own choice, is counted as 1. A 1080p source cut to 1080p on
  // one thread comes to about 94 MiB.
  const std::uint64_t t = std::max<std::uint32_t>(threads, 1);
  return source * (8 + 3 * t) + output * (8 + 2 * t) + (32ULL << 20);
}

std::size_t cut_children(std::size_t segments, std::size_t cores,
                         std::optional<std::uint64_t> available, std::uint64_t per_cut) {
  const std::size_t by_cores = cut_children(segments, cores);
  if (!available || per_cut == 0) {
    return by_cores;
  }
  // Three quarters of the available memory is shared out, dividing first so the product cannot
  // overflow. With 1000 MB available and 100 MB a cut, 7 cuts fit; when not even one fits, the
  // clamp still allows one.
  const std::uint64_t fit = *available / 4 * 3 / per_cut;
  return std::clamp<std::size_t>(static_cast<std::size_t>(std::min<std::uint64_t>(fit, by_cores)),
                                 1, by_cores);
}

core::Status require_work_space(const std::filesystem::path& work_dir, std::uint64_t needed) {
  const storage::FreeSpace free = storage::disk_free_bytes(work_dir);
  // An unknown amount of free space lets the render go on.
  if (!free.known || free.bytes >= needed) {
    return {};
  }
  return std::unexpected(no_room_error(needed, free.bytes));
}

}  // namespace zorvik::render
