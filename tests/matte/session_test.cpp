// The engine loaded from libonnxruntime.so.1 and driven through the slots this program declares:
// sessions built on tiny models the test writes, the recurrent step run frame after frame in both
// precisions, and the errors of broken models and of the missing GPU provider.
#include "matte/session.hpp"
#include "core/atomic_file.hpp"
#include "core/scoped_temp_folder.hpp"
#include "matte/onnx_api.hpp"
#include "matte/rvm_step.hpp"
#include "matte/tiny_onnx.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace zorvik::matte {
namespace {

namespace fs = std::filesystem;
using testing::TinyModel;
using testing::TinyModelKind;

// Width and height differ so that swapped axes show up in a shape or a pixel position. A frame has
// 24 pixels, or 72 colour bytes.
constexpr std::uint32_t kWidth = 6;
constexpr std::uint32_t kHeight = 4;

class SessionTest : public ::testing::Test {
 protected:
  fs::path model(const TinyModel& tiny, std::string name = "model.onnx") const {
    return testing::write_tiny_onnx_model(temp_.path() / name, tiny);
  }
  zorvik::testing::ScopedTempFolder temp_;
};

// One step on a frame whose pixels are byte values i, i+1, i+2: the colour and alpha bytes.
struct StepBytes {
  std::vector<std::uint8_t> rgba;
};

// Runs one frame through the same stages as a job: interleaved bytes to planes, planes into the
// session's input, the step, then the outputs back to RGBA bytes. Failures come back as text so
// that tests can compare the wording, and states is replaced only after a successful step.
std::expected<StepBytes, std::string> step_once(MatteSession& session, HiddenState& states) {
  auto slot = rvm_frame_tensor(session, kWidth, kHeight);
  if (!slot) {
    return std::unexpected(slot.error());
  }
  std::vector<std::uint8_t> rgb(3 * kWidth * kHeight);
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    // Values wrap at 256, so byte 29 is 261 - 256 = 5. Steps of 9 make neighbouring channels
    // differ, which exposes swapped ones.
    rgb[i] = static_cast<std::uint8_t>(i * 9);
  }
  FrameTensorBuffer frame;
  // The buffer must have the session's precision, since the copy below is made of raw bytes: 72
  // values take 144 bytes as half floats and 288 as floats.
  frame.assign(session.fp16, slot->count);
  rgb24_to_planar(rgb, frame);
  std::memcpy(slot->data, frame.data(), frame.bytes());
  OutputPair pair;
  // The outputs arrive as views, so they are copied into pair inside the callback. A text returned
  // from it makes the step fail with that text.
  auto next = rvm_step(session, states, 0.25f, [&](const TensorView& fgr, const TensorView& pha) {
    return copy_outputs(fgr, pha, kWidth, kHeight, pair);
  });
  if (!next) {
    return std::unexpected(next.error());
  }
  states = std::move(*next);
  StepBytes out;
  planar_to_rgba(pair.fgr, pair.pha, out.rgba);
  // The test model hands the frame back as its foreground, so red and blue must survive the trip
  // unchanged in either precision.
  for (std::size_t i = 0; i < kWidth * kHeight; ++i) {
    EXPECT_EQ(out.rgba[4 * i], rgb[3 * i]);
    EXPECT_EQ(out.rgba[4 * i + 2], rgb[3 * i + 2]);
  }
  return out;
}

TEST_F(SessionTest, TheEngineLoadsWithTheApiVersionThisProgramSpeaks) {
  const auto api = onnx::api();
  ASSERT_TRUE(api) << api.error();
  EXPECT_TRUE(std::string((*api)->version).starts_with("1.")) << (*api)->version;
}

TEST_F(SessionTest, RecurrentStepsCarryTheStateInBothPrecisions) {
  for (const bool fp16 : {false, true}) {
    SCOPED_TRACE(fp16 ? "fp16" : "fp32");
    const auto path = model({.fp16 = fp16}, fp16 ? "tiny_fp16.onnx" : "tiny_fp32.onnx");
    auto session = matte_build_session(path, DeviceMode::cpu, fp16);
    ASSERT_TRUE(session) << session.error();
    EXPECT_EQ((*session)->provider, "cpu");
    EXPECT_EQ((*session)->fp16, fp16);
    // No input exists until rvm_frame_tensor is called, which step_once does first.
    EXPECT_FALSE((*session)->source_tensor);
    auto states = rvm_initial_states(**session);
    ASSERT_TRUE(states) << states.error();
    // Three steps: alpha 0, then the state raised by a quarter each time.
    for (const std::uint8_t alpha : {0, 64, 128}) {
      auto bytes = step_once(**session, *states);
      ASSERT_TRUE(bytes) << bytes.error();
      EXPECT_EQ(bytes->rgba[3], alpha);
      // The last pixel is checked too, so a plane filled only in part is noticed.
      EXPECT_EQ(bytes->rgba[4 * (kWidth * kHeight - 1) + 3], alpha);
    }
  }
}

TEST_F(SessionTest, TheGpuIsRefusedHereAndTheAutomaticModeFallsBackToTheCpu) {
  const auto path = model({});
  // An explicit request for the GPU fails with the reason, whereas the automatic mode below turns
  // the same reason into a warning and goes on.
  const auto gpu = matte_build_session(path, DeviceMode::gpu, false);
  ASSERT_FALSE(gpu);
  EXPECT_EQ(gpu.error(), "directml: DirectML is not supported in this build of ONNX Runtime");
  ::testing::internal::CaptureStderr();
  const auto automatic = matte_build_session(path, DeviceMode::automatic, false);
  // The capture ends before the assertion, which could leave the test with stderr still
  // redirected.
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(automatic) << automatic.error();
  EXPECT_EQ((*automatic)->provider, "cpu");
  EXPECT_NE(
      said.find("[matte] warning: directml unavailable, using CPU: DirectML is not supported"),
      std::string::npos)
      << said;
}

TEST_F(SessionTest, BrokenModelsFailWithTheirReason) {
  const fs::path missing = temp_.path() / "none.onnx";
  const auto cpu = matte_build_session(missing, DeviceMode::cpu, false);
  ASSERT_FALSE(cpu);
  EXPECT_NE(cpu.error().find(missing.string()), std::string::npos) << cpu.error();

  const fs::path corrupt = temp_.path() / "corrupt.onnx";
  testing::write_tiny_onnx_model(corrupt);
  {
    // The first 40 bytes are those of a real model, so the engine meets a plausible start before
    // the data breaks off.
    std::string bytes = testing::tiny_onnx_model().substr(0, 40) + "\x01\x02\xff not a model";
    ASSERT_TRUE(core::write_file_replace(corrupt, bytes));
  }
  const auto broken = matte_build_session(corrupt, DeviceMode::cpu, false);
  ASSERT_FALSE(broken);
  // The wording belongs to the engine, so the test asks only that there is a reason.
  EXPECT_FALSE(broken.error().empty());

  auto narrow = matte_build_session(model({.kind = TinyModelKind::fgr_one_column}, "narrow.onnx"),
                                    DeviceMode::cpu, false);
  // The session builds, because the output's shape is compared with the frame only when a step
  // copies it. The shape reads batch, channels, height, width, so the last 1 stands where the
  // width 6 belongs.
  ASSERT_TRUE(narrow) << narrow.error();
  auto states = rvm_initial_states(**narrow);
  ASSERT_TRUE(states);
  const auto refused = step_once(**narrow, *states);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "fgr shape [1,3,4,1], expected [1,3,4,6]");

  auto lacking = matte_build_session(model({.kind = TinyModelKind::no_r4o}, "no_r4o.onnx"),
                                     DeviceMode::cpu, false);
  // A missing output is likewise found by the step and not while the session is built.
  ASSERT_TRUE(lacking) << lacking.error();
  auto lacking_states = rvm_initial_states(**lacking);
  ASSERT_TRUE(lacking_states);
  const auto missing_output = step_once(**lacking, *lacking_states);
  ASSERT_FALSE(missing_output);
  EXPECT_EQ(missing_output.error(), "model has no output r4o");
}

TEST_F(SessionTest, StepsRefuseAMissingFrameAndAWrongStateCount) {
  auto session = matte_build_session(model({}), DeviceMode::cpu, false);
  ASSERT_TRUE(session) << session.error();
  auto states = rvm_initial_states(**session);
  ASSERT_TRUE(states);
  const auto none = [](const TensorView&, const TensorView&) {
    return std::optional<std::string>();
  };
  // The step takes its frame from the tensor that rvm_frame_tensor prepares, so calling it before
  // that is refused.
  EXPECT_EQ(rvm_step(**session, *states, 1.0f, none).error(), "input() was not called");
  ASSERT_TRUE(rvm_frame_tensor(**session, kWidth, kHeight));
  // The frame now exists, so the state count is what fails. Without this check a recurrent input
  // would go unfed.
  states->pop_back();
  EXPECT_EQ(rvm_step(**session, *states, 1.0f, none).error(), "3 recurrent states, expected 4");
}

TEST(SessionPlacementTest, PlacementLinesAreCounted) {
  struct Case {
    std::vector<std::string> lines;
    std::optional<NodePlacement> placement;
  };
  // The pair holds the nodes on other providers and then those on the CPU, so [X] counts in the
  // first. A line with a missing bracket, other wording or no number adds nothing, and if no line
  // can be read the answer is empty, not a pair of zeros.
  const Case cases[] = {
      {{" Node(s) placed on [DmlExecutionProvider]. Number of nodes: 180",
        " Node(s) placed on [CPUExecutionProvider]. Number of nodes: 12"},
       NodePlacement{180, 12}},
      {{"Node(s) placed on [DmlExecutionProvider]. Number of nodes: 190."}, NodePlacement{190, 0}},
      {{"Node(s) placed on [DmlExecutionProvider]. Number of nodes: many"}, std::nullopt},
      {{"Node(s) placed on [CPUExecutionProvider. Number of nodes: 3"}, std::nullopt},
      {{" All nodes placed on [CPUExecutionProvider]. Number of nodes: 40"}, std::nullopt},
      {{"Node(s) placed on [X]. Number of nodes: +4", "Node(s) placed on [X]: -1"},
       NodePlacement{4, 0}},
      {{}, std::nullopt},
  };
  for (const auto& item : cases) {
    EXPECT_EQ(count_placement(item.lines), item.placement) << ::testing::PrintToString(item.lines);
  }
  // The names are matched by exact case: "Info" is not recognised and gets 3, the level used when
  // nothing is set.
  EXPECT_EQ(engine_log_level(std::nullopt), 3);
  EXPECT_EQ(engine_log_level("verbose"), 0);
  EXPECT_EQ(engine_log_level("fatal"), 4);
  EXPECT_EQ(engine_log_level("Info"), 3);
}

TEST(SessionPlacementTest, TheLogCallbackKeepsPlacementLinesAndShowsErrors) {
  LogCollector log;
  ::testing::internal::CaptureStderr();
  // Three levels, three outcomes: the placement line is kept but not printed, the warning is
  // neither kept nor printed, and the error is printed but not kept.
  collect_engine_log(log, 0, " Node(s) placed on [CPUExecutionProvider]. Number of nodes: 2");
  collect_engine_log(log, 2, "a warning");
  collect_engine_log(log, 3, "broken");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[matte] error: onnxruntime: broken\n");
  EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
}  // namespace zorvik::matte
