/*
 * Builds the loudnorm filter texts for a measuring and an applying pass, and in between picks the
 * five measured strings out of ffmpeg's standard error. Both texts start from one target string,
 * so the measurement is applied with the targets it was taken for. An unreadable report is not an
 * error here: it yields none, and the applying filter then falls back to a single pass.
 */
#include "render/loudnorm.hpp"

#include "core/json.hpp"
#include "render/segment_outputs.hpp"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <string_view>

namespace zorvik::render {

namespace {
constexpr std::string_view kTargets = "loudnorm=I=-14:TP=-1:LRA=11";
}  // namespace

std::string loudnorm_measure_filter() {
  return fmt::format("{}:print_format=json", kTargets);
}

std::optional<LoudnormMeasure> parse_loudnorm_json(std::string_view stderr_text) {
  const auto open = stderr_text.rfind('{');
  if (open == std::string_view::npos) {
    return std::nullopt;
  }
  // A log cut off inside its last object has no "}" after that "{"; without this test the length
  // below would underflow.
  const auto close = stderr_text.rfind('}');
  if (close == std::string_view::npos || close < open) {
    return std::nullopt;
  }
  const auto value = core::parse_json(stderr_text.substr(open, close - open + 1));
  if (!value || !value->is_object()) {
    return std::nullopt;
  }
  LoudnormMeasure measure;
  for (const auto& [key, field] : {std::pair{"input_i", &LoudnormMeasure::input_i},
                                   std::pair{"input_tp", &LoudnormMeasure::input_tp},
                                   std::pair{"input_lra", &LoudnormMeasure::input_lra},
                                   std::pair{"input_thresh", &LoudnormMeasure::input_thresh},
                                   std::pair{"target_offset", &LoudnormMeasure::target_offset}}) {
    auto text = json_number_text(*value, key);
    if (!text) {
      return std::nullopt;
    }
    measure.*field = std::move(*text);
  }
  return measure;
}

std::string loudnorm_apply_filter(const std::optional<LoudnormMeasure>& measure) {
  if (!measure) {
    return fmt::format("{},aresample=48000", kTargets);
  }
  // `linear=true` asks for one constant gain, which loudnorm can only work out from the measured
  // values.
  return fmt::format(
      "{}:measured_I={}:measured_TP={}:measured_LRA={}:measured_thresh={}:offset={}:linear=true,"
      "aresample=48000",
      kTargets, measure->input_i, measure->input_tp, measure->input_lra, measure->input_thresh,
      measure->target_offset);
}

}  // namespace zorvik::render
