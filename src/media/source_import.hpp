// Importing media files into a project: for each file its source folder named by the content
// fingerprint, an earlier import of the same content reused, or else a still for photos, the
// probe, poster and filmstrip, the 16 kHz mono speech audio and the record, with progress all
// along. One bad file never stops the others.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "core/job_context.hpp"
#include "core/jobs.hpp"
#include "media/source_entry.hpp"
#include "media/source_manifest.hpp"

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace zorvik::media {

// The 25 extensions of files that ffmpeg is expected to read; a failure on one of them is the
// file's fault, on any other the format's.
bool is_accepted_media_extension(std::string_view extension);

// A probe or ffmpeg failure on a file, worded for the user: a photo that cannot be read, the
// error unchanged for an accepted extension, else `unsupported_format`. Other codes unchanged.
core::AppError classify_import_failure(const std::filesystem::path& canonical,
                                       core::AppError error);

// Every file the record names (poster, filmstrip, audio, still) exists in the folder.
bool manifest_files_present(const std::filesystem::path& source_folder, const Manifest& manifest);

// Imports one file under the job, reporting into its `share` of the job's bar. Reference analysis
// calls it with a scratch folder as `project`. Blocks while ffmpeg and ffprobe run. The preview
// grabs and the audio extraction run at most `max_children` at once (0: one per processor); the
// files, the reply, the progress and the first failure are those of running them one at a time.
core::Result<SourceEntry> import_source(const std::filesystem::path& project,
                                        const std::string& path, const core::JobContext& job,
                                        core::ProgressShare share, std::size_t max_children = 0);

// One element of the import reply.
struct ImportItem {
  std::string path;  // as given
  core::Result<SourceEntry> result;

  // {path, ok, media} or {path, ok, error}.
  static const core::record::Table& fields();
};

// The body of `media_import` once the job is registered: the project's media folder (`io`
// "สร้างโฟลเดอร์ media" when it cannot be made), every path in turn in its window of the job's
// percentage, then "done" at 100. A `cancelled` file ends the whole call with that error.
core::Result<std::vector<ImportItem>> import_paths(const std::filesystem::path& project,
                                                   std::span<const std::string> paths,
                                                   const core::JobContext& job);

}  // namespace zorvik::media
