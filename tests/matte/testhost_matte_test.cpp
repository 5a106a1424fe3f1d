// The matting commands end to end through the real zorvik-testhost: a generated clip imported,
// cut out with a tiny model named by ZORVIK_MATTE_MODEL, then previewed over a still.
#include "core/scoped_temp_folder.hpp"
#include "fakes/testhost_process.hpp"
#include "matte/tiny_onnx.hpp"
#include "media/media_fixtures.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorvik::matte {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Takes an ordered_json because plain nlohmann::json sorts its keys: with that type, a check of
// the order in which the host wrote its fields would compare sorted names.
std::vector<std::string> keys_of(const nlohmann::ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) {
    keys.push_back(item.key());
  }
  return keys;
}

TEST(TesthostMatteTest, SegmentAndPreviewAnImportedClip) {
  const zorvik::testing::ScopedTempFolder temp;
  // The length and rate fix a number asserted below: 2 seconds at 30 frames per second give the 60
  // frames expected of the segment.
  const auto clip = media::testing::make_clip(
      temp.path() / "clip.mp4",
      {.width = 160, .height = 90, .seconds = 2, .rate = 30, .audio = false});
  const auto model = testing::write_tiny_onnx_model(temp.path() / "tiny.onnx");
  // The model is named through the host's environment, so it must be written before the process
  // starts. The prepare hook makes the project folder, since ffmpeg below writes a picture into it
  // and does not create missing folders.
  auto started =
      fakes::TestHostProcess::start({.program = ZORVIK_TESTHOST_PATH,
                                     .temp_prefix = "matte-host",
                                     .environment = {{"ZORVIK_MATTE_MODEL", model.string()}},
                                     .prepare = [](const fs::path& data) {
                                       fs::create_directories(data / "projects" / "project");
                                     }});
  ASSERT_TRUE(started) << started.error();
  // The first star opens the result and the second the pointer in it; `started` keeps owning the
  // process, so it has to outlive this reference.
  const fakes::TestHostProcess& host = **started;
  const fs::path project = host.data_dir() / "projects" / "project";
  // The colour source has no end of its own, so the single frame limit is what makes ffmpeg stop
  // after one still.
  media::testing::run_real_ffmpeg({"-f", "lavfi", "-i", "color=c=green:s=320x180", "-frames:v", "1",
                                   (project / "broll.png").string()});

  const auto status = host.invoke_ordered("matte_status");
  ASSERT_EQ(status["ok"], true) << status.dump();
  EXPECT_EQ(keys_of(status["value"]),
            (std::vector<std::string>{"modelInstalled", "modelPath", "modelSizeMb", "modelLicense",
                                      "gpuProvider"}));
  EXPECT_EQ(status["value"]["modelInstalled"], true);
  EXPECT_EQ(status["value"]["modelPath"], model.string());

  const auto imported =
      host.invoke("media_import", {{"projectDir", project.string()}, {"paths", {clip.string()}}});
  ASSERT_EQ(imported["ok"], true) << imported.dump();
  // Later calls use the path the import reported, not the path of the generated clip.
  const std::string source = imported["value"][0]["media"]["path"];

  // The range 0 to 2 covers the whole clip. This call has to come first, since the repeat and the
  // preview below both expect to find its result.
  const auto segment = host.invoke_ordered("matte_segment", {{"projectDir", project.string()},
                                                             {"sourcePath", source},
                                                             {"start", 0},
                                                             {"end", 2},
                                                             {"jobId", "matte-e2e"}});
  ASSERT_EQ(segment["ok"], true) << segment.dump();
  const auto& result = segment["value"];
  // Just the number of fields is held here, so adding or removing one in the reply needs a change
  // to this line.
  EXPECT_EQ(keys_of(result).size(), 19u);
  EXPECT_EQ(result["frames"], 60);
  EXPECT_EQ(result["provider"], "cpu");
  EXPECT_EQ(result["cached"], false);
  EXPECT_TRUE(fs::is_regular_file(result["path"].get<std::string>()));

  // Another provider option is the same cut-out.
  const auto again = host.invoke("matte_segment", {{"projectDir", project.string()},
                                                   {"sourcePath", source},
                                                   {"start", 0},
                                                   {"end", 2},
                                                   {"options", {{"provider", "cpu"}}}});
  ASSERT_EQ(again["ok"], true) << again.dump();
  EXPECT_EQ(again["value"]["cached"], true);
  // An equal key shows that the provider does not enter into it; were it part of the key, the call
  // would miss the first result and cut the clip out again.
  EXPECT_EQ(again["value"]["key"], result["key"]);

  // Same clip and range as the accepted calls, so the refusal comes down to the negative maxSide.
  // The wording of the error is left free.
  const auto refused = host.invoke("matte_segment", {{"projectDir", project.string()},
                                                     {"sourcePath", source},
                                                     {"start", 0},
                                                     {"end", 2},
                                                     {"options", {{"maxSide", -1}}}});
  EXPECT_EQ(refused["ok"], false) << refused.dump();

  // The still is given by its bare file name although it lies in the project folder, so the host
  // has to find it from projectDir.
  const auto preview = host.invoke("matte_preview", {{"projectDir", project.string()},
                                                     {"request",
                                                      {{"sourcePath", source},
                                                       {"start", 0},
                                                       {"end", 2},
                                                       {"brollPath", "broll.png"},
                                                       {"width", 1080},
                                                       {"height", 1920},
                                                       {"fit", "fit"}}},
                                                     {"jobId", "matte-preview-e2e"}});
  ASSERT_EQ(preview["ok"], true) << preview.dump();
  // The preview is smaller than the size asked for but keeps its shape: 1080 × 1920 divided by 3
  // is 360 × 640.
  EXPECT_EQ(preview["value"]["width"], 360);
  EXPECT_EQ(preview["value"]["height"], 640);
  // True because matte_segment already cut out the same source and range; without that earlier
  // call there would be no matte to reuse.
  EXPECT_EQ(preview["value"]["matteCached"], true);
  EXPECT_TRUE(fs::is_regular_file(preview["value"]["path"].get<std::string>()));
}

}  // namespace
}  // namespace zorvik::matte
