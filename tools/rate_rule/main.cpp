// Writes the page's copy of the render's rate rule (ui/src/lib/output/rateRule.gen.ts) from
// `kRateRule`, with the caps `encoder_settings` gives a few outputs (the page's check that it
// reads the rule alike), or checks that the checked-in file is what it generates.
//
//   zorvik-rate-rule --write <rateRule.gen.ts>
//   zorvik-rate-rule --check <rateRule.gen.ts>
//
// The output is already in the page's formatting (prettier, 100 columns).
#include "edl/edl.hpp"
#include "render/final_encode.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using zorvik::edl::OutputCodec;
using zorvik::edl::OutputQuality;
using zorvik::edl::RenderQuality;
using zorvik::render::encoder_settings;
using zorvik::render::kRateRule;

constexpr std::string_view kHeader =
    R"(// GENERATED from the render's rate rule (`kRateRule`, src/render/final_encode.hpp) by
// tools/rate_rule: do not edit. Regenerate with
//   cmake --build build --target rate_rule
//
// The rate cap of an output at a quality class: the class's rate at the reference frame, scaled
// by the frame's pixels over the reference's to the power `pixelExponent` (at least
// `pixelFloor`) and by its frame rate over the reference's to the power `fpsExponent` (at least
// `fpsFloor`; a rate not known counts as the reference), times `hevcFactor` for HEVC, rounded to
// whole steps of `stepKbps`, at least `floorKbps`. `RATE_SAMPLES` are the caps the back end gives.

)";

struct Sample {
  std::uint32_t width;
  std::uint32_t height;
  double fps;
  OutputQuality quality;
  OutputCodec codec;
};

// Sizes and rates the page offers, and the edges of the rule: its floor, a rate not known, a
// rate below the rate's floor.
constexpr Sample kSamples[] = {
    {1080, 1920, 30, OutputQuality::standard, OutputCodec::h264},
    {1920, 1080, 30000.0 / 1001.0, OutputQuality::standard, OutputCodec::hevc},
    {1080, 1080, 25, OutputQuality::small, OutputCodec::h264},
    {1080, 1350, 60, OutputQuality::high, OutputCodec::hevc},
    {720, 1280, 24000.0 / 1001.0, OutputQuality::small, OutputCodec::hevc},
    {1440, 2560, 50, OutputQuality::high, OutputCodec::h264},
    {3840, 2160, 60, OutputQuality::high, OutputCodec::h264},
    {2160, 3840, 48, OutputQuality::standard, OutputCodec::hevc},
    {16, 16, 1, OutputQuality::small, OutputCodec::h264},
    {1080, 1920, 0, OutputQuality::high, OutputCodec::h264},
    {1080, 1920, 2, OutputQuality::standard, OutputCodec::h264},
};

std::string_view quality_name(OutputQuality quality) {
  switch (quality) {
    case OutputQuality::small:
      return "small";
    case OutputQuality::high:
      return "high";
    case OutputQuality::standard:
      break;
  }
  return "standard";
}

std::string_view codec_name(OutputCodec codec) {
  return codec == OutputCodec::hevc ? "hevc" : "h264";
}

// A frame rate as the page writes it: to the millisecond, as the output settings keep it.
std::string fps_text(double fps) {
  return fmt::format("{}",
                     static_cast<double>(static_cast<long long>(fps * 1000.0 + 0.5)) / 1000.0);
}

std::string generate() {
  const auto& r = kRateRule;
  std::string out(kHeader);
  out += "export const RATE_RULE = {\n";
  out += fmt::format("  baseKbps: {{ small: {}, standard: {}, high: {} }},\n", r.small_kbps,
                     r.standard_kbps, r.high_kbps);
  out += fmt::format("  referencePixels: {},\n", r.reference_pixels);
  out += fmt::format("  pixelExponent: {},\n", r.pixel_exponent);
  out += fmt::format("  pixelFloor: {},\n", r.pixel_floor);
  out += fmt::format("  referenceFps: {},\n", r.reference_fps);
  out += fmt::format("  fpsExponent: {},\n", r.fps_exponent);
  out += fmt::format("  fpsFloor: {},\n", r.fps_floor);
  out += fmt::format("  hevcFactor: {},\n", r.hevc_factor);
  out += fmt::format("  stepKbps: {},\n", r.step_kbps);
  out += fmt::format("  floorKbps: {},\n", r.floor_kbps);
  out += "} as const;\n\n";
  out += "export const RATE_SAMPLES = [\n";
  for (const auto& sample : kSamples) {
    const std::string fps = fps_text(sample.fps);
    const auto settings = encoder_settings(RenderQuality::final, sample.quality, sample.codec,
                                           sample.width, sample.height, std::stod(fps));
    out += fmt::format(
        "  {{ width: {}, height: {}, fps: {}, quality: \"{}\", codec: \"{}\", kbps: {} }},\n",
        sample.width, sample.height, fps, quality_name(sample.quality), codec_name(sample.codec),
        settings.maxrate_kbps);
  }
  out += "] as const;\n";
  return out;
}

int usage() {
  std::fputs("usage: zorvik-rate-rule --write|--check <rateRule.gen.ts>\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    return usage();
  }
  const std::string_view mode = argv[1];
  const std::string file = argv[2];
  const std::string text = generate();
  if (mode == "--write") {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      return 1;
    }
    return 0;
  }
  if (mode != "--check") {
    return usage();
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream checked_in;
  checked_in << in.rdbuf();
  if (!in || checked_in.str() != text) {
    std::fprintf(stderr,
                 "%s differs from the render's rate rule; regenerate it with\n"
                 "  cmake --build build --target rate_rule\n",
                 file.c_str());
    return 1;
  }
  return 0;
}
