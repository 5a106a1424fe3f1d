// The envelope around `project.json` and `channels.json`: the front end's schema version, the
// envelope version, the document kind, the time of saving and the document itself. Files
// written before the envelope existed read as bare documents (schema version 0).
#pragma once

#include "core/record.hpp"
#include "storage/text_result.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::store {

using storage::TextResult;

inline constexpr std::uint32_t kEnvelopeVersion = 1;

struct StoreEnvelope {
  std::uint32_t schema_version = 0;
  std::uint32_t envelope_version = kEnvelopeVersion;  // 0 in a file reads as the current one
  std::string kind;
  std::uint64_t saved_at = 0;  // milliseconds since 1970
  nlohmann::json data;         // generic value: object keys come out sorted
  // The five members in this order; `envelopeVersion` and `savedAt` may be missing.
  static const core::record::Table& fields();
};

// What one store write may produce at most.
inline constexpr std::size_t kMaxStoreFileBytes = 64ull * 1024 * 1024;

// The file's bytes: the five members in order, two-space indentation, no final newline; nothing
// when they would be longer than `max_bytes`.
std::optional<std::string> serialize_envelope(const StoreEnvelope& envelope,
                                              std::size_t max_bytes = kMaxStoreFileBytes);

// Reads a parsed file as an envelope, or as a bare document of `expected_kind` when its table
// does not read it; never fails.
StoreEnvelope envelope_from_json(nlohmann::json parsed, std::string_view expected_kind);

// Writes the document through `write_file_replace` and answers the `savedAt` written; a
// document whose file would exceed `kMaxStoreFileBytes` is refused with "ข้อมูลใหญ่เกินไป
// บันทึกไม่ได้" before anything is written.
TextResult<std::uint64_t> store_write_envelope(const std::filesystem::path& file,
                                               std::string_view kind, std::uint32_t schema_version,
                                               nlohmann::json data);

// Nothing when the file does not exist; a Thai text when it cannot be read or is not JSON.
TextResult<std::optional<StoreEnvelope>> store_read_envelope(const std::filesystem::path& file,
                                                             std::string_view expected_kind);

}  // namespace zorvik::store
