// The join of intro, body and outro: sound alone (the measure and mix passes) or with the
// pictures (the composition), the edge fades of a bumper's own sound and the music over all.
#include "render/join_graph.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorvik::render {
namespace {

// Pins the text of the ffmpeg filter graph that join_graph returns, one chain per list element,
// without running ffmpeg. The bumper helper fills in an input index and facts; a test passes the
// result as intro (second argument) or outro (third), before the layout, fade in milliseconds,
// loudness filter and music chain. Chains are linked by their bracketed labels, so a renamed label
// or a moved element breaks these checks.
BumperInput bumper(std::size_t input, double length, bool still, bool has_audio) {
  BumperFacts facts;
  facts.file = {"-i", "file:/b"};
  facts.length = length;
  facts.still = still;
  facts.has_audio = has_audio;
  return BumperInput{.input = input, .facts = facts};
}

TEST(JoinGraph, WithoutBumpersTheBodySoundPassesThrough) {
  // The body is relabelled twice even with nothing to join, so the sound still ends at [aout].
  EXPECT_EQ(join_graph("[0:a:0]", std::nullopt, std::nullopt, std::nullopt, 30, std::nullopt,
                       std::nullopt),
            (std::vector<std::string>{"[0:a:0]anull[abody]", "[abody]anull[aout]"}));
  // duration=first ends the mix with the body, and normalize=0 stops amix from lowering both
  // inputs. The loudness filter comes last, so it works on body and music together.
  EXPECT_EQ(join_graph("[amain]", std::nullopt, std::nullopt, std::nullopt, 30,
                       std::string("loudnorm=I=-14"), std::string("[1:a:0]anull[mus]")),
            (std::vector<std::string>{
                "[amain]anull[abody]", "[1:a:0]anull[mus]",
                "[abody][mus]amix=inputs=2:duration=first:normalize=0:dropout_transition=0[amus]",
                "[amus]loudnorm=I=-14[aout]"}));
}

TEST(JoinGraph, BumperSoundIsFadedAtItsEdgesOrSilent) {
  // 0.4 s with a 300 ms fade: 0.2 s each way, half its length.
  EXPECT_EQ(join_graph("[amain]", bumper(2, 0.4, false, true), bumper(3, 1.5, true, false),
                       std::nullopt, 300, std::nullopt, std::nullopt),
            (std::vector<std::string>{
                "[amain]anull[abody]",
                "[2:a:0]aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo,apad,"
                "atrim=duration=0.400,asetpts=PTS-STARTPTS,afade=t=in:st=0:d=0.200,"
                "afade=t=out:st=0.200:d=0.200[ina]",
                "anullsrc=r=48000:cl=stereo,atrim=duration=1.500[outa]",
                "[ina][abody][outa]concat=n=3:v=0:a=1[acat]", "[acat]anull[aout]"}));
  // No fade: none written. A video without sound is silence too.
  const auto graph = join_graph("[0:a:0]", bumper(1, 2, false, true), std::nullopt, std::nullopt, 0,
                                std::nullopt, std::nullopt);
  // Element 0 is the body's relabelling, so the intro's sound is element 1. apad before atrim
  // gives exactly 2 s even when the file's sound runs short.
  EXPECT_EQ(graph[1],
            "[1:a:0]aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo,apad,"
            "atrim=duration=2.000,asetpts=PTS-STARTPTS[ina]");
  EXPECT_EQ(join_graph("[0:a:0]", std::nullopt, bumper(1, 2, false, false), std::nullopt, 30,
                       std::nullopt, std::nullopt)[1],
            "anullsrc=r=48000:cl=stereo,atrim=duration=2.000[outa]");
}

TEST(JoinGraph, WithPicturesTheBumpersAreLetterboxedAndJoined) {
  auto intro = bumper(2, 1, false, true);
  intro.facts.pre_scale = std::pair{1920u, 1080u};
  const auto graph = join_graph("[amain]", intro, bumper(3, 0.5, true, false),
                                JoinLayout{.width = 320, .height = 180, .fps = 30}, 30,
                                std::nullopt, std::nullopt);
  ASSERT_EQ(graph.size(), 7u);
  EXPECT_TRUE(graph[1].starts_with("[2:v:0]scale=1920:1080,setsar=1,")) << graph[1];
  // The last frame is held for up to the full length and then trimmed, so a picture stream that
  // ends early still fills its 1 s.
  EXPECT_TRUE(
      graph[1].ends_with("[inf];[inf]tpad=stop_mode=clone:stop_duration=1.000,trim=duration=1.000,"
                         "setpts=PTS-STARTPTS[inv]"))
      << graph[1];
  EXPECT_TRUE(graph[3].starts_with("[3:v:0]")) << graph[3];
  EXPECT_TRUE(graph[3].ends_with("[outv]")) << graph[3];
  EXPECT_EQ(graph[4], "anullsrc=r=48000:cl=stereo,atrim=duration=0.500[outa]");
  // concat reads its inputs segment by segment, picture before sound; any other order would mix up
  // the streams.
  EXPECT_EQ(graph[5], "[inv][ina][vbody][abody][outv][outa]concat=n=3:v=1:a=1[vcat][acat]");
  EXPECT_EQ(graph[6], "[acat]anull[aout]");
}

}  // namespace
}  // namespace zorvik::render
