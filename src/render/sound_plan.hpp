// The sound of a render: its sources checked and probed (bumpers, music, sound effects, dub,
// voice lines), numbered as ffmpeg inputs after the body ("base.mov", input 0), the main sound
// graph, the music plan of a render with bumpers, and where the mix happens. Then the argument
// lists of the passes that use it: the loudness measurement, the separate mix into "mix.wav",
// and the sound half of the composition.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "render/edl_names.hpp"
#include "render/final_encode.hpp"
#include "render/join_graph.hpp"
#include "render/loudnorm.hpp"
#include "render/timeline.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::render {

struct SoundPlan {
  // The options and door of every sound input, in order: music, effect files, dub, voice lines,
  // intro, outro; numbered from 1.
  std::vector<std::string> inputs;
  std::size_t next_input = 1;  // the first number after them
  // The main sound graph and its pad; "[0:a:0]" without one.
  std::optional<std::string> main_chain;
  std::string main_label = "[0:a:0]";
  // The music bed over the whole output, when it plays under the bumpers too.
  std::optional<std::string> music_plan;
  std::optional<BumperInput> intro;
  std::optional<BumperInput> outro;
  double body_duration = 0;
  double intro_duration = 0;
  double outro_duration = 0;
  double total_duration = 0;
  // The output's sound needs a graph; an intro or outro is joined; the graph runs in a pass of
  // its own ("mix.wav") since no picture is joined with it.
  bool audio_graph = false;
  bool has_bumpers = false;
  bool separate_mix = false;
};

struct SoundPlanContext {
  const Edl* edl = nullptr;
  std::filesystem::path project_dir;
  double body_duration = 0;
  bool has_zscale = false;  // whether an HDR bumper can be tone-mapped
  core::CancelFlag cancel;
};

// Probes every sound source in the order intro, outro, music, effect files, dub, voice lines;
// the first fault ends the planning (a missing file keeps `not_found` with the message of its
// kind, other probe failures come back unchanged).
core::Result<SoundPlan> plan_sound(const SoundPlanContext& context);

// The statements of the sound graph (the main graph, then the join), ending in "[aout]" after
// `tail`. With `layout` the join takes the bumpers' pictures too: the body's picture must then
// arrive as "[vbody]".
std::vector<std::string> sound_graph_parts(const SoundPlan& plan, double fade_ms,
                                           const std::optional<JoinLayout>& layout,
                                           const std::optional<std::string>& tail);

// The measure pass over "base.mov": the whole output's sound through the graph (or the body's
// own sound), measured and thrown away.
std::vector<std::string> measure_pass_args(const SoundPlan& plan, const std::filesystem::path& base,
                                           double fade_ms);

// The separate mix into `mix` (48 kHz stereo 16-bit PCM of the output's length), normalised with
// the measurement when `loudnorm`.
std::vector<std::string> mix_pass_args(const SoundPlan& plan, const std::filesystem::path& base,
                                       const std::filesystem::path& mix, double fade_ms,
                                       bool loudnorm,
                                       const std::optional<LoudnormMeasure>& measure);

// The sound half of the composition. `picture` is the picture pad the composition has made
// ("[vout]"), or none while it is the body's own "0:v:0"; with bumpers the answer joins it
// between them and leaves the picture in "[vcat]".
ComposeSound compose_sound(const SoundPlan& plan, const std::optional<std::string>& picture,
                           const JoinLayout& layout, double fade_ms, bool loudnorm,
                           const std::optional<LoudnormMeasure>& measure);

// Writes "<label>: " and `args` as a JSON array of strings and a newline to the standard error
// when ZV_RENDER_DEBUG is set to valid text.
void debug_print_args(std::string_view label, const std::vector<std::string>& args);

}  // namespace zorvik::render
