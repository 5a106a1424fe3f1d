// Helpers of the proxy and analysis tests: a project folder with one imported source, and the
// ffmpeg encodes the fake folder saw.
#pragma once

#include "media/media_fixtures.hpp"

#include <filesystem>
#include <string>

namespace zorvik::media::testing {

struct ImportedClip {
  std::filesystem::path project;  // canonical
  std::string hash;
  std::filesystem::path folder;  // the source folder
};

// Imports `file` into `project` (created when missing); fails the test when the import fails.
ImportedClip import_into(const std::filesystem::path& project, const std::filesystem::path& file);

// How many ffmpeg runs encoded H.264 (proxy encodes) since the fake folder was reset.
std::size_t proxy_encode_runs();

}  // namespace zorvik::media::testing
