/*
 * Checks how ffmpeg's own listings become a capability report, and how that report decides on
 * hardware decoding. The fixture's tools record each command line, so the tests can check which
 * questions were asked as well as the answers. The version, filter and encoder listings are read
 * first, and acceleration methods are asked for only once a render node is found. The resulting
 * HwAccel then feeds the choice per clip and the ffmpeg input arguments.
 */
#include "media/capabilities.hpp"

#include "media/ffmpeg_runner.hpp"
#include "media/media_fixtures.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;
using testing::FakeBehaviour;
using testing::MediaTest;

class CapabilitiesTest : public MediaTest {
 protected:
  ToolLocation ffmpeg() { return {fake().program("ffmpeg"), ToolSource::env}; }
  ToolLocation ffprobe() { return {fake().program("ffprobe"), ToolSource::env}; }
  // This helper does not create the folder, so the report cannot pick up a graphics device of the
  // machine the tests run on.
  fs::path no_dri() { return dir() / "dri"; }
};

TEST_F(CapabilitiesTest, AsksTheRealFfmpegForItsVersionFiltersAndEncoders) {
  const auto capabilities = compute_capabilities(ffmpeg(), ffprobe(), no_dri());
  EXPECT_EQ(capabilities.ffmpeg, ffmpeg());
  EXPECT_EQ(capabilities.ffprobe, ffprobe());
  ASSERT_TRUE(capabilities.version);
  EXPECT_TRUE(capabilities.version->starts_with("ffmpeg version ")) << *capabilities.version;
  // The version is the first line of the -version output alone, without its line break.
  EXPECT_EQ(capabilities.version->find('\n'), std::string::npos);
  EXPECT_TRUE(capabilities.has_zscale);
  EXPECT_TRUE(capabilities.has_libx264);
  EXPECT_TRUE(capabilities.has_libx265);
  EXPECT_FALSE(capabilities.hwaccel);

  std::vector<std::vector<std::string>> asked;
  for (const auto& run : fake().runs()) {
    asked.push_back(run.args);
  }
  const auto listing_of = [](std::string flag) {
    auto args = ffmpeg_base_args();
    args.push_back(std::move(flag));
    return args;
  };
  // Comparing the whole list fixes the order and the number of runs: ffprobe is not started, and
  // without a render node there is no -hwaccels run.
  EXPECT_EQ(asked, (std::vector<std::vector<std::string>>{
                       listing_of("-version"), listing_of("-filters"), listing_of("-encoders")}));
}

TEST_F(CapabilitiesTest, WithoutFfmpegNothingRunsAndNothingIsClaimed) {
  const auto capabilities = compute_capabilities(std::nullopt, ffprobe(), no_dri());
  // Fields left out of the initializer keep their defaults, so this equality also shows that no
  // version, encoder, filter or acceleration is reported.
  EXPECT_EQ(capabilities, (Capabilities{.ffprobe = ffprobe()}));
  EXPECT_TRUE(fake().runs().empty());
  // The missing tools and version are written as null, while an absent hwaccel has no key at all.
  EXPECT_EQ(core::record::write(compute_capabilities(std::nullopt, std::nullopt, no_dri())).dump(),
            R"({"ffmpeg":null,"ffprobe":null,"version":null,"hasZscale":false,)"
            R"("hasLibx264":false,"hasLibx265":false})");
}

TEST_F(CapabilitiesTest, FailedOrCutListingsClaimNothing) {
  fake().behave("ffmpeg", FakeBehaviour::failing(1, "boom"));
  EXPECT_EQ(compute_capabilities(ffmpeg(), std::nullopt, no_dri()),
            (Capabilities{.ffmpeg = ffmpeg()}));

  // A listing past its 1 MiB limit would be judged on a part; it counts as failed.
  fake().behave("ffmpeg",
                FakeBehaviour::printing(" V....D libx264  H.264\n" + std::string(1 << 21, '#')));
  // 1 << 21 is 2 MiB, twice the limit. The libx264 line stands at the very start, so judging the
  // first part would have found the encoder.
  EXPECT_FALSE(compute_capabilities(ffmpeg(), std::nullopt, no_dri()).has_libx264);
}

TEST(ListingNames, CountsOnlyTheNameColumn) {
  const std::string filters =
      "Filters:\n"
      "  T.. = Timeline support\n"
      " ... zscalex          V->V       Not it.\n"
      " ... colorspace       V->V       Like zscale but different.\n";
  // zscalex only begins with the name and colorspace only mentions it in its description; neither
  // counts as zscale.
  EXPECT_FALSE(listing_names(filters, "zscale"));
  EXPECT_TRUE(listing_names(filters + " .S. zscale  V->V  Resize.\r\n", "zscale"));
  EXPECT_TRUE(listing_names(" V....D libx265 x265 (codec hevc)", "libx265"));
  // A bare word stands in the flags column, so there is no name column to match.
  EXPECT_FALSE(listing_names("libx264", "libx264"));
  EXPECT_TRUE(hwaccels_listing_names("Hardware acceleration methods:\nvdpau\nvaapi\n", "vaapi"));
  EXPECT_FALSE(hwaccels_listing_names("Hardware acceleration methods:\nvaapi_x\n", "vaapi"));
}

TEST_F(CapabilitiesTest, OffersVaapiOnlyOnARenderNodeThatFfmpegSupports) {
  const fs::path dri = dir() / "dri";
  fs::create_directories(dri);
  std::ofstream(dri / "renderD129") << "not a device";
  std::ofstream(dri / "card0") << "";
  // Neither entry qualifies: renderD129 has a fitting name but is a regular file, and card0 is not
  // named like a render node.
  EXPECT_FALSE(find_render_node(dri));
  EXPECT_FALSE(compute_capabilities(ffmpeg(), std::nullopt, dri).hwaccel);
  EXPECT_TRUE(fake().runs_of("ffmpeg").size() == 3u) << "no -hwaccels question without a node";

  // A character device we may open stands in for the render node.
  fs::create_symlink("/dev/null", dri / "renderD128");
  // The link is followed to judge the device, but the path returned is the link's own. The
  // unusable renderD129 next to it does not get in the way.
  EXPECT_EQ(find_render_node(dri), dri / "renderD128");
  EXPECT_EQ(compute_capabilities(ffmpeg(), std::nullopt, dri).hwaccel,
            (HwAccel{"vaapi", dri / "renderD128"}));

  auto only_cuda = FakeBehaviour::printing("Hardware acceleration methods:\ncuda\n");
  // Limits the canned answer to the -hwaccels run. The other listings still work, so has_libx264
  // stays true and the missing vaapi is the only cause of the empty hwaccel.
  only_cuda.only_with_arg = "-hwaccels";
  fake().behave("ffmpeg", only_cuda);
  const auto without = compute_capabilities(ffmpeg(), std::nullopt, dri);
  EXPECT_FALSE(without.hwaccel);
  EXPECT_TRUE(without.has_libx264);
}

TEST(PickHwaccel, UsesTheHardwareForHeavyCodecsAndLargeFrames) {
  const std::optional<HwAccel> vaapi = HwAccel{"vaapi", "/dev/dri/renderD128"};
  // For h264 and unknown codecs the longer side decides, not the area: 1080x1921 is picked while
  // 1920x1920, with more pixels, is not. vp9, av1 and hevc are picked at the sizes tried here, and
  // codec names match in lower case only.
  const struct {
    std::optional<std::string_view> codec;
    std::uint32_t width, height;
    bool picked;
  } cases[] = {
      {"h264", 1920, 1080, false},      {"h264", 2560, 1440, true},
      {"vp9", 640, 360, true},          {"av1", 640, 360, true},
      {"hevc", 1920, 1080, true},       {"HEVC", 1920, 1080, false},
      {std::nullopt, 1080, 1921, true}, {std::nullopt, 1920, 1920, false},
  };
  for (const auto& item : cases) {
    const auto picked = pick_hwaccel(item.codec, item.width, item.height, vaapi);
    EXPECT_EQ(picked.has_value(), item.picked)
        << item.codec.value_or("(none)") << " " << item.width << "x" << item.height;
    EXPECT_FALSE(pick_hwaccel(item.codec, item.width, item.height, std::nullopt));
  }
  EXPECT_EQ(
      hwaccel_input_args(*vaapi, false),
      (std::vector<std::string>{"-hwaccel", "vaapi", "-hwaccel_device", "/dev/dri/renderD128"}));
  // The extra option keeps decoded frames in GPU memory as VAAPI surfaces, for filters or encoders
  // that take them there.
  EXPECT_EQ(hwaccel_input_args(*vaapi, true),
            (std::vector<std::string>{"-hwaccel", "vaapi", "-hwaccel_device", "/dev/dri/renderD128",
                                      "-hwaccel_output_format", "vaapi"}));
}

TEST_F(CapabilitiesTest, TheProcessWideReportIsComputedOnce) {
  const auto first = ffmpeg_capabilities();
  const auto runs_after_first = fake().runs().size();
  EXPECT_LE(runs_after_first, 4u);  // a fourth run asks about VAAPI where a render node exists
  EXPECT_EQ(ffmpeg_capabilities(), first);
  // An unchanged run count shows that the second call reused the stored report; equal reports
  // alone would not prove that.
  EXPECT_EQ(fake().runs().size(), runs_after_first);
  EXPECT_EQ(first.ffmpeg, ffmpeg());
  EXPECT_TRUE(first.has_libx264);
}

}  // namespace
}  // namespace zorvik::media
