// A project's imported sources as the project screens see them: whether each recorded file is
// still there and unchanged, and pointing a source at a moved file once its content is proved.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "media/source_entry.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::media {

enum class SourceStatus {
  ok = 1,   // the recorded file is there and unchanged
  missing,  // it cannot be found or read as a regular file
  changed,  // a file is there but its content is not the imported one
};

std::string_view source_status_name(SourceStatus status);  // "ok", "missing", "changed"
core::record::Words record_words(SourceStatus);

struct SourceCheck {
  std::string hash;
  std::string path;  // the record's originalPath
  SourceStatus status = SourceStatus::missing;
  std::optional<SourceEntry> media;  // only when the check rebuilt the entry

  // hash, path, status, media? in that order.
  static const core::record::Table& fields();
};

// Every folder of `<project>/media` with a readable record, its file checked by size, then time,
// then quick hash; sorted by path bytes (stable). Never fails; writes nothing. Blocks.
std::vector<SourceCheck> scan_project_sources(const std::filesystem::path& project);

// Points the source `hash` of the project at `new_path` once its content matches: only
// `originalPath` and `mtimeMs` change. Failures: `invalid_request` (malformed hash),
// `not_imported`, `not_found`, `io` "อ่านไฟล์", `hash_mismatch`, the record's write failure.
core::Result<SourceEntry> relink_source(const std::filesystem::path& project, std::string_view hash,
                                        const std::string& new_path);

}  // namespace zorvik::media
