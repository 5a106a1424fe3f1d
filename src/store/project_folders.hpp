// The folders the program writes inside a project folder, each named once: the store makes the
// project's `media` folder, the start-up sweep (which walks every folder of a project, since the
// page may write anywhere in one) takes from it where children leave per-process outputs, and the
// clean-up of orphan project folders takes the names at their top as the program's own. A feature
// that writes a new folder in a project adds it here (the data and cache folders' list is core's,
// `core/program_files.hpp`).
#pragma once

#include "core/program_files.hpp"

#include <array>
#include <string_view>

namespace zorvik::store {

inline constexpr std::string_view kMediaFolder = "media";

inline constexpr std::array<core::ProgramFolder, 20> kProjectFolders = {{
    {kMediaFolder},           // one folder per imported source
    {"media/*", true},        // a source: record, pictures, sound, proxies, analyses
    {"media/*/transcripts"},  // its archived transcripts
    {"render"},               // renders and what the page draws for them
    {"render/thumbs", true},  // the project card's pictures
    {".render"},              // the render's work folders
    {".render/*"},            // one render's work
    {"footage"},              // clips from links and their record
    {"sample"},               // the sample project's download
    {"assets"},               // pictures the page stores
    {"assets/pasted"},        // pasted pictures
    {"cards"},                // title-card videos
    {"broll", true},          // stock footage, their motion clips and the credits file
    {"broll/preview"},        // stock thumbnails and preview clips
    {"broll/ai-check"},       // small frames of stock hits for the AI check
    {"matte", true},          // speaker cut-outs and their records
    {"matte/preview", true},  // cut-outs composed over b-roll
    {"voice"},                // spoken voice-over lines and their timing
    {"animations", true},     // rendered animations, their scene pages and stills
    {"animations/refs"},      // reference pictures attached to animation requests
}};

// The folders above that hold only folders (one per source, one per render's work): a file
// directly in one was not put there by the program.
inline constexpr std::array<std::string_view, 2> kFoldersOfFolders = {kMediaFolder, ".render"};

// Whether `relative` (names joined by "/", below a project folder) is one of the folders above,
// "*" standing for any one name.
bool is_project_folder_path(std::string_view relative);

}  // namespace zorvik::store
