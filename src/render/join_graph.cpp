/*
 * Builds the text of an ffmpeg filter graph and runs nothing itself. The sound is handed on
 * through named pads: "[abody]", then "[acat]" if there is a bumper, then "[amus]" if there is
 * music, and finally "[aout]". join_graph keeps the current name in `pad`, so each optional stage
 * can be left out without the next one knowing. bumper_statements appends to the shared statement
 * list and returns the pads that the concat step then reads.
 */
#include "render/join_graph.hpp"

#include "media/ffmpeg_text.hpp"
#include "media/fit_chain.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zorvik::render {

namespace {

// Pad labels with their brackets. The video label stays empty when only sound is joined, so
// stringing the parts together then yields audio labels alone.
struct JoinPart {
  std::string video;
  std::string audio;
};

// The statements of one bumper ("in" or "out"); answers its pads.
JoinPart bumper_statements(const BumperInput& bumper, std::string_view name,
                           const std::optional<JoinLayout>& layout, double fade_ms,
                           std::vector<std::string>& statements) {
  const BumperFacts& facts = bumper.facts;
  const std::string length = fmt_secs3(facts.length);
  JoinPart pads{.video = "", .audio = fmt::format("[{}a]", name)};
  if (layout) {
    const std::string input =
        media::filter_with_scale(fmt::format("[{}:v:0]", bumper.input), facts.pre_scale);
    const std::string fitted = fmt::format("{}f", name);
    // The last frame is repeated before the trim, so a picture that ends at 2.9 s still fills a 3
    // s bumper, and the trim then sets the exact length. The pushed string holds two statements,
    // already joined by ";".
    statements.push_back(fmt::format(
        "{};[{}]tpad=stop_mode=clone:stop_duration={},trim=duration={},setpts=PTS-STARTPTS[{}v]",
        media::fit_video_chain(input, fitted,
                               {.width = layout->width,
                                .height = layout->height,
                                .fps = layout->fps,
                                .hdr = facts.hdr,
                                .source = facts.colour},
                               media::FitMode::fit),
        fitted, length, length, name));
    pads.video = fmt::format("[{}v]", name);
  }
  // concat expects sound from each part, so a still or silent bumper gets generated silence of the
  // same length.
  if (facts.still || !facts.has_audio) {
    statements.push_back(
        fmt::format("anullsrc=r=48000:cl=stereo,atrim=duration={}{}", length, pads.audio));
    return pads;
  }
  // The limit of half the length keeps the fades from overlapping: 500 ms on a 0.6 s bumper
  // becomes 0.3 s, with the fade-out starting at 0.3 s. A result of 0 writes no fade filters.
  const double edge = std::max(0.0, std::min(fade_ms / 1000, facts.length / 2));
  std::string fades;
  if (edge > 0) {
    fades = fmt::format(",afade=t=in:st=0:d={},afade=t=out:st={}:d={}", fmt_secs3(edge),
                        fmt_secs3(facts.length - edge), fmt_secs3(edge));
  }
  // apad never ends by itself, so the atrim after it both fills up short sound and stops the
  // stream.
  statements.push_back(
      fmt::format("[{}:a:0]aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo,apad,"
                  "atrim=duration={},asetpts=PTS-STARTPTS{}{}",
                  bumper.input, length, fades, pads.audio));
  return pads;
}

}  // namespace

std::vector<std::string> join_graph(const std::string& body_audio,
                                    const std::optional<BumperInput>& intro,
                                    const std::optional<BumperInput>& outro,
                                    const std::optional<JoinLayout>& layout, double fade_ms,
                                    const std::optional<std::string>& tail,
                                    const std::optional<std::string>& music) {
  std::vector<std::string> statements{body_audio + "anull[abody]"};
  std::string pad = "[abody]";
  if (intro || outro) {
    std::vector<JoinPart> parts;
    if (intro) {
      parts.push_back(bumper_statements(*intro, "in", layout, fade_ms, statements));
    }
    parts.push_back({.video = layout ? "[vbody]" : "", .audio = "[abody]"});
    if (outro) {
      parts.push_back(bumper_statements(*outro, "out", layout, fade_ms, statements));
    }
    // concat reads its inputs part by part, picture before sound:
    // "[inv][ina][vbody][abody][outv][outa]" for three parts.
    std::string labels;
    for (const auto& part : parts) {
      labels += part.video + part.audio;
    }
    statements.push_back(
        layout ? fmt::format("{}concat=n={}:v=1:a=1[vcat][acat]", labels, parts.size())
               : fmt::format("{}concat=n={}:v=0:a=1[acat]", labels, parts.size()));
    pad = "[acat]";
  }
  if (music) {
    statements.push_back(*music);
    // The joined sound has to be the first input, because duration=first takes the length from it
    // and longer music is cut. normalize=0 stops amix from lowering both inputs.
    statements.push_back(
        pad + "[mus]amix=inputs=2:duration=first:normalize=0:dropout_transition=0[amus]");
    pad = "[amus]";
  }
  statements.push_back(pad + tail.value_or("anull") + "[aout]");
  return statements;
}

}  // namespace zorvik::render
