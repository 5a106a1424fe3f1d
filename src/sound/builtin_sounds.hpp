// `sfx_builtin`: one of the twelve synthetic sounds rendered by ffmpeg into `<name>-v1.wav` in
// the sound cache (16-bit PCM, 48 kHz stereo) once, then served from there and opened to the
// page for preview.
#pragma once

#include "core/app_error.hpp"

#include <chrono>
#include <string>
#include <string_view>

namespace zorvik::sound {

inline constexpr std::chrono::seconds kSynthesisLimit{30};

// The cached file's path as text. `invalid_request` "ไม่รู้จักเสียง <sound>" for anything but
// the twelve names (trimmed, exact case); the cache folder's, ffmpeg's and the move's failures.
core::Result<std::string> sfx_builtin(std::string_view sound);

}  // namespace zorvik::sound
