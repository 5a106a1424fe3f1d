// The clip downloader explains its failures only in English on its standard error; these turn
// that text into an error whose code names the cause and whose Thai message says what to do.
#pragma once

#include "core/app_error.hpp"

#include <optional>
#include <string_view>

namespace zorvik::linkimport {

// The first row of the failure table that `lower_text` (already lower case) matches.
std::optional<core::AppError> match_downloader_failure(std::string_view lower_text);

// Judges the last "ERROR:" line (else the last line), then the last 4,000 characters; falls
// back to `download_failed`. The last 4,000 characters are the detail.
core::AppError classify_downloader_failure(std::string_view error_text);

}  // namespace zorvik::linkimport
