// The run settings of the matting job and the records it reads: the output size, the downsample
// ratio, the frame rate, the provider option, the key, the options' forms and old sidecars.
#include "core/record.hpp"
#include "matte/matte_job.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace zorvik::matte {
namespace {

using Size = std::pair<std::uint32_t, std::uint32_t>;

// Besides shrinking, two limits are pinned. A source already within the limit is not enlarged
// (160x90 stays as it is under 1920), and a side never falls below 2, even for a 0x0 source. For
// 1000x563 at most 640, the scale is 0.64 and the height 360.32 becomes 360. For 5000x3 at most
// 256, the height would be about 0.15 and is raised to 2.
TEST(MatteSettingsTest, OutputSizesAreEvenAndWithinTheLongerSide) {
  struct Case {
    std::uint32_t width, height, max_side;
    Size size;
  };
  const Case cases[] = {
      {3840, 2160, 1920, {1920, 1080}}, {1, 1, 1920, {2, 2}},
      {1000, 563, 640, {640, 360}},     {160, 90, 1920, {160, 90}},
      {1081, 1921, 1920, {1080, 1920}}, {0, 0, 256, {2, 2}},
      {5000, 3, 256, {256, 2}},
  };
  for (const auto& item : cases) {
    EXPECT_EQ(matte_output_size(item.width, item.height, item.max_side), item.size)
        << item.width << "x" << item.height << " at most " << item.max_side;
  }
}

TEST(MatteSettingsTest, DefaultsFollowTheOutputAndTheSource) {
  // The floats are compared exactly, so a ratio that is merely close fails. The model then works
  // on a side of about 400 to 512 pixels: 1920 x 0.25 is 480, 640 x 0.8 is 512 and 1000 x 0.4 is
  // 400. A side of 400 or 0 gives 1.
  EXPECT_EQ(default_downsample_ratio(1920), 0.25f);
  EXPECT_EQ(default_downsample_ratio(640), 0.8f);
  EXPECT_EQ(default_downsample_ratio(400), 1.0f);
  EXPECT_EQ(default_downsample_ratio(3840), 0.125f);
  EXPECT_EQ(default_downsample_ratio(1000), 0.4f);
  EXPECT_EQ(default_downsample_ratio(0), 1.0f);

  // The first argument is the requested rate and the second the source's. Without a request the
  // source's rate is used up to 30, so 60 becomes 30 and 25 stays. A request of 0.5 yields the
  // source's 25, not some lowest rate, and a source rate of 0 or NaN gives 30.
  EXPECT_EQ(matte_frame_rate(std::nullopt, 60), 30);
  EXPECT_EQ(matte_frame_rate(std::nullopt, 25), 25);
  EXPECT_EQ(matte_frame_rate(0.5, 25), 25);
  EXPECT_EQ(matte_frame_rate(200, 60), 30);
  EXPECT_EQ(matte_frame_rate(25, 60), 25);
  EXPECT_EQ(matte_frame_rate(std::nullopt, 0), 30);
  EXPECT_EQ(matte_frame_rate(std::nullopt, std::numeric_limits<double>::quiet_NaN()), 30);
}

TEST(MatteSettingsTest, TheProviderOptionIsReadExactly) {
  // The value held is true when the CPU is forced and false when the choice is automatic, so "gpu"
  // asks for nothing stronger than "auto" does.
  for (const auto* automatic : {"", "auto", "gpu"}) {
    EXPECT_EQ(parse_matte_provider(std::string(automatic)), false) << automatic;
  }
  EXPECT_EQ(parse_matte_provider(std::nullopt), false);
  EXPECT_EQ(parse_matte_provider("cpu"), true);
  for (const auto* refused : {"GPU", "CPU", "cuda"}) {
    const auto parsed = parse_matte_provider(std::string(refused));
    // This asks whether parsing succeeded, not whether the parsed flag is false. The accepted
    // cases compare with EXPECT_EQ for that reason, since a successful false would be mistaken for
    // a refusal here.
    ASSERT_FALSE(parsed);
    EXPECT_STREQ(parsed.error().code, "invalid_request");
    EXPECT_EQ(parsed.error().message,
              std::string("ไม่รู้จักตัวประมวลผล ") + refused + " (ใช้ auto หรือ cpu)");
  }
}

TEST(MatteSettingsTest, TheKeyTextPrintsNumbersInTheirShortestForm) {
  MatteKeyFields fields{.source_hash = "0123456789abcdef0123456789abcdef",
                        .start = 12,
                        .end = 12.5,
                        .fps = 29.97,
                        .width = 1080,
                        .height = 1920,
                        .downsample_ratio = 0.4f};
  const std::string text = matte_key_text(fields);
  // Whole numbers lose their decimals (12, not 12.0), 29.97 is written as the exact fraction
  // 30000/1001, and the ratio has four fixed decimals. A change in this text changes the keys made
  // from it.
  EXPECT_EQ(text,
            "v1|rvm_mobilenetv3|0123456789abcdef0123456789abcdef|12|12.5|30000/1001|1080x1920|"
            "0.4000");
  const std::string key = matte_key(text);
  EXPECT_EQ(key.size(), 24u);
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
  fields.start = 0.1;
  fields.fps = 30;
  // matte_key sees nothing but the text, so a setting separates two results only if matte_key_text
  // prints it.
  EXPECT_NE(matte_key(matte_key_text(fields)), key);
}

// An object is matched by name: an unknown key is ignored and null leaves the option unset. A list
// is matched by position, ratio first and then the longer side, and the options past its end stay
// unset.
TEST(MatteSettingsTest, OptionsAreReadFromAnObjectOrAList) {
  const auto object = core::record::read_text<MatteOptions>(
      R"({"downsampleRatio":0.25,"maxSide":1280,"fps":null,"other":1})");
  ASSERT_TRUE(object) << object.error().message();
  EXPECT_EQ(object->downsample_ratio, 0.25);
  EXPECT_EQ(object->max_side, 1280u);
  EXPECT_FALSE(object->fps);
  const auto list = core::record::read_text<MatteOptions>("[0.25, 1280]");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->max_side, 1280u);
  EXPECT_FALSE(list->provider);
  const auto empty = core::record::read_text<MatteOptions>("{}");
  ASSERT_TRUE(empty);
  // These are tests for presence, not for value: an option read as 0 would count as set.
  EXPECT_FALSE(empty->downsample_ratio || empty->max_side || empty->fps || empty->provider);

  struct Refusal {
    const char* text;
    const char* message;
  };
  // A fault inside a field is prefixed with that field's name, while a fault of the whole value is
  // not. Numbers are neither wrapped nor cut to fit: -1 and 1.5 are refused for the unsigned size.
  const Refusal refusals[] = {
      {"[1, 2, 3, \"cpu\", 5]", "invalid length 5, expected struct MatteOptions with 4 elements"},
      {"3", "invalid type: integer `3`, expected struct MatteOptions"},
      {R"({"maxSide":-1})", "maxSide: invalid value: integer `-1`, expected u32"},
      {R"({"maxSide":1.5})", "maxSide: invalid type: floating point `1.5`, expected u32"},
      {R"({"fps":"30"})", "fps: invalid type: string \"30\", expected f64"},
  };
  for (const auto& item : refusals) {
    const auto read = core::record::read_text<MatteOptions>(item.text);
    ASSERT_FALSE(read) << item.text;
    EXPECT_EQ(read.error().message(), item.message) << item.text;
  }
  // A repeated key is an error; neither value wins.
  EXPECT_FALSE(core::record::read_text<MatteOptions>(R"({"fps":1,"fps":2})"));
}

TEST(MatteSettingsTest, SpeedFiguresAreWrittenAsTheirRoundedDecimals) {
  struct Case {
    std::uint64_t frames;
    double model_seconds;
    double elapsed_seconds;
    const char* written;  // inferFps, speedFps, elapsedSec
  };
  // The first speed divides the frames by the model's seconds, the second by the elapsed seconds.
  // So 6 frames give 6 / 10 = 0.6 and 6 / 1.15 = 5.217, written 5.2. Zero seconds give 0.0, not
  // infinity, which JSON cannot hold.
  const Case cases[] = {
      {1043, 10, 10, "104.3 104.3 10.0"},
      {6, 10, 1.15, "0.6 5.2 1.15"},
      {60, 0, 0, "0.0 0.0 0.0"},
      {60, 0.5, 0.75, "120.0 80.0 0.75"},
  };
  for (const auto& c : cases) {
    const auto speed = matte_speed_figures(c.frames, c.model_seconds, c.elapsed_seconds);
    // Going through JSON checks the digits a reader of the reply sees. A figure kept as a float
    // would show its widening error here, as 104.3 would gain a tail of digits.
    const nlohmann::json written = {speed.infer_fps, speed.speed_fps, speed.elapsed_sec};
    EXPECT_EQ(fmt::format("{} {} {}", written[0].dump(), written[1].dump(), written[2].dump()),
              c.written)
        << c.frames;
  }
}

TEST(MatteSettingsTest, OldSidecarsAreReusedOnlyWithTheirSpeedAndTime) {
  // The text stops after a comma, so each case below appends its own last fields and the closing
  // brace.
  const std::string base =
      R"({"path":"/p/matte/k.mov","relPath":"matte/k.mov","key":"k","cached":false,"width":160,)"
      R"("height":90,"fps":30,"frames":60,"start":0,"end":2,"downsampleRatio":1,"provider":"cpu",)";
  const auto old =
      core::record::read_text<MatteResult>(base + R"("speedFps":80.5,"elapsedSec":0.75})");
  ASSERT_TRUE(old) << old.error().message();
  EXPECT_EQ(old->precision, "");
  EXPECT_FALSE(old->gpu_nodes);
  EXPECT_FALSE(old->hwaccel);
  EXPECT_EQ(old->infer_fps, 0);
  // Without speedFps the record is refused, whereas precision, the node counts, hwaccel and the
  // model's speed fall back to empty or zero.
  EXPECT_FALSE(core::record::read_text<MatteResult>(base + R"("elapsedSec":0.75})"));
}

}  // namespace
}  // namespace zorvik::matte
