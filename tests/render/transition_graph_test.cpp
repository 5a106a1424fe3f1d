// The transitions: their timing and filter texts, their placement on the frame grid, and every
// kind at both strengths rendered over a real cut by the real ffmpeg, changing the picture only
// around that cut.
#include "render/transition_graph.hpp"
#include "render/render_command.hpp"
#include "render/render_test_support.hpp"
#include "render/timeline.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace zorvik::render {
namespace {

namespace fs = std::filesystem;

TransitionCut cut(std::uint64_t at, TransitionKind kind,
                  TransitionStrength strength = TransitionStrength::subtle) {
  return TransitionCut{at, kind, strength};
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(TransitionGraph, TimingByKindAndStrength) {
  EXPECT_EQ(transition_span_frames(TransitionKind::punch, TransitionStrength::subtle, 30),
            (TransitionSpan{0, 9}));
  EXPECT_EQ(transition_span_frames(TransitionKind::zoom, TransitionStrength::strong, 25),
            (TransitionSpan{4, 7}));
  // 29.97 is snapped to 30000/1001 first.
  EXPECT_EQ(transition_span_frames(TransitionKind::fadewhite, TransitionStrength::strong, 29.97),
            (TransitionSpan{9, 12}));
  // A tail never rounds below one frame.
  EXPECT_EQ(transition_span_frames(TransitionKind::whip, TransitionStrength::subtle, 2),
            (TransitionSpan{0, 1}));
  EXPECT_EQ(enable_between_frames(-3, 2, 30), "enable='between(t,-0.11667,0.08333)'");
}

TEST(TransitionGraph, SubtlePunchAtFrameThreeHundred) {
  const auto filters = transition_filters({cut(300, TransitionKind::punch)}, 1080, 1920, 30);
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_TRUE(contains(filters[0],
                       "x0='st(2,(in-1)/(30)-10);st(0,if(lt(ld(2),0),1,1+0.08*pow(1-min(1,ld(2)/"
                       "0.3),3)));0.5*W*(1-1/ld(0))+0'"))
      << filters[0];
  EXPECT_TRUE(
      filters[0].ends_with(":interpolation=cubic:eval=frame:enable='between(t,9.98333,10.28333)'"))
      << filters[0];
}

TEST(TransitionGraph, StagesAndTheirPads) {
  // Two subtle dissolves share one blend of 6 frames; a strong one blends 10 in a group of its
  // own, the groups in ascending length.
  std::string cur = "[0:v]";
  auto statements = transition_statements(
      cur,
      {cut(40, TransitionKind::fade), cut(90, TransitionKind::fade, TransitionStrength::strong),
       cut(140, TransitionKind::fade)},
      160, 90, 30);
  ASSERT_EQ(statements.size(), 6u);
  EXPECT_EQ(statements[0], "[0:v]format=yuv420p,split=2[fdm0][fds0]");
  EXPECT_EQ(statements[1], "[fds0]tmix=frames=6[fdx0]");
  EXPECT_EQ(statements[2],
            "[fdm0][fdx0]overlay=0:0:enable='between(t,1.31667,1.48333)+between(t,4.65,4.81667)'"
            ":eof_action=pass[fdo0]");
  EXPECT_EQ(statements[4], "[fds1]tmix=frames=10[fdx1]");
  // Only dissolves and leaks: no effect chain.
  EXPECT_EQ(cur, "[fdo1]");

  // At 5 frames per second a subtle dissolve still blends 2 frames.
  cur = "[x]";
  statements = transition_statements(cur, {cut(10, TransitionKind::fade)}, 160, 90, 5);
  EXPECT_EQ(statements[1], "[fds0]tmix=frames=2[fdx0]");

  // A leak at frame 2 with a lead of 5 frames starts at frame -3.
  cur = "[x]";
  statements = transition_statements(cur, {cut(2, TransitionKind::leak)}, 160, 90, 30);
  ASSERT_EQ(statements.size(), 3u);
  EXPECT_TRUE(statements[0].starts_with("color=c=black:s=20x16:r=30,trim=end_frame=14,"));
  EXPECT_EQ(statements[1], "[lm0_0]scale=160:90,setpts=PTS+-3/(30)/TB[lt0]");
  EXPECT_EQ(statements[2],
            "[x][lt0]overlay=0:0:enable='between(t,-0.11667,0.35)':eof_action=pass[lo0]");
  EXPECT_EQ(cur, "[lo0]");

  // A punch goes into the effect chain; a burn adds its blur there and its glow after it.
  cur = "[x]";
  statements = transition_statements(
      cur, {cut(30, TransitionKind::punch), cut(60, TransitionKind::burn)}, 1080, 1920, 30);
  ASSERT_EQ(statements.size(), 4u);
  EXPECT_TRUE(statements[0].starts_with("[x]format=yuv420p,perspective="));
  EXPECT_TRUE(contains(statements[0], ",gblur=sigma=5:enable='between(t,1.95,2.05)'[trn]"))
      << statements[0];
  EXPECT_TRUE(statements[1].starts_with("color=c=black:s=136x240:"));
  EXPECT_EQ(cur, "[lo0]");

  // Without a frame rate nothing is drawn.
  cur = "[x]";
  EXPECT_TRUE(transition_statements(cur, {cut(30, TransitionKind::punch)}, 160, 90, 0).empty());
}

TEST(TransitionGraph, GlitchShiftsColourOnlyWhereItRoundsAboveZero) {
  const auto filters = transition_filters({cut(30, TransitionKind::glitch)}, 64, 36, 30);
  const auto jitters = std::ranges::count_if(
      filters, [](const std::string& f) { return f.starts_with("perspective="); });
  const auto shifts = std::ranges::count_if(
      filters, [](const std::string& f) { return f.starts_with("chromashift="); });
  // Lead 2 frames and tail 3 at 30 fps: one jitter per frame, a shift on fewer.
  EXPECT_EQ(jitters, 5);
  EXPECT_GT(shifts, 0);
  EXPECT_LT(shifts, jitters);
}

TEST(TransitionFrames, PlacedOnFramesAndJoins) {
  const auto at = [](double seconds) {
    return Transition{seconds, TransitionKind::flash, TransitionStrength::subtle};
  };
  // 0.02 s lands on frame 1 and stays; one that rounds to frame 0 or lands on the last frame
  // does not.
  auto placed = transition_frames({at(0.02), at(0.01), at(99.0 / 30)}, 30, {}, 3, 100);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].at, 1u);
  // Joins at 90 and 150 with a tolerance of 3: frame 92 moves to 90, 120 stays; list order kept.
  placed = transition_frames({at(4.0), at(92.0 / 30), at(-1)}, 30, {90, 150}, 3, 300);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0].at, 120u);
  EXPECT_EQ(placed[1].at, 90u);
  // The render's placement sorts them and drops a second one on the same frame.
  placed = place_transitions({at(4.0), at(92.0 / 30), at(3.02)}, {90, 150}, 300, 30);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0].at, 90u);
  EXPECT_EQ(placed[1].at, 120u);
}

// Every kind at both strengths over the one cut of a two-range draft.
class TransitionRender : public testing::RenderTest,
                         public ::testing::WithParamInterface<TransitionKind> {};

TEST_P(TransitionRender, ChangesThePictureAroundItsCutOnly) {
  const auto clip = media::testing::make_clip(
      dir() / "source.mp4", {.width = 160, .height = 90, .seconds = 3, .rate = 25});
  const auto render = [&](std::optional<Transition> transition, const std::string& name) {
    Edl edl = testing::plain_edl({{"s1", clip}}, {{"s1", 0, 1}, {"s1", 1.5, 2.5}}, 160, 90, 25);
    edl.audio.loudnorm = false;
    // Both renders encode the picture in the composition, so only the effect tells them apart.
    edl.output.quality = OutputQuality::standard;
    if (transition) {
      edl.transitions.push_back(*transition);
    }
    const fs::path out = project() / (name + ".mp4");
    const auto result = media_render(
        MediaRenderRequest{
            .project_dir = project().string(),
            .edl = std::move(edl),
            .out_path = out.string(),
            .options = RenderOptions{.quality = RenderQuality::draft, .keep_temp = false},
            .job_id = "render-" + name},
        project(), testing::job_context("render-" + name));
    EXPECT_TRUE(result) << name << ": " << result.error().message << " "
                        << result.error().detail.value_or("");
    return out;
  };
  // The plain cut.
  const auto plain = testing::decode_rgb(render(std::nullopt, "plain"));
  ASSERT_EQ(plain.count(), 50u);
  for (const auto strength : {TransitionStrength::subtle, TransitionStrength::strong}) {
    const std::string name = fmt::format("{}-{}", word(GetParam()), word(strength));
    const fs::path out = render(Transition{1.0, GetParam(), strength}, name);
    const auto facts = testing::stream_facts(out);
    EXPECT_EQ(facts.frames, 50u) << name;
    EXPECT_NEAR(facts.duration, 2.0, 0.05) << name;
    const auto frames = testing::decode_rgb(out);
    ASSERT_EQ(frames.count(), 50u) << name;
    const TransitionSpan span = transition_span_frames(GetParam(), strength, 25);
    double inside = 0;
    for (std::uint64_t f = 25 - span.pre; f < 25 + span.post; ++f) {
      inside = std::max(inside, frames.difference(plain, f));
    }
    double outside = 0;
    for (std::size_t f = 0; f < 50; ++f) {
      if (f + span.pre + 2 < 25 || f > 25 + span.post + 2) {
        outside = std::max(outside, frames.difference(plain, f));
      }
    }
    EXPECT_GT(inside, outside + 1) << name << ": inside " << inside << ", outside " << outside;
  }
}

INSTANTIATE_TEST_SUITE_P(AllKinds, TransitionRender,
                         ::testing::Values(TransitionKind::punch, TransitionKind::whip,
                                           TransitionKind::flash, TransitionKind::dip,
                                           TransitionKind::shake, TransitionKind::blur,
                                           TransitionKind::fade, TransitionKind::slide,
                                           TransitionKind::spin, TransitionKind::zoom,
                                           TransitionKind::glitch, TransitionKind::leak,
                                           TransitionKind::burn, TransitionKind::zoomblur,
                                           TransitionKind::fadeblack, TransitionKind::fadewhite),
                         [](const ::testing::TestParamInfo<TransitionKind>& kind) {
                           return std::string(word(kind.param));
                         });

}  // namespace
}  // namespace zorvik::render
