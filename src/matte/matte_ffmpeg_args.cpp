#include "matte/matte_ffmpeg_args.hpp"

#include "media/colour_space.hpp"
#include "media/decimal_text.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/fit_chain.hpp"
#include "media/source_seek.hpp"

#include <fmt/format.h>

namespace zorvik::matte {

std::vector<std::string> matte_decode_args(const DecodeRequest& request) {
  std::vector<std::string> args = media::ffmpeg_base_args();
  if (request.hwaccel) {
    const auto input = media::hwaccel_input_args(*request.hwaccel, false);
    args.insert(args.end(), input.begin(), input.end());
  }
  const bool turned = request.rotation == 90 || request.rotation == 180 || request.rotation == 270;
  if (turned) {
    // The filter below turns the picture; ffmpeg must not turn it a second time.
    args.emplace_back("-noautorotate");
  }
  const std::string fps = media::format_fps(request.fps);
  // The picture is still unturned when it is scaled: a quarter turn swaps the sides.
  const bool quarter = request.rotation == 90 || request.rotation == 270;
  const media::SourceSeek seek = media::source_seek(request.start, request.format_name);
  // Decoding begins a lead before the start where the container's seek needs one: the frames
  // before it and after the range go, as the exact seek of the other containers hands them over.
  std::string filter = media::seek_lead_trim(seek, request.duration) + "fps=" + fps;
  if (request.hdr) {
    filter += ",";
    filter += media::kToneMapChain;
  }
  filter += fmt::format(",scale={}:{}:flags=bicubic", quarter ? request.height : request.width,
                        quarter ? request.width : request.height);
  if (request.rotation == 90) {
    filter += ",transpose=cclock";
  } else if (request.rotation == 270) {
    filter += ",transpose=clock";
  } else if (request.rotation == 180) {
    filter += ",hflip,vflip";
  }
  filter += ",format=rgb24";
  if (seek.offset > 0) {
    const auto from = media::seek_input_args(seek);
    args.insert(args.end(), from.begin(), from.end());
  } else {
    // An exact seek: the indexed containers land on the keyframe before the start.
    args.insert(args.end(), {"-ss", media::shortest_decimal(request.start), "-t",
                             media::shortest_decimal(request.duration)});
  }
  const auto door = media::media_input(request.source);
  args.insert(args.end(), door.begin(), door.end());
  args.insert(args.end(),
              {"-an", "-sn", "-vf", filter, "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"});
  return args;
}

std::vector<std::string> matte_encode_args(std::uint32_t width, std::uint32_t height, double fps,
                                           const std::filesystem::path& output) {
  const std::string rate = media::format_fps(fps);
  auto args = media::ffmpeg_base_args();
  args.insert(args.end(),
              {"-pix_fmt", "rgba", "-s", fmt::format("{}x{}", width, height), "-framerate", rate});
  const auto frames = media::stdin_input("rawvideo");
  args.insert(args.end(), frames.begin(), frames.end());
  // The colour is BT.709 in limited range and tagged so; the alpha's grey values are the alpha
  // itself and tagged full range, which is how every reader here takes them back.
  args.insert(args.end(),
              {"-filter_complex",
               fmt::format("[0:v]split=2[c][a];[c]{}[fg];[a]alphaextract,format=gray[al]",
                           media::bt709_yuv_filter()),
               "-map", "[fg]", "-map", "[al]", "-c:v", "libx264", "-preset", "veryfast", "-crf:v:0",
               "16", "-crf:v:1", "10", "-pix_fmt:v:0", "yuv420p", "-pix_fmt:v:1", "gray"});
  const auto colour_tags = media::bt709_tag_args(":v:0");
  args.insert(args.end(), colour_tags.begin(), colour_tags.end());
  const auto alpha_tags = media::alpha_plane_tag_args(":v:1");
  args.insert(args.end(), alpha_tags.begin(), alpha_tags.end());
  args.insert(args.end(), {"-movflags", "+faststart", "-f", "mov", media::ffmpeg_file_arg(output)});
  return args;
}

}  // namespace zorvik::matte
