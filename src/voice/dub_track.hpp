// The dub track: the spoken lines placed at their moments over silence and mixed into one WAV
// of the timeline's length (48 kHz, stereo, 16-bit), for the render's `dub` entry. Lines are
// mixed 40 to an ffmpeg run, each run starting from the one before, so no run takes more inputs
// than ffmpeg handles well; the target is replaced only once the last run succeeded.
#pragma once

#include "core/app_error.hpp"
#include "core/job_context.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zorvik::core::record {
struct Table;
}  // namespace zorvik::core::record

namespace zorvik::voice {

inline constexpr std::size_t kMaxDubPieces = 2000;
inline constexpr std::size_t kDubBatch = 40;

// One line of the dub: its audio file (absolute, or relative to the project), where it starts,
// its speed and the longest it may sound after the speed change. Also read from the list of the
// four values.
struct DubPiece {
  std::string file;
  double at = 0;
  double tempo = 1;
  std::optional<double> max_dur;

  static const core::record::Table& fields();
};

struct DubResult {
  std::string out_path;  // as the call gave it
  double duration = 0;   // what probing the written file says
  std::uint32_t pieces = 0;

  static const core::record::Table& fields();
};

struct DubRequest {
  std::filesystem::path project;  // canonical, checked by the job step
  std::vector<DubPiece> pieces;
  double total_sec = 0;
  std::string out_path;
};

// The filter graph of one batch: the bed (silence, or the previous batch's output as input 0),
// one chain per piece, and the mix that keeps the bed's length.
std::string dub_batch_graph(std::span<const DubPiece> pieces, bool from_previous, double total_sec);

// Refuses, before any folder or file is made, a length longer than a 48 kHz stereo 16-bit WAV can
// describe (`media::kLongestPcmWavSeconds`), along with the other argument faults.
core::Result<DubResult> build_dub_track(const DubRequest& request, const core::JobContext& job);

}  // namespace zorvik::voice
