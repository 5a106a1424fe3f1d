// The graph that puts the intro, the body and the outro one after the other (picture and sound,
// or sound alone), lays the music plan over the whole, and ends the sound in "[aout]" after an
// optional last filter (the loudness filter). Pure.
#pragma once

#include "render/timeline.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::render {

// The picture side of the join: the output frame the bumpers are letterboxed into. The body's
// picture must arrive as "[vbody]"; the joined picture leaves as "[vcat]".
struct JoinLayout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double fps = 0;
};

// The statements, in order, to be joined with ";". `body_audio` is the body's sound pad
// ("[amain]", "[0:a:0]"); each bumper's sound gets edge fades of `fade_ms` (at most half its
// length), and a bumper without sound of its own is silence; `music` is a statement ending in
// "[mus]", mixed over the joined sound.
std::vector<std::string> join_graph(const std::string& body_audio,
                                    const std::optional<BumperInput>& intro,
                                    const std::optional<BumperInput>& outro,
                                    const std::optional<JoinLayout>& layout, double fade_ms,
                                    const std::optional<std::string>& tail,
                                    const std::optional<std::string>& music);

}  // namespace zorvik::render
