// The matting job end to end on generated clips: real ffmpeg decoding and encoding, the real
// engine running a tiny model set through ZORVIK_MATTE_MODEL, the files it leaves, and the
// failures of the decoder (cut short, empty, hung) and of cancellation.
#include "core/jobs.hpp"
#include "fakes/fake_https_server.hpp"
#include "matte/matte_job.hpp"
#include "matte/matte_test_support.hpp"
#include "matte/matte_texts.hpp"
#include "matte/model_files.hpp"
#include "matte/test_models.hpp"
#include "matte/tiny_onnx.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include <cmath>
#include <thread>

namespace zorvik::matte {
namespace {

namespace fs = std::filesystem;
using media::testing::FakeBehaviour;
using media::testing::ScopedEnv;

// Fixture that runs the matting job with the tiny model written to the test's own folder, so no
// model has to be downloaded.
class MatteRunTest : public testing::MatteTest {
 protected:
  void SetUp() override {
    MatteTest::SetUp();
    model_ = testing::write_tiny_onnx_model(dir() / "tiny.onnx");
    // The member keeps the variable set until the fixture is destroyed; a local would go at the
    // end of SetUp.
    model_env_ = std::make_unique<ScopedEnv>("ZORVIK_MATTE_MODEL", model_.string());
    matte_init_model_dir();
  }

  // Times are in seconds of the source. The default flag belongs to no source that could set it,
  // so a run is cancelled only when a test passes a flag of its own.
  core::Result<MatteResult> run(const fs::path& clip, double start, double end,
                                const core::CancelFlag& cancel = core::CancelFlag()) {
    return matte_run(project(), {.source = clip, .start = start, .end = end, .options = {}},
                     media::matte_job_progress(log_.reporter()), cancel);
  }

  // Nothing of an unfinished run is left in the matte folder.
  void expect_no_output() const {
    const fs::path folder = project() / "matte";
    // A run that failed before it created the folder has left nothing either.
    if (!fs::exists(folder)) {
      return;
    }
    for (const auto& entry : fs::directory_iterator(folder)) {
      // A non-fatal failure, so the loop goes on and names each leftover file.
      ADD_FAILURE() << "left behind: " << entry.path();
    }
  }

  fs::path model_;
  std::unique_ptr<ScopedEnv> model_env_;
  testing::ProgressLog log_;
};

// The ordered type keeps the keys as they stand in the file; plain nlohmann::json would sort them,
// and the order could not be tested.
std::vector<std::string> keys_of(const nlohmann::ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) {
    keys.push_back(item.key());
  }
  return keys;
}

TEST_F(MatteRunTest, CutsOutAClipAsColourAndAlphaAndReusesIt) {
  const auto clip = media::testing::make_clip(
      dir() / "clip.mp4", {.width = 160, .height = 90, .seconds = 2, .rate = 30, .audio = false});
  ::testing::internal::CaptureStderr();
  const auto result = run(clip, 0, 2);
  // Taken back before the first assertion: an ASSERT returns from the test at once and would leave
  // the capture open for the tests after it.
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(result) << result.error().code << " " << result.error().message << " "
                      << result.error().detail.value_or("");
  // A build without DirectML goes to the CPU from the start: no GPU attempt to fall back from.
  EXPECT_EQ(said.find("GPU unavailable"), std::string::npos) << said;
  EXPECT_TRUE(matte_gpu_unavailable());
  EXPECT_EQ(result->provider, "cpu");
  EXPECT_EQ(result->precision, "fp32");
  // Two seconds at 30 frames a second.
  EXPECT_EQ(result->frames, 60u);
  EXPECT_EQ(result->width, 160u);
  EXPECT_EQ(result->height, 90u);
  EXPECT_EQ(result->fps, 30);
  EXPECT_EQ(result->downsample_ratio, 1.0);
  EXPECT_FALSE(result->cached);
  EXPECT_FALSE(result->hwaccel);
  EXPECT_EQ(result->key.size(), 24u);
  // The relative path uses a forward slash and names the same file as the full path below.
  EXPECT_EQ(result->rel_path, "matte/" + result->key + ".mov");
  const fs::path mov = project() / "matte" / (result->key + ".mov");
  EXPECT_EQ(result->path, mov.string());
  // The run's temporary output is gone once its file took the name.
  for (const auto& entry : fs::directory_iterator(project() / "matte")) {
    EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
  }

  // Stream 0 the colour, stream 1 the alpha, 60 frames each.
  const auto streams = testing::probe_streams(mov);
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams[0].codec, "h264");
  EXPECT_EQ(streams[0].pix_fmt, "yuv420p");
  // Stream 1 is encoded 4:0:0; Debian's decoder gives it back as yuv420p with neutral chroma.
  EXPECT_EQ(streams[1].codec, "h264");
  EXPECT_EQ(streams[0].frames, 60u);
  EXPECT_EQ(streams[1].frames, 60u);
  // The colour stream has to remain the source picture. 30 dB leaves room for lossy encoding but
  // not for a wrong or shifted picture.
  EXPECT_GE(testing::psnr_db(mov, clip), 30.0);
  // The model's alpha rises by a quarter a frame: 0, 64, 128, 191, then opaque.
  // Its grey values, as stored: the stream says it is full range, so grey is read unstretched.
  const std::string alpha = testing::decode_stream(mov, 1, "gray");
  const std::size_t pixels = 160 * 90;
  const std::size_t frame_bytes = pixels;
  // Grey is one byte a pixel, so a frame is 160 · 90 = 14,400 bytes and sixty frames are 864,000.
  ASSERT_EQ(alpha.size(), 60 * frame_bytes);
  // The steps are 0.25, 0.5 and 0.75 of 255, rounded, and the value then stays at 255. A frame
  // dropped or doubled at the start would put the means out of step with this list.
  const double expected[] = {0, 64, 128, 191, 255, 255, 255};
  for (std::size_t frame = 0; frame < 7; ++frame) {
    double sum = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
      // Plain char may be signed, and a grey of 191 would then be added as −65.
      sum += static_cast<unsigned char>(alpha[frame * frame_bytes + i]);
    }
    // The mean over the frame evens out the noise of the encoder, which single pixels would show.
    EXPECT_NEAR(sum / pixels, expected[frame], 3.0) << "frame " << frame;
  }

  // The sidecar, keys in their order.
  const auto sidecar = nlohmann::ordered_json::parse(
      testing::read_file(project() / "matte" / (result->key + ".json")));
  // The sidecar is compared key by key, so a key that is added, renamed or moved has to be changed
  // here as well.
  EXPECT_EQ(keys_of(sidecar),
            (std::vector<std::string>{"path", "relPath", "key", "cached", "width", "height", "fps",
                                      "frames", "start", "end", "downsampleRatio", "provider",
                                      "precision", "gpuNodes", "cpuNodes", "hwaccel", "inferFps",
                                      "speedFps", "elapsedSec"}));
  EXPECT_EQ(sidecar["frames"], 60);

  const auto events = log_.events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().phase, "download");
  EXPECT_EQ(events.front().message, std::string(texts::kPreparingModel));
  EXPECT_EQ(events.back().phase, "done");
  EXPECT_EQ(events.back().pct, 100);
  EXPECT_EQ(events.back().message, std::string(texts::kMatteDone));
  // The last frame is reported at 98 percent; the rest is kept for finishing the file, and 100
  // comes with "done".
  EXPECT_TRUE(std::ranges::any_of(events, [](const core::ProgressEvent& event) {
    return event.message == "กำลังตัดพื้นหลัง 60/60 เฟรม" && std::abs(event.pct - 98) < 0.01;
  }));

  // The same range again: the file is reused and no ffmpeg runs.
  fake().reset();
  // The end of 5 is cut to the clip's 2 seconds before the key is made. Both requests therefore
  // have the same key and find the same file.
  const auto again = run(clip, 0, 5);  // beyond the end: the end used is the clip's
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_TRUE(again->cached);
  EXPECT_EQ(again->key, result->key);
  EXPECT_EQ(again->path, result->path);
  EXPECT_TRUE(fake().runs_of("ffmpeg").empty());
  EXPECT_EQ(log_.events().back().message, std::string(texts::kMatteReused));
}

// The CPU model installed in the model folder and no network: the run needs nothing else.
class MatteModelFolderTest : public testing::MatteTest {};

TEST_F(MatteModelFolderTest, TheInstalledCpuModelIsEnoughWithoutANetwork) {
  matte_init_model_dir();
  fs::create_directories(*matte_model_dir());
  auto specs = matte_model_specs();
  const fs::path installed = testing::write_tiny_onnx_model(*matte_model_dir() / specs[0].file);
  // The record takes the tiny model's size, so that the installed file agrees with what its record
  // says.
  specs[0].size = fs::file_size(installed);
  // Both records' addresses lead to a fake that has gone: any download fails on the network.
  std::optional<fakes::FakeHttpsServer> gone;
  gone.emplace(std::vector<std::string>{"gone.test"});
  const fakes::ScopedTestRouting routing(*gone);
  gone.reset();
  for (auto& spec : specs) {
    spec.url = "https://gone.test/" + spec.file;
  }
  // Has to come before the run, which then sees the changed size and the unreachable addresses.
  testing::set_test_model_specs(specs);

  const auto clip = media::testing::make_clip(
      dir() / "clip.mp4", {.width = 160, .height = 90, .seconds = 1, .rate = 10, .audio = false});
  testing::ProgressLog log;
  const auto result = matte_run(project(), {.source = clip, .start = 0, .end = 1, .options = {}},
                                media::matte_job_progress(log.reporter()), core::CancelFlag());
  ASSERT_TRUE(result) << result.error().code << " " << result.error().message;
  EXPECT_EQ(result->provider, "cpu");
  EXPECT_EQ(result->precision, "fp32");
  EXPECT_EQ(result->frames, 10u);
  // The second record's file is still absent: the run finished without it.
  EXPECT_FALSE(fs::exists(*matte_model_dir() / specs[1].file));
}

// The picture is stored as 192 × 108 with a turn of 270 degrees in its metadata, so the upright
// size has the sides exchanged: 108 × 192.
TEST_F(MatteRunTest, ARotatedSourceComesOutUpright) {
  const auto clip = media::testing::make_rotated_clip(dir() / "phone.mp4", 192, 108, 270);
  const auto result = run(clip, 0, 0.5);
  ASSERT_TRUE(result) << result.error().message << " " << result.error().detail.value_or("");
  EXPECT_EQ(result->width, 108u);
  EXPECT_EQ(result->height, 192u);
  const auto streams = testing::probe_streams(result->path);
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams[0].width, 108u);
  EXPECT_EQ(streams[0].height, 192u);
  // ffmpeg turns the reference itself: only an upright cut-out matches it.
  EXPECT_GE(testing::psnr_db(result->path, clip), 30.0);
}

TEST_F(MatteRunTest, HardwareDecodingThatGivesNoFramesFallsBackToSoftware) {
  const auto clip = media::testing::make_clip(dir() / "clip.mp4", {.seconds = 1, .audio = false});
  // The fake ends with status 0 and prints nothing, so the fallback must be triggered by the
  // missing frames and not by an exit code.
  FakeBehaviour empty = FakeBehaviour::failing(0, "");
  // Commands without this argument are left to the real ffmpeg, so the retry in software gives the
  // clip's 25 frames.
  empty.only_with_arg = "-hwaccel";
  fake().behave("ffmpeg", empty);
  ::testing::internal::CaptureStderr();
  const auto result =
      matte_run_with_hwaccel(project(), {.source = clip, .start = 0, .end = 1, .options = {}},
                             media::matte_job_progress(log_.reporter()), core::CancelFlag(),
                             media::HwAccel{"vaapi", "/dev/dri/renderD128"});
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(result) << result.error().message << " " << result.error().detail.value_or("");
  EXPECT_FALSE(result->hwaccel);
  EXPECT_EQ(result->frames, 25u);
  EXPECT_NE(said.find("[matte] warning: hardware decoding failed, retrying in software"),
            std::string::npos);
}

// Two ways for a decoder to end too early: in the middle of a frame, which is an ffmpeg failure
// that names the reading step, and before the first frame, which is reported as a matting failure.
TEST_F(MatteRunTest, DecoderFailuresLeaveNoFileAndNoChild) {
  const auto clip = media::testing::make_clip(dir() / "clip.mp4", {.seconds = 1, .audio = false});
  struct Case {
    const char* name;
    FakeBehaviour behaviour;
    const char* code;
    std::string message_part;
    std::string detail_part;
  };
  // Three bytes are a single rgb24 pixel, far short of a whole frame.
  FakeBehaviour partial = FakeBehaviour::printing("abc");
  FakeBehaviour empty = FakeBehaviour::printing("");
  const Case cases[] = {
      {"partial frame", partial, "ffmpeg_failed", std::string(texts::kStepReadFrames),
       "partial frame"},
      {"no frames", empty, "matte_failed", std::string(texts::kNoFrames), ""},
  };
  // A copy of the case, because its behaviour is narrowed in the loop and the table is const.
  for (auto item : cases) {
    SCOPED_TRACE(item.name);
    // The decoder writes to pipe:1 and the encoder reads pipe:0, so this picks out the decoder.
    // The encoder stays real, and its unfinished file has to be removed by the run.
    item.behaviour.only_with_arg = "pipe:1";
    fake().behave("ffmpeg", item.behaviour);
    const auto result = run(clip, 0, 1);
    ASSERT_FALSE(result);
    EXPECT_STREQ(result.error().code, item.code);
    EXPECT_NE(result.error().message.find(item.message_part), std::string::npos)
        << result.error().message;
    // The case without frames has an empty detail_part, which find locates at position 0, so it
    // accepts whatever detail there is.
    EXPECT_NE(result.error().detail.value_or("").find(item.detail_part), std::string::npos)
        << result.error().detail.value_or("");
    expect_no_output();
  }
}

// A decoder that gives no data and does not end would block the run for good; the stall limit
// turns that into an error whose reason is "stalled".
TEST_F(MatteRunTest, AHungDecoderIsStoppedAfterTheStallLimit) {
  const auto clip = media::testing::make_clip(dir() / "clip.mp4", {.seconds = 1, .audio = false});
  // Set before the run, so that the hanging decoder is given up after ten seconds.
  const ScopedEnv stall("ZORVIK_FFMPEG_STALL_SECS", "10");
  FakeBehaviour hang;
  // The fake also starts a child process of its own. Stopping just the direct child would leave
  // that one running, which is why the whole process group is checked below.
  hang.mode = FakeBehaviour::Mode::hang_with_child;
  hang.only_with_arg = "pipe:1";
  fake().behave("ffmpeg", hang);
  const auto result = run(clip, 0, 1);
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().code, "ffmpeg_failed");
  EXPECT_STREQ(result.error().reason, "stalled");
  EXPECT_NE(result.error().message.find(texts::kStepReadFrames), std::string::npos);
  ASSERT_EQ(fake().child_pids().size(), 1u);
  EXPECT_TRUE(media::testing::process_group_ends(fake().child_pids()[0]));
  expect_no_output();
}

TEST_F(MatteRunTest, CancelStopsBothChildren) {
  const auto clip = media::testing::make_clip(dir() / "clip.mp4", {.seconds = 1, .audio = false});
  FakeBehaviour hang;
  hang.mode = FakeBehaviour::Mode::hang_with_child;
  hang.only_with_arg = "pipe:1";
  fake().behave("ffmpeg", hang);
  core::CancelSource source;
  // matte_run blocks this thread, so the flag is set from a second one. It first waits for the
  // fake's child to exist, so that the cancellation meets a decoder that is running and not a job
  // that has yet to start one.
  std::thread canceller([&] {
    if (fake().children_reach(1)) {
      source.set();
    }
  });
  const auto result = run(clip, 0, 1, source.flag());
  // Joined before the first assertion: an ASSERT that returned with the thread still joinable
  // would end the whole test program through std::terminate.
  canceller.join();
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().code, "cancelled");
  ASSERT_EQ(fake().child_pids().size(), 1u);
  EXPECT_TRUE(media::testing::process_group_ends(fake().child_pids()[0]));
  // A cancelled run has to clean up like a failed one: neither the temporary output nor a sidecar
  // may remain.
  expect_no_output();
}

}  // namespace
}  // namespace zorvik::matte
