// Stabilisation analysis: the measuring pieces on frames the test draws, and `media_stabilize`'s
// run on generated clips imported into a project: a shaky clip gets a full correction track, a
// steady one in "auto" the quick record, and a second call answers from the file.
#include "render/stabilize.hpp"
#include "media/probe.hpp"
#include "media/source_manifest.hpp"
#include "render/render_test_support.hpp"
#include "render/stab_analysis.hpp"
#include "render/stab_data.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace zorvik::render {
namespace {

namespace fs = std::filesystem;
using testing::RenderTest;

constexpr std::string_view kSourceId = "0123456789abcdef0123456789abcdef";

// A grey frame of vertical and horizontal stripes moved by (dx, dy) pixels.
std::string pattern_frame(std::uint32_t width, std::uint32_t height, int dx, int dy) {
  std::string frame(static_cast<std::size_t>(width) * height, '\0');
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const double u = static_cast<double>(static_cast<int>(x) - dx);
      const double v = static_cast<double>(static_cast<int>(y) - dy);
      const double value = 128 + 50 * std::sin(u * 0.37) + 40 * std::sin(v * 0.29) +
                           20 * std::sin(u * 0.11 + v * 0.07);
      frame[static_cast<std::size_t>(y) * width + x] =
          static_cast<char>(static_cast<unsigned char>(std::clamp(value, 0.0, 255.0)));
    }
  }
  return frame;
}

TEST(StabAnalysis, SizesRatesAndShifts) {
  EXPECT_EQ(stab_analysis_size(1920, 1080), (AnalysisSize{256, 144}));
  EXPECT_EQ(stab_analysis_size(1080, 1920), (AnalysisSize{144, 256}));
  EXPECT_EQ(stab_analysis_size(4000, 10), (AnalysisSize{256, 8}));
  EXPECT_EQ(stab_analysis_rate(59.94), 30);
  EXPECT_EQ(stab_analysis_rate(25), 25);
  EXPECT_EQ(stab_analysis_rate(0.5), 30);
  EXPECT_EQ(stab_analysis_rate(NAN), 30);

  std::vector<double> a;
  std::vector<double> b;
  for (int i = 0; i < 64; ++i) {
    a.push_back(std::sin(i * 0.4) * 30);
    b.push_back(std::sin((i - 3) * 0.4) * 30);
  }
  EXPECT_NEAR(profile_shift(a, b, 8).value(), 3.0, 0.2);
  EXPECT_NEAR(profile_shift(b, a, 8).value(), -3.0, 0.2);
  EXPECT_FALSE(profile_shift(std::vector<double>(64, 7.0), std::vector<double>(64, 7.0), 8));
  EXPECT_FALSE(profile_shift(std::vector<double>(a.begin(), a.begin() + 8),
                             std::vector<double>(b.begin(), b.begin() + 8), 2));

  // Frames moving 2 right and 1 down each, then a cut (an inverted frame) and a flat grey frame.
  std::string frames;
  for (int k = 0; k < 4; ++k) {
    frames += pattern_frame(128, 72, 2 * k, k);
  }
  std::string cut = pattern_frame(128, 72, 6, 3);
  for (char& c : cut) {
    c = static_cast<char>(255 - static_cast<unsigned char>(c));
  }
  frames += cut;
  const auto shifts = estimate_motion(frames + "partial", 128, 72, std::nullopt);
  ASSERT_EQ(shifts.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(shifts[i].dx, 2, 0.25) << i;
    EXPECT_NEAR(shifts[i].dy, 1, 0.25) << i;
  }
  EXPECT_EQ(shifts[3], (FrameShift{0, 0}));
  // The previous frame of the chunk before pairs with the first of this one.
  const auto carried =
      estimate_motion(pattern_frame(128, 72, 2, 1), 128, 72, pattern_frame(128, 72, 0, 0));
  ASSERT_EQ(carried.size(), 1u);
  EXPECT_NEAR(carried[0].dx, 2, 0.25);
  EXPECT_EQ(estimate_motion(std::string(128 * 72, 'x'), 128, 72, std::string(128 * 72, 'x'))[0],
            (FrameShift{0, 0}));
}

TEST(StabAnalysis, SmoothingScoreAndRecord) {
  // A straight line passes the ends unbent; short series and no sigma come back as they are.
  const std::vector<double> line{0, 1, 2, 3, 4, 5, 6};
  const auto smoothed = gaussian_smooth(line, 2);
  for (std::size_t i = 0; i < line.size(); ++i) {
    EXPECT_NEAR(smoothed[i], line[i], 1e-9);
  }
  EXPECT_EQ(gaussian_smooth({3}, 2), std::vector<double>{3});
  EXPECT_EQ(gaussian_smooth(line, 0), line);
  EXPECT_EQ(shake_score(CameraPath{}, 30), 0);

  std::vector<FrameShift> shifts;
  for (int i = 0; i < 90; ++i) {
    shifts.push_back({(i % 2 == 0 ? 6.0 : -6.0), (i % 3 == 0 ? 3.0 : -1.5)});
  }
  const StabData full = full_stab_record(shifts, 256, 144, 30, false);
  EXPECT_TRUE(full.full);
  EXPECT_TRUE(full.apply);
  EXPECT_GE(full.shake, 0.25);
  EXPECT_GE(full.zoom, 1.02);
  EXPECT_LE(full.zoom, 1.1);
  ASSERT_EQ(full.dx.size(), 91u);
  ASSERT_EQ(full.dy.size(), 91u);
  for (std::size_t i = 0; i < full.dx.size(); ++i) {
    EXPECT_LE(std::abs(full.dx[i]), 0.04546);
    EXPECT_LE(std::abs(full.dy[i]), 0.04546);
  }
  // A still camera: applied only because the mode forces it, at the smallest zoom.
  const StabData still = full_stab_record(std::vector<FrameShift>(10), 256, 144, 30, true);
  EXPECT_TRUE(still.apply);
  EXPECT_EQ(still.shake, 0);
  EXPECT_EQ(still.zoom, 1.02);

  // The file reads back as the same record.
  const auto text = stab_json_text(full);
  EXPECT_TRUE(text.starts_with("{\"version\":1,\"shake\":")) << text;
  const auto parsed = nlohmann::json::parse(text);
  EXPECT_EQ(parsed["dx"].size(), 91u);
  EXPECT_EQ(parsed["dx"][5].get<float>(), full.dx[5]);
  EXPECT_EQ(stab_json_text(quick_stab_record(0.1234, 25)),
            "{\"version\":1,\"shake\":0.123,\"apply\":false,\"full\":false,\"zoom\":1,\"fps\":25,"
            "\"dx\":[],\"dy\":[]}");
}

class StabilizeTest : public RenderTest {
 protected:
  // `clip` imported into the project as the source `kSourceId`.
  fs::path import(const fs::path& clip, std::string original = {}) {
    const fs::path folder = media::media_source_dir(project(), kSourceId);
    fs::create_directories(folder);
    media::Manifest manifest;
    manifest.hash = std::string(kSourceId);
    manifest.original_path = original.empty() ? clip.string() : original;
    manifest.info = media::probe_media(clip, core::CancelFlag()).value();
    EXPECT_TRUE(media::write_source_manifest(folder, manifest));
    return folder;
  }

  core::Result<StabilizeResult> stabilize(std::string_view mode,
                                          std::string_view hash = kSourceId) {
    return stabilize_source(project(), hash, mode, testing::job_context("stab-test", events_));
  }

  std::shared_ptr<testing::ProgressSink> events_ = std::make_shared<testing::ProgressSink>();
};

TEST_F(StabilizeTest, ShakyClipGetsAFullTrackAndIsAnsweredFromIt) {
  const fs::path clip = dir() / "shaky.mp4";
  media::testing::run_real_ffmpeg({"-f", "lavfi", "-i",
                                   "testsrc2=size=400x300:rate=30:duration=3,"
                                   "crop=320:240:x='40+14*sin(n*2.1)':y='30+10*sin(n*1.3)'",
                                   "-c:v", "libx264", "-pix_fmt", "yuv420p", clip.string()});
  const fs::path folder = import(clip);
  const auto result = stabilize("auto");
  ASSERT_TRUE(result) << result.error().message << " " << result.error().detail.value_or("");
  EXPECT_TRUE(result->apply);
  EXPECT_TRUE(result->full);
  EXPECT_FALSE(result->cached);
  EXPECT_GE(result->zoom, 1.02);
  EXPECT_LE(result->zoom, 1.10);
  const auto stored = read_stab_data(folder);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->apply);
  EXPECT_EQ(stored->fps, 30);
  EXPECT_EQ(stored->dx.size(), 90u);
  EXPECT_EQ(stored->zoom, result->zoom);
  // Progress: measuring, the full analysis, its chunk, done.
  const auto events = events_->events();
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(events[0]["message"], "กำลังวัดการสั่นของภาพ");
  EXPECT_EQ(events[1]["pct"], 10);
  EXPECT_EQ(events[1]["message"], "กำลังกันสั่น");
  EXPECT_EQ(events.back()["phase"], "done");

  // A second call reads the file and measures nothing.
  fake().reset();
  const auto again = stabilize("on");
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->cached);
  EXPECT_TRUE(again->apply);
  EXPECT_EQ(again->shake, result->shake);
  EXPECT_TRUE(fake().runs_of("ffmpeg").empty());
}

TEST_F(StabilizeTest, SteadyClipInAutoGetsTheQuickRecord) {
  const auto clip = media::testing::make_clip(
      dir() / "steady.mp4",
      {.width = 320, .height = 180, .seconds = 2, .rate = 25, .audio = false});
  const fs::path folder = import(clip);
  const auto result = stabilize("auto");
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_FALSE(result->apply);
  EXPECT_FALSE(result->full);
  EXPECT_FALSE(result->cached);
  EXPECT_EQ(result->zoom, 1);
  EXPECT_LT(result->shake, 0.25);
  const auto stored = read_stab_data(folder);
  ASSERT_TRUE(stored);
  EXPECT_FALSE(stored->full);
  EXPECT_TRUE(stored->dx.empty());
  // A clip of 2 s is sampled once, over its whole length.
  EXPECT_EQ(fake().runs_of("ffmpeg").size(), 1u);

  const auto cached = stabilize("auto");
  ASSERT_TRUE(cached);
  EXPECT_TRUE(cached->cached);
  EXPECT_FALSE(cached->apply);
  // "on" analyses the whole clip and replaces the quick file with a full one.
  const auto forced = stabilize("on");
  ASSERT_TRUE(forced) << forced.error().message;
  EXPECT_TRUE(forced->apply);
  EXPECT_TRUE(forced->full);
  EXPECT_FALSE(forced->cached);
  EXPECT_TRUE(read_stab_data(folder)->full);
  // Nothing but the record in the folder besides the manifest: no temporary file is left.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"source.json", "stab.json"}));
}

TEST_F(StabilizeTest, Refusals) {
  EXPECT_EQ(check_stabilize_mode("On").error().message, "mode ต้องเป็น on หรือ auto");
  EXPECT_TRUE(check_stabilize_mode("auto"));
  for (const std::string& hash : std::vector<std::string>{
           "0123456789ABCDEF0123456789abcdef", std::string(31, 'a'), std::string(33, 'a')}) {
    const auto refused = stabilize("on", hash);
    ASSERT_FALSE(refused);
    EXPECT_STREQ(refused.error().code, "invalid_request");
    EXPECT_EQ(refused.error().message, "hash ไม่ถูกต้อง");
  }
  auto refused = stabilize("on");
  EXPECT_STREQ(refused.error().code, "not_found");
  EXPECT_EQ(refused.error().message, "ไม่พบไฟล์นี้ในโปรเจกต์");

  const auto short_clip = media::testing::make_clip(dir() / "short.mp4", {.seconds = 0.4});
  import(short_clip);
  refused = stabilize("on");
  EXPECT_EQ(refused.error().message, "กันสั่นใช้ได้กับคลิปวิดีโอ");
  const auto photo_clip = media::testing::make_clip(dir() / "photo.mp4", {.seconds = 2});
  import(photo_clip, (dir() / "photo.PNG").string());
  refused = stabilize("auto");
  EXPECT_EQ(refused.error().message, "กันสั่นใช้ได้กับคลิปวิดีโอ");
  const auto sound = media::testing::make_wav(dir() / "tone.wav", 2);
  import(sound);
  refused = stabilize("auto");
  EXPECT_EQ(refused.error().message, "กันสั่นใช้ได้กับคลิปวิดีโอ");
  // The imported file gone.
  const auto moved = media::testing::make_clip(dir() / "moved.mp4", {.seconds = 2});
  import(moved);
  fs::remove(moved);
  refused = stabilize("auto");
  EXPECT_STREQ(refused.error().code, "not_found");
  EXPECT_EQ(refused.error().message, "ไม่พบไฟล์ " + moved.string());
  EXPECT_FALSE(fs::exists(media::media_source_dir(project(), kSourceId) / "stab.json"));
}

}  // namespace
}  // namespace zorvik::render
