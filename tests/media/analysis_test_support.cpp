/*
 * Runs the real import_source for tests, and counts proxy encodes by looking for libx264 among the
 * arguments that the process-wide fake ffmpeg recorded.
 */
#include "analysis_test_support.hpp"

#include "media/source_import.hpp"
#include "source_test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace zorvik::media::testing {

namespace fs = std::filesystem;

ImportedClip import_into(const fs::path& project, const fs::path& file) {
  fs::create_directories(project);
  // fs::canonical throws for a path that does not exist, so the folder has to be created first.
  const fs::path canonical = fs::canonical(project);
  ProgressLog log;
  const core::CancelFlag nobody_cancels;
  auto entry = import_source(canonical, file.string(), {log.reporter(), nobody_cancels},
                             {.base = 0, .span = 1}, 1);
  if (!entry) {
    // ADD_FAILURE does not stop the test; the caller carries on with an empty hash and folder.
    ADD_FAILURE() << "import failed: " << entry.error().message;
    return {canonical, "", {}};
  }
  return {canonical, entry->hash, fs::path(entry->dir)};
}

std::size_t proxy_encode_runs() {
  const auto runs = process_fake_ffmpeg().runs_of("ffmpeg");
  return static_cast<std::size_t>(std::count_if(runs.begin(), runs.end(), [](const FakeRun& run) {
    return std::find(run.args.begin(), run.args.end(), "libx264") != run.args.end();
  }));
}

}  // namespace zorvik::media::testing
