/*
 * Builds the ffmpeg filter and option texts that carry colour between full RGB, YUV and stored
 * alpha. Tags and frame height are turned into a `VideoColour`, and that value feeds the input
 * half of the scale filter. The functions hold no state and run nothing; they return text for a
 * caller to place in a command.
 */
#include "media/colour_space.hpp"

#include "media/media_info.hpp"

#include <fmt/format.h>

namespace zorvik::media {

std::string yuv_filter(std::string_view matrix, std::string_view range, std::string_view pix_fmt) {
  return fmt::format("scale=out_color_matrix={}:out_range={}:flags=accurate_rnd,format={}", matrix,
                     range, pix_fmt.empty() ? std::string_view("yuv420p") : pix_fmt);
}

VideoColour colour_from_tags(std::string_view color_space, std::string_view color_range,
                             unsigned height) {
  VideoColour colour;
  // The two SD tags share one matrix, and both BT.2020 forms map to "bt2020".
  if (color_space == "bt709") {
    colour.matrix = "bt709";
  } else if (color_space == "smpte170m" || color_space == "bt470bg") {
    colour.matrix = "bt601";
  } else if (color_space == "bt2020nc" || color_space == "bt2020c") {
    colour.matrix = "bt2020";
  } else {
    // An unrecognised tag lands here just like an empty one: 720 gives "bt709", 719 gives "bt601".
    colour.matrix = height >= 720 ? "bt709" : "bt601";
  }
  colour.range = color_range == "pc" || color_range == "jpeg" ? "pc" : "tv";
  return colour;
}

VideoColour video_colour(const MediaInfo& info) {
  return colour_from_tags(info.color_space.value_or(""), info.color_range.value_or(""),
                          info.coded_height);
}

std::string bt709_video_filter(const std::optional<VideoColour>& source) {
  // The trailing colon belongs to this piece, so an absent source leaves
  // "scale=out_color_matrix=..." well formed.
  const std::string from =
      source ? fmt::format("in_color_matrix={}:in_range={}:", source->matrix, source->range)
             : std::string();
  return fmt::format(
      "scale={}out_color_matrix=bt709:out_range=tv:flags=accurate_rnd,"
      "format=yuv420p,{}",
      from, bt709_frame_tags());
}

std::string bt709_yuv_filter(std::string_view pix_fmt) {
  return yuv_filter("bt709", "tv", pix_fmt);
}

std::vector<std::string> bt709_tag_args(std::string_view stream) {
  // The stream specifier is glued to the option name: ":v:0" gives "-color_range:v:0", with its
  // value as the next argument.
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
