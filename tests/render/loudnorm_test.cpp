/*
 * Pins the exact ffmpeg loudnorm filter text for the measuring and the applying pass, and the
 * parser that links them. The measuring pass prints a JSON report among ffmpeg's error output, the
 * parser takes five texts from it, and the applying filter writes them back unchanged. Without a
 * measurement the applying filter still normalises, in one pass.
 */
#include "render/loudnorm.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zorvik::render {
namespace {

// The log line ahead of the brace and the output_i entry are there to be passed over.
constexpr std::string_view kReport = R"([Parsed_loudnorm_0 @ 0x55d0]
{
	"input_i" : "-27.61",
	"input_tp" : "-4.47",
	"input_lra" : "18.06",
	"input_thresh" : "-39.20",
	"output_i" : "-16.58",
	"target_offset" : "0.58"
}
)";

TEST(Loudnorm, TheFiltersOfBothPasses) {
  EXPECT_EQ(loudnorm_measure_filter(), "loudnorm=I=-14:TP=-1:LRA=11:print_format=json");
  EXPECT_EQ(loudnorm_apply_filter(std::nullopt), "loudnorm=I=-14:TP=-1:LRA=11,aresample=48000");
  EXPECT_EQ(loudnorm_apply_filter(LoudnormMeasure{"-27.61", "-4.47", "18.06", "-39.20", "0.58"}),
            "loudnorm=I=-14:TP=-1:LRA=11:measured_I=-27.61:measured_TP=-4.47:measured_LRA=18.06:"
            "measured_thresh=-39.20:offset=0.58:linear=true,aresample=48000");
}

TEST(Loudnorm, ReadsTheLastReportOfTheErrorOutput) {
  EXPECT_EQ(parse_loudnorm_json(kReport),
            (LoudnormMeasure{"-27.61", "-4.47", "18.06", "-39.20", "0.58"}));
  // Two reports: the later one counts.
  const std::string two = std::string(kReport) +
                          R"({"input_i":"-20.0","input_tp":"-1.5","input_lra":"7.0",)"
                          R"("input_thresh":"-30.1","target_offset":"-0.2"} trailing text)";
  EXPECT_EQ(parse_loudnorm_json(two), (LoudnormMeasure{"-20.0", "-1.5", "7.0", "-30.1", "-0.2"}));
}

// One bad entry spoils the whole report: a missing key, a bare number instead of a text, "inf" or
// a trailing comma gives nullopt, not a half-filled measurement.
TEST(Loudnorm, AnythingButFiveNumberTextsGivesNoMeasurement) {
  const char* const cases[] = {
      "",
      "no braces at all",
      "} before {",
      R"({"input_i": "-27", "input_tp": "-4", "input_lra": "18", "input_thresh": "-39"})",
      R"({"input_i": -27.5, "input_tp": "-4", "input_lra": "18", "input_thresh": "-39",
          "target_offset": "0.5"})",
      R"({"input_i": "inf", "input_tp": "-4", "input_lra": "18", "input_thresh": "-39",
          "target_offset": "0.5"})",
      R"({"input_i": "-27", "input_tp": "-4", "input_lra": "18", "input_thresh": "-39",
          "target_offset": "0.5",})",
      "{\"input_i\": \"-27\"} {",
  };
  for (const char* text : cases) {
    EXPECT_EQ(parse_loudnorm_json(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace zorvik::render
