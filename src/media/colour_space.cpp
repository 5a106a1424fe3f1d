#include "media/colour_space.hpp"

#include <fmt/format.h>

namespace zorvik::media {

std::string yuv_filter(std::string_view matrix, std::string_view range, std::string_view pix_fmt) {
  return fmt::format("scale=out_color_matrix={}:out_range={}:flags=accurate_rnd,format={}", matrix,
                     range, pix_fmt.empty() ? std::string_view("yuv420p") : pix_fmt);
}

std::string bt709_yuv_filter(std::string_view pix_fmt) {
  return yuv_filter("bt709", "tv", pix_fmt);
}

std::vector<std::string> bt709_tag_args(std::string_view stream) {
  const auto option = [stream](std::string_view name) { return fmt::format("{}{}", name, stream); };
  return {option("-color_range"),     "tv",    option("-colorspace"), "bt709",
          option("-color_primaries"), "bt709", option("-color_trc"),  "bt709"};
}

std::string bt709_frame_tags() {
  return "setparams=range=tv:colorspace=bt709:color_primaries=bt709:color_trc=bt709";
}

std::string alpha_plane_filter() {
  return "extractplanes=y";
}

std::vector<std::string> alpha_plane_tag_args(std::string_view stream) {
  return {fmt::format("-color_range{}", stream), "pc"};
}

}  // namespace zorvik::media
