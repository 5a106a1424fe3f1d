// A real ffmpeg card encoder for tests that need one running: it encodes 16x16 RGBA frames fed
// on its input into `output`.
#pragma once

#include "cards/card_sessions.hpp"

#include <filesystem>
#include <future>
#include <utility>

namespace zorvik::testing {

// The side of the frames the encoder expects, in pixels.
inline constexpr int kTestEncoderSide = 16;

// The session state writes straight into `output` (its temporary and its final file at once).
// The returned future is ready once ffmpeg has opened `output` and written its header, so the
// partial file exists.
std::pair<cards::CardSessionState, std::future<void>> start_test_encoder(
    const std::filesystem::path& output);

}  // namespace zorvik::testing
