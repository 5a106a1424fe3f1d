// Where the render's sound effects come from: the sound library decides which file a list's
// effect names and how a built-in effect is synthesised; the mix only asks, through these two.
#pragma once

#include "core/app_error.hpp"
#include "render/edl.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace zorvik::render {

// The lavfi source text (48 kHz stereo) that synthesises a built-in effect.
std::string builtin_sfx_text(SfxSound sound);

// The sound file an effect's `file` names, for a list of the project `project_dir`; the library's
// own error (a missing built-in sound, say) ends the render unchanged.
core::Result<std::filesystem::path> sfx_file_path(std::string_view file,
                                                  const std::filesystem::path& project_dir);

}  // namespace zorvik::render
