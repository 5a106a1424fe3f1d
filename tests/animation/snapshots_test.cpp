// Stills of a short rendered animation taken with real ffmpeg: a time in the last frame, at the
// end or far past it (up to the largest finite number) gives the last frame, never an empty
// picture over the earlier still.
#include "animation/sources.hpp"

#include "core/scoped_temp_folder.hpp"
#include "core/subprocess.hpp"
#include "media/tool_location.hpp"
#include "storage/data_dir.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>

namespace zorvik::animation {
namespace {

namespace fs = std::filesystem;
using zorvik::testing::ScopedTempFolder;

bool run_ffmpeg_for_test(std::vector<std::string> args, std::string* output = nullptr) {
  core::SubprocessOptions options;
  options.program = media::ffmpeg_path().value().string();
  options.args = std::move(args);
  options.stdout_options = core::OutputOptions::captured();
  auto ran = core::run(std::move(options));
  if (!ran || !ran->success()) {
    return false;
  }
  if (output != nullptr) {
    *output = ran->stdout_text;
  }
  return true;
}

// The centre pixel of a picture, or zeros when it cannot be decoded.
std::array<int, 3> still_centre(const fs::path& picture) {
  std::string bytes;
  if (!run_ffmpeg_for_test({"-hide_banner", "-loglevel", "error", "-i", picture.string(), "-vf",
                            "crop=2:2:iw/2:ih/2", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
                           &bytes) ||
      bytes.size() < 3) {
    return {0, 0, 0};
  }
  return {static_cast<unsigned char>(bytes[0]), static_cast<unsigned char>(bytes[1]),
          static_cast<unsigned char>(bytes[2])};
}

class AnimationStills : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", (temp_.path() / "data").c_str(), 1);
    storage::forget_projects_root_for_testing();
    project_ = temp_.path() / "data" / "com.velquorin.zorvik" / "projects" / "p1";
    fs::create_directories(project_ / "animations");
  }
  void TearDown() override { storage::forget_projects_root_for_testing(); }

  ScopedTempFolder temp_;
  fs::path project_;
};

TEST_F(AnimationStills, TimesInTheLastFrameOrPastTheEndGiveTheLastFrame) {
  // 20 frames at 30 fps: red, and blue in the last one only.
  const fs::path video = project_ / "animations" / "short-01.mp4";
  ASSERT_TRUE(run_ffmpeg_for_test(
      {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "color=c=red:s=64x48:r=30", "-vf",
       "geq=r='if(eq(N,19),0,255)':g=0:b='if(eq(N,19),255,0)'", "-frames:v", "20", "-c:v",
       "libx264", "-pix_fmt", "yuv420p", video.string()}));
  // An earlier still under the first name is replaced only by a real picture.
  std::ofstream(project_ / "animations" / "short-01-q0.jpg") << "earlier";

  const double length = 20.0 / 30.0;
  const auto stills = animation_snapshots(project_.string(), "animations/short-01.mp4",
                                          {0.97 * length, length, 5 * length, 0.1});
  ASSERT_TRUE(stills) << stills.error().message << " " << stills.error().detail.value_or("");
  ASSERT_EQ(stills->size(), 4u);
  const std::array<int, 3> blue = {0, 0, 255};
  const std::array<int, 3> red = {255, 0, 0};
  for (std::size_t n = 0; n < stills->size(); ++n) {
    const fs::path still = (*stills)[n];
    EXPECT_EQ(still.filename(), "short-01-q" + std::to_string(n) + ".jpg");
    ASSERT_GT(fs::file_size(still), 0u) << still;
    const auto centre = still_centre(still);
    const auto& expected = n < 3 ? blue : red;
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(centre[c], expected[c], 24) << still << " channel " << c;
    }
  }
  // The largest finite time is past the end too.
  const auto latest = animation_snapshots(project_.string(), "animations/short-01.mp4", {1e308});
  ASSERT_TRUE(latest) << latest.error().message << " " << latest.error().detail.value_or("");
  ASSERT_EQ(latest->size(), 1u);
  const auto centre = still_centre(latest->front());
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(centre[c], blue[c], 24) << "channel " << c;
  }
  for (const auto& entry : fs::directory_iterator(project_ / "animations")) {
    EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace zorvik::animation
