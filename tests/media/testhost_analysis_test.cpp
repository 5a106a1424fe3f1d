// Proxies and source analyses end to end through the real zorvik-testhost, on a generated clip
// imported by the host itself.
#include "core/scoped_temp_folder.hpp"
#include "fakes/testhost_process.hpp"
#include "media/media_fixtures.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Unwraps a successful answer. A refused one records a test failure with the whole reply and
// yields its value or null; an ASSERT cannot be used because it needs a function returning void.
// Calls that are expected to fail read the answer directly instead.
json value_of(const json& answer) {
  EXPECT_EQ(answer.value("ok", false), true) << answer.dump();
  return answer.value("value", json());
}

TEST(TesthostAnalysisTest, ProxyAndAnalysesOfAnImportedClip) {
  const zorvik::testing::ScopedTempFolder temp;
  const auto clip =
      testing::make_clip(temp.path() / "clip.mp4", {.width = 320, .height = 180, .seconds = 2});
  auto started = fakes::TestHostProcess::start({.program = ZORVIK_TESTHOST_PATH});
  ASSERT_TRUE(started) << started.error();
  const auto& host = **started;
  const fs::path project = host.data_dir() / "projects" / "project";
  fs::create_directories(project);
  std::ofstream(project / "project.json") << "{}";  // a project of the root, as the store keeps one

  const auto imported = value_of(
      host.invoke("media_import", {{"projectDir", project.string()}, {"paths", {clip.string()}}}));
  const std::string hash = imported[0]["media"]["hash"];
  const json source = {{"projectDir", project.string()}, {"hash", hash}};

  // The baseline before any proxy exists. The cap is 5 GiB, 5 x 1024^3 bytes, which needs a 64-bit
  // literal.
  EXPECT_EQ(value_of(host.invoke("media_proxy_usage")),
            json({{"files", 0}, {"bytes", 0}, {"capBytes", 5368709120ull}}));
  // A copy, so that source keeps only the project and hash and can be reused without a tier or
  // job.
  auto proxy_args = source;
  proxy_args["tier"] = "quick";
  proxy_args["jobId"] = "proxy-e2e";
  const auto proxy = value_of(host.invoke("media_proxy", proxy_args));
  // A light source asked for the quick tier gets its full proxy at once.
  EXPECT_EQ(proxy["tier"], "full");
  EXPECT_EQ(proxy["cached"], false);
  EXPECT_EQ(proxy["width"], 320);
  EXPECT_EQ(proxy["height"], 180);
  EXPECT_TRUE(proxy["hwaccel"].is_null());
  const fs::path proxy_file = proxy["path"].get<std::string>();
  EXPECT_TRUE(fs::is_regular_file(proxy_file));
  EXPECT_EQ(proxy["size"], fs::file_size(proxy_file));
  // Asked again without a tier, the host answers with the proxy just made, and the usage below
  // still counts one file.
  EXPECT_EQ(value_of(host.invoke("media_proxy", source))["cached"], true);
  EXPECT_EQ(value_of(host.invoke("media_proxy_usage"))["files"], 1);

  const auto energy = value_of(host.invoke("media_speech_energy", source));
  EXPECT_EQ(energy["version"], 1);
  EXPECT_EQ(energy["hash"], hash);
  // Two seconds give about 200 frames, one for each 10 ms; the tolerance allows for a few frames
  // more or less at the ends.
  EXPECT_NEAR(energy["frames"].get<double>(), 200, 3);

  const auto stats = value_of(host.invoke(
      "media_audio_stats",
      {{"projectDir", project.string()}, {"path", proxy_file.string()}, {"durationSec", 2}}));
  EXPECT_TRUE(stats["lufs"].is_number()) << stats.dump();
  EXPECT_TRUE(stats["truePeak"].is_number());
  // The original clip lies outside the project folder, so the path is refused although the file
  // exists and is readable.
  const auto outside =
      host.invoke("media_audio_stats", {{"projectDir", project.string()}, {"path", clip.string()}});
  EXPECT_EQ(outside["error"]["code"], "invalid_request");

  const auto scan = value_of(host.invoke("media_visual_scan", source));
  // The scan reads the proxy because one was made above; the order of these calls matters. Four
  // samples a second over two seconds give the eight expected below.
  EXPECT_EQ(scan["input"], "proxy");
  ASSERT_EQ(scan["samples"].size(), 8u);
  for (const auto& sample : scan["samples"]) {
    EXPECT_TRUE(sample.contains("blur")) << sample.dump();
  }
  EXPECT_TRUE(fs::is_regular_file(proxy_file.parent_path() / "visual_scan.json"));

  // Refusals keep the AppError shape.
  std::string upper = hash;
  // An upper-case hash is malformed and is refused as invalid_request, before the question of
  // whether such a source exists. The well-formed but unknown hash below gets a different code.
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  const auto refused =
      host.invoke("media_proxy", {{"projectDir", project.string()}, {"hash", upper}});
  EXPECT_EQ(refused["error"], json({{"code", "invalid_request"}, {"message", "รหัสไฟล์ไม่ถูกต้อง"}}));
  const json unknown = {{"projectDir", project.string()},
                        {"hash", "0123456789abcdef0123456789abcdef"}};
  EXPECT_EQ(host.invoke("media_proxy", unknown)["error"]["code"], "not_imported");
  EXPECT_EQ(host.invoke("media_speech_energy", unknown)["error"]["code"], "not_imported");
  // The scan reports an unknown source as not_found, where the proxy and energy commands say
  // not_imported.
  EXPECT_EQ(host.invoke("media_visual_scan", unknown)["error"]["code"], "not_found");

  // Comes last because it deletes the proxy that the checks above rely on. It takes no project,
  // and its count matches the one file made here.
  const auto cleared = value_of(host.invoke("media_proxy_clear"));
  EXPECT_EQ(cleared["files"], 1);
  EXPECT_FALSE(fs::exists(proxy_file));
  EXPECT_EQ(value_of(host.invoke("media_proxy_usage"))["bytes"], 0);
}

}  // namespace
}  // namespace zorvik::media
