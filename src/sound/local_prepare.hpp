// Making a local sound playable: `sfx_local_prepare` answers an audio file where it lies and, for
// a video, its sound taken out once by ffmpeg into a WAV file of the sound cache's `local`
// folder, named after the video's path key, size and last-write time (a changed video gets a new
// file). `sfx_prepare_local_file` is that extraction, which the editor export uses too.
#pragma once

#include "core/app_error.hpp"

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace zorvik::sound {

inline constexpr std::chrono::seconds kExtractionLimit{60};

// 16 lower-case hexadecimal digits and ".wav": the SipHash-1-3 (keys zero) of the path key of
// `source`, a 0xFF byte, then its size and last-write time in milliseconds (each 64-bit little
// endian after a 1), or two zeros when they cannot be read.
std::string prepared_file_name(const std::filesystem::path& source);

// The first audio stream of `source` (at most 60 s of it) as 16-bit stereo 48 kHz WAV at
// `output`, through a temporary file renamed into place; the output's folder is made. Fails with
// `io` (the folder, or the rename), `ffmpeg_missing`, the runner's error, or `timeout` after 60 s.
core::Status sfx_prepare_local_file(const std::filesystem::path& source,
                                    const std::filesystem::path& output);

// `sfx_local_prepare`: the reference resolved, its links followed once, and the real file checked
// (a regular file of a sound extension); for a video, its prepared WAV made unless it is there.
// What the page will load is opened to it: an audio file by its real path (the reply keeps the
// path as resolved), a video's prepared WAV.
core::Result<std::string> sfx_local_prepare(std::string_view reference);

}  // namespace zorvik::sound
