// The folders the program writes in the data folder and in the cache folder, and the shapes of
// the temporary names its writers use. A feature that writes a new folder adds it here once (the
// folders inside a project are the store's, `store/project_folders.hpp`): the start-up sweep of
// temporary files walks exactly these folders (and every folder of a project), and the clean-up
// knows them as the program's own.
//
// Temporary names that carry their writer's process id, which the sweep removes once that writer
// is gone:
//   ".<name>.<pid>.<nanoseconds>.tmp"   core's whole-file writer (`write_file_replace`)
//   "<stem>.<pid>-<n>.<...>part.<ext>"  a child's output beside its target (`TempOutput`,
//                                        per-process naming), in the folders marked for it:
//                                        pictures, stills, the speech audio, the cloud
//                                        transcription's chunks, the matting's cut-outs and
//                                        previews and the stock photos' motion clips
//                                        ("stt_chunk_<i>.<pid>-<n>.part.flac")
//   ".<milliseconds>-<pid>.thumb.jpg"   a channel library picture while it is made
// Temporary names without one, which the sweep leaves to their writers: "<name>.part" (downloads,
// which resume from it, and copies), "<stem>.part.mp4" and "<stem>.part-<n>.mp4" of the proxies,
// the clip downloader's work folders ".dl-<job>". A render's half-written "<stem>.part.mp4" and
// "<stem>.part-<n>.mp4" below a project's `render` folder are the start-up sweep's once they are
// older than the run (app/leftover_files). The storage move's staging folders
// ".<id>.zorvik-moving", in the folder it moves the projects to, are named by its record in the
// data folder ("storage-move.json"), through which the next start removes them.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zorvik::core {

// A folder the program writes into, below its root: names joined by "/", "*" standing for every
// folder at that place.
struct ProgramFolder {
  std::string_view path;
  // Children write their outputs here under per-process temporary names.
  bool holds_part_outputs = false;
};

// In the data folder.
inline constexpr std::string_view kCrashFolder = "crash";
inline constexpr std::string_view kTrashFolder = "trash";
inline constexpr std::string_view kCrashFilesFolder = "crash/minidumps";
inline constexpr std::array<ProgramFolder, 23> kDataFolders = {{
    {kCrashFolder},                 // the session marker, panic files, the collector's state
    {kCrashFilesFolder},            // the native crash files the crash reporter writes
    {kTrashFolder},                 // what the clean-up measures and empties
    {"stt"},                        // speech to text: its last run
    {"stt/models"},                 // downloaded models and their markers
    {"stt/engine/*"},               // one unpacked engine pack each, with its marker
    {"yt-dlp"},                     // the clip downloader tool
    {"yt-dlp/*"},                   // one folder per version of it
    {"channels/*/library"},         // each channel's media library and its pictures
    {"channels/*/brandkit", true},  // each channel's brand kit: copies and pictures in the making
    {"fonts"},                      // the font library's catalogue cache
    {"matte"},                      // the matting models
    {"music"},                      // added music tracks and their licence sidecars
    {"sfx"},                        // added sound effects and their licence sidecars
    {"looks"},                      // the imported colour looks
    {"animation"},                  // the animation render's browser profiles:
    {"animation/profiles"},         // one per render, removed when it ends

    // The reference analysis: clips the page keeps, those it downloads from links, and the
    // speech-rate runs' scratch projects, one per run, with the clip each imports.
    {"reference-clips"},
    {"reference-clips/footage"},
    {"reference-scratch"},
    {"reference-scratch/*"},
    {"reference-scratch/*/media"},
    {"reference-scratch/*/media/*", true},
}};

// In the cache folder.
inline constexpr std::array<ProgramFolder, 8> kCacheFolders = {{
    {"updates"},            // downloaded updates
    {"broll-preview"},      // stock thumbnails and preview clips fetched without a project
    {"voice"},              // the account's voice list (`voices.json`)
    {"voice/preview"},      // spoken voice previews and their timing
    {"voice/clone", true},  // recorded samples while cloning converts them
    {"music-preview"},      // preview copies of music search hits
    {"sfx", true},          // synthetic sounds and the local sound index
    {"sfx/local", true},    // the sound taken out of videos
}};

// Who made a temporary file, read from its name: the writer's process and, when the name tells
// it, when the name was made (nanoseconds since 1970).
struct TempOwner {
  pid_t pid = 0;
  std::optional<std::uint64_t> named_at_nanos;
};

// The owner of `name` when it is one of the program's temporary names that carry a process id;
// the per-process output names count only where `part_outputs` says the folder holds them.
std::optional<TempOwner> program_temp_owner(std::string_view name, bool part_outputs);

// Whether `name` is a temporary name of core's writer for a file named `target`
// (".<target>.<digits>.<digits>.tmp").
bool is_replace_temp_of(std::string_view name, std::string_view target);

}  // namespace zorvik::core
