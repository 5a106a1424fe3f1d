// Confirming that a file is the content a source record was made from, beyond the quick hash
// that named it: before a record is reused for a file at another path, or a file is relinked to
// it, a block from the middle of the file must match too.
#pragma once

#include "core/app_error.hpp"
#include "media/source_manifest.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace zorvik::media {

// Whether `candidate`, whose quick hash equals the record's and whose middle block hash is
// `candidate_middle` (none for files the quick hash covers whole), holds the same content. The
// record's stored middle hash decides; a record without one is compared with its own file when
// that is still there unchanged; with nothing to compare against, the quick hash stands.
bool same_content_as_record(const Manifest& manifest, const std::filesystem::path& candidate,
                            const std::optional<std::string>& candidate_middle);

}  // namespace zorvik::media
