// Letting the front end load files that a media feature hands to it (sources, posters,
// proxies, outputs) through the web view's asset scope. Neither helper checks that the path
// exists and neither fails: a caller that allows a path and then replies with it never reports
// an error because of the scope.
#pragma once

#include <filesystem>

namespace zorvik::media {

// Exactly this file.
void allow_asset_scope(const std::filesystem::path& file);

// The folder and everything below it, also what is created there later.
void allow_asset_folder(const std::filesystem::path& folder);

}  // namespace zorvik::media
