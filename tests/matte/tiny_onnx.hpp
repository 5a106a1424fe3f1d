// Small ONNX models with the matting model's inputs and outputs, written by the tests as the
// protobuf bytes of an ONNX file (no tool needed): the colour passes through, the alpha of every
// pixel is the first hidden state, and each call raises that state by `step`, so frame k of a run
// has alpha k × step and the carried state shows in the picture. Broken variants for the errors.
#pragma once

#include <array>
#include <filesystem>
#include <string>

namespace zorvik::matte::testing {

enum class TinyModelKind {
  rising_alpha = 1,
  fgr_one_column,  // `fgr` comes back one pixel wide
  no_r4o,          // the model lacks the output r4o
  red_alpha,       // the alpha of every pixel is its red value: a red shape is the person
};

struct TinyModel {
  TinyModelKind kind = TinyModelKind::rising_alpha;
  bool fp16 = false;  // src, the hidden state, fgr and pha in 16-bit floats
  float step = 0.25f;
};

// The alphas of a ramp for the `red_alpha` model, faint and nearly opaque edges included, and
// the lavfi source of a 320×180 clip of `seconds` at 25 fps whose four 80-pixel bands from the
// left are red at round(alpha × 255) in that order, to be written losslessly (libx264rgb, qp 0).
inline constexpr std::array<double, 4> kRampAlphas = {0.1, 0.25, 0.75, 0.9};
std::string ramp_clip_source(double seconds);

// The model file's bytes.
std::string tiny_onnx_model(const TinyModel& model = {});

// Writes them to `path` and answers it.
std::filesystem::path write_tiny_onnx_model(const std::filesystem::path& path,
                                            const TinyModel& model = {});

}  // namespace zorvik::matte::testing
