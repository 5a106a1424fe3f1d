#include "media/fit_chain.hpp"

#include "media/ffmpeg_text.hpp"
#include "media/source_seek.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zorvik::media {

std::string seek_frame_grid(double fps) {
  return seek_frame_grid(fps, 0, false);
}

std::string seek_frame_grid(double fps, double offset, bool holds_end) {
  const std::string rate = format_fps(fps);
  std::string chain;
  if (std::isfinite(offset) && offset > 0) {
    // The start back at time 0, as a seek to it would give: the rate filter's grid counts from
    // there, and a start_time off its grid would be rounded to the next output frame.
    chain += fmt::format("setpts=PTS-{:.3f}/TB,", offset);
  }
  // The rate filter takes the end of its input for the start of the last frame, which its
  // rounding then drops: one clone goes in after the last frame so that frame keeps its place.
  chain += "tpad=stop_mode=clone:stop=1,";
  if (holds_end) {
    chain +=
        fmt::format("setpts='if(lt(PTS-PREV_INPTS,0.002/TB),PREV_INPTS+1/(({})*TB),PTS)',", rate);
  }
  return chain + fmt::format("fps={}:start_time={}:round=up,setpts=PTS-STARTPTS,", rate,
                             fmt::format("{:.4f}", kStartSlack));
}

std::string source_conversion(bool hdr, const std::optional<VideoColour>& source) {
  return bt709_video_filter(hdr ? VideoColour{} : source);
}

std::string fit_video_chain(std::string_view input_label, std::string_view output_label,
                            const PictureChain& chain, FitMode fit) {
  const auto& [width, height, fps, hdr, extra, source] = chain;
  std::string tail;
  if (!extra.empty()) {
    tail = extra + ",";
  }
  tail += fmt::format("fps={}:start_time=0,setsar=1,{}", format_fps(fps),
                      source_conversion(hdr, source));
  const std::string head = hdr ? std::string(kToneMapChain) + "," : std::string();
  switch (fit) {
    case FitMode::crop_center:
      return fmt::format("{}{}scale={}:{}:force_original_aspect_ratio=increase,crop={}:{},{}[{}]",
                         input_label, head, width, height, width, height, tail, output_label);
    case FitMode::fit:
      return fmt::format(
          "{}{}scale={}:{}:force_original_aspect_ratio=decrease:force_divisible_by=2,"
          "pad={}:{}:(ow-iw)/2:(oh-ih)/2:color=black,{}[{}]",
          input_label, head, width, height, width, height, tail, output_label);
    case FitMode::blur_pad:
      break;
  }
  // The background is blurred at an eighth of the frame and scaled back up: the blur costs
  // little and looks the same.
  const std::uint32_t w8 = 2 * std::max<std::uint32_t>(width / 16, 1);
  const std::uint32_t h8 = 2 * std::max<std::uint32_t>(height / 16, 1);
  // boxblur refuses a radius above half the smaller side of a plane, and the chroma planes of
  // 4:2:0 are half the size: frames under 256 pixels a side get a smaller radius.
  const std::uint32_t radius = std::min<std::uint32_t>(8, std::min(w8, h8) / 4);
  return fmt::format(
      "{0}{1}split=2[bgsrc][fgsrc];[bgsrc]scale={2}:{3}:force_original_aspect_ratio=increase,"
      "crop={2}:{3},boxblur={8}:2,scale={4}:{5},setsar=1[bg];[fgsrc]scale={4}:{5}:"
      "force_original_aspect_ratio=decrease:force_divisible_by=2,setsar=1[fg];[bg][fg]overlay="
      "(main_w-overlay_w)/2:(main_h-overlay_h)/2,{6}[{7}]",
      input_label, head, w8, h8, width, height, tail, output_label, radius);
}

}  // namespace zorvik::media
