// The two ffmpeg command lines of a matting run: the decoder that turns a range of the source
// into upright raw RGB frames of the output size on its standard output, and the encoder that
// reads raw RGBA frames on its standard input and writes the colour-and-alpha movie (stream 0
// the colour in H.264 yuv420p tagged BT.709, stream 1 the alpha in H.264 gray, MOV, index first).
#pragma once

#include "media/capabilities.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::matte {

struct DecodeRequest {
  std::filesystem::path source;
  double start = 0;     // seconds into the source
  double duration = 0;  // seconds to read
  double fps = 30;
  std::optional<media::HwAccel> hwaccel;  // hardware decoding, when chosen
  std::uint32_t width = 2;                // output size, even
  std::uint32_t height = 2;
  std::uint32_t rotation = 0;  // the probe's display rotation: 0, 90, 180 or 270
  bool hdr = false;            // an HDR source and an ffmpeg with zscale: tone-mapped
  // The probe's container (`format_name`): where ffmpeg's seek does not land at or before the
  // start (MPEG-TS), the decoder seeks a lead early and the filters drop the lead.
  std::optional<std::string> format_name = std::nullopt;
};

// The decoder's arguments after the program name.
std::vector<std::string> matte_decode_args(const DecodeRequest& request);

// The encoder's arguments after the program name.
std::vector<std::string> matte_encode_args(std::uint32_t width, std::uint32_t height, double fps,
                                           const std::filesystem::path& output);

}  // namespace zorvik::matte
