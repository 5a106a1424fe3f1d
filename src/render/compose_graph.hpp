// The filter graph of the composition pass: everything laid over the joined body, in a fixed
// order (b-roll with its speaker cut-out, speed and face bubble; freezes with their punch, flash
// and card; the transitions; the hook; logos; keywords; captions), ending in "[vout]", a yuv420p
// picture of the output size. Text only: the render job decides the inputs and their numbers.
#pragma once

#include "media/framing.hpp"
#include "render/edl_names.hpp"
#include "render/timeline.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorvik::render {

// One b-roll overlay as the graph draws it.
struct OverlayLayer {
  bool has_matte = false;       // the speaker cut-out of `matteOf` is an input
  std::size_t matte_input = 0;  // its colour is video stream 0, its alpha video stream 1
  const Overlay* overlay = nullptr;
  std::size_t input = 0;  // the overlay's own file
  // Scaled to first, with square pixels (a file whose pixels are not square).
  std::optional<std::pair<std::uint32_t, std::uint32_t>> pre_scale;
  // Read from a seek into the file ("-noaccurate_seek -ss <fileStart>"): its frames are picked
  // from the one showing at the seek (`media::seek_frame_grid`).
  bool from_seek = false;
  double seek_offset = 0;  // where `fileStart` lies after the seek (`media::source_seek`)
};

struct ComposePlan {
  std::optional<std::size_t> hook_input;     // the hook image layer
  std::optional<std::size_t> keyword_input;  // the keyword image layer
  std::vector<std::pair<std::size_t, const Overlay*>> logos;
  std::vector<TransitionCut> transitions;
  // The colour adjustments without the grade, for b-roll drawn without a cut-out; empty: none.
  std::string broll_look;
  std::vector<FreezeSpan> freezes;
  // For a layer (by position) with a face bubble: the input showing the speaker over its span.
  std::vector<std::pair<std::size_t, std::size_t>> bubble_inputs;
  double fps = 0;
  // The body's frame count; 0 when unknown. The freeze stage cuts its picture to it.
  std::uint64_t body_frames = 0;
  // The body's picture: the composition's first input, or the pad of the segments drawn in the
  // same graph.
  std::string body_label = "[0:v]";
  // The output's picture, which cut-out speakers are fitted into by `fit`.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  media::FitMode fit = media::FitMode::crop_center;
  // The body's colour text, given to cut-out speakers so they match it; empty: none.
  std::string speaker_look;
  std::optional<std::size_t> caption_input;  // the caption layer, when there is one
};

// The frames an overlay from `start` for `duration` seconds covers at `fps`: from the frame
// nearest its start up to, not including, the frame nearest its end, as the editor exports place
// it (for the page's times, written to the millisecond from frame times, exactly the frames whose
// time lies in [start, start + duration)). The layer is placed a quarter frame before its first
// frame, in microseconds (the overlay filter takes a layer frame at the body frame nearest its
// time when the body counts whole frames, at the first one not before it otherwise: a quarter
// frame early gives the same frame both ways), and cut where its window ends, so that no layer
// frame read ahead falls outside the window (which the filter also evaluates at them). The window
// lies half a frame before each bound, so no rounding of a time moves a bound onto a frame; the
// layer's last frame is held to the window's end (`eof_action=repeat`), as the filter would
// otherwise drop it once the layer ends.
struct OverlayFrames {
  std::uint64_t first = 0;
  std::uint64_t end = 0;  // after the last
  std::string from;       // the window "between(t,<from>,<to>)"
  std::string to;
  // The layer's timing, from its own first frame: "settb=AVTB,setpts=PTS-STARTPTS+<s>/TB,
  // trim=end=<to>".
  std::string timing;
  std::string length;  // (end - first) frames in seconds
  double seek = 0;     // half a frame before `first` (0 at the start): a seek to it keeps it
};
OverlayFrames overlay_frames(double start, double duration, double fps);

// The graph's statements joined by ";".
std::string compose_overlay_graph(const std::vector<OverlayLayer>& layers, const ComposePlan& plan);

// The speed pattern of a video b-roll as filters ending in a comma ("" without `speed`): twice as
// slow, twice as fast, or a ramp (the first 70 % fast, 10 % normal, the rest slow).
std::string speed_filter(double duration, const std::optional<OverlaySpeed>& speed, double fps);

}  // namespace zorvik::render
