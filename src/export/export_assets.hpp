// The pictures and sounds an exported project carries: the logo drawn on a transparent full
// frame, the hook picture, caption pictures, the cover, picture cards, and every sound-effect hit
// as a sound clip of the timeline (built-in sounds synthesised into WAV files, sound files copied
// or, for a video, their sound taken out), each placed in the export's assets folder with the
// timeline rewritten to point there. Nothing here fails the export: each problem drops or keeps
// the piece and adds a Thai warning.
#pragma once

#include "core/app_error.hpp"
#include "export/assets_folder.hpp"
#include "export/export_timeline.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zorvik::exports {

// The longest one ffmpeg or ffprobe run of this step may take.
inline constexpr std::chrono::seconds kAssetRunLimit{60};

// The extension of `path`, ASCII letters lowered, or "png" when it has none.
std::string lower_extension(const std::filesystem::path& path);

// Copies `source` (a regular file) to `folder`/`name` (a plain name), never through a link there;
// the new path's text.
core::Result<std::string> copy_into_folder(const std::filesystem::path& source,
                                           const std::filesystem::path& name,
                                           const AssetsFolder& folder);

// Runs the located ffmpeg with `args` (after the usual leading ones), stopped with `timeout`
// after 60 s; `label` names the run in errors.
core::Status run_ffmpeg_limited(std::vector<std::string> args, std::string_view label);

// A built-in sound's clip length and the time its clip starts before the hit, in seconds.
struct BuiltinSoundTiming {
  double length = 0;
  double lead = 0;
};
BuiltinSoundTiming builtin_sound_timing(SfxSound sound);

// Whether the timeline has anything `prepare_export_assets` places in the assets folder.
bool export_assets_needed(const ExportTimeline& timeline);

// When the assets folder cannot be made: the logo and the sound effects, which only it could
// carry, are dropped; the warning naming `error`.
std::vector<std::string> drop_unplaced_assets(ExportTimeline& timeline,
                                              const std::error_code& error);

// Places the timeline's assets in `assets_folder` (made only when something goes there), rewrites
// the timeline, empties `sfx` into `audio`; the warnings in the order they arose.
std::vector<std::string> prepare_export_assets(const std::filesystem::path& assets_folder,
                                               ExportTimeline& timeline);
// The same in a folder already open, every entry made below its descriptor.
std::vector<std::string> prepare_export_assets(const AssetsFolder& assets_folder,
                                               ExportTimeline& timeline);

}  // namespace zorvik::exports
