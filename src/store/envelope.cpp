#include "store/envelope.hpp"

#include "core/atomic_file.hpp"
#include "core/clock.hpp"
#include "core/json.hpp"
#include "core/read_file.hpp"
#include "core/try.hpp"
#include "storage/storage_errors.hpp"
#include "store/store_errors.hpp"

namespace zorvik::store {
namespace {

// A file of an early version may hold 0: it reads as the version the envelope has now.
core::record::Read<std::uint32_t> read_envelope_version(const nlohmann::json& value) {
  auto version = core::record::read_u32(value);
  if (version && *version == 0) {
    return kEnvelopeVersion;
  }
  return version;
}

}  // namespace

const core::record::Table& StoreEnvelope::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&StoreEnvelope::schema_version>("schemaVersion"),
      record::defaulted<&StoreEnvelope::envelope_version, read_envelope_version>("envelopeVersion"),
      record::required<&StoreEnvelope::kind>("kind"),
      record::defaulted<&StoreEnvelope::saved_at>("savedAt"),
      record::required<&StoreEnvelope::data>("data"),
  };
  static constexpr record::Table kTable{"StoreEnvelope", kFields};
  return kTable;
}

std::optional<std::string> serialize_envelope(const StoreEnvelope& envelope,
                                              std::size_t max_bytes) {
  // Texts reach us as parsed JSON and are valid UTF-8; replacing rather than throwing keeps a
  // write from ever failing on one that is not. The cap stops a small request whose indentation
  // multiplies it before the file, or all of it in memory, exists.
  return core::record::write_text(envelope,
                                  {.indent = 2, .replace_invalid = true, .max_bytes = max_bytes});
}

StoreEnvelope envelope_from_json(nlohmann::json parsed, std::string_view expected_kind) {
  // The document's data is moved out while the envelope's fields are read, so the reader copies
  // a null rather than the whole document.
  nlohmann::json data;
  nlohmann::json* slot = nullptr;
  if (parsed.is_object()) {
    if (const auto found = parsed.find("data"); found != parsed.end()) {
      slot = &*found;
      data = std::move(*slot);
      *slot = nullptr;
    }
  }
  if (auto envelope = core::record::read<StoreEnvelope>(parsed)) {
    envelope->data = std::move(data);
    return std::move(*envelope);
  }
  if (slot != nullptr) {
    *slot = std::move(data);
  }
  StoreEnvelope bare;
  bare.kind = std::string(expected_kind);
  bare.data = std::move(parsed);
  return bare;
}

TextResult<std::uint64_t> store_write_envelope(const std::filesystem::path& file,
                                               std::string_view kind, std::uint32_t schema_version,
                                               nlohmann::json data) {
  StoreEnvelope envelope;
  envelope.schema_version = schema_version;
  envelope.kind = std::string(kind);
  envelope.saved_at = core::unix_millis_now();
  envelope.data = std::move(data);
  const auto bytes = serialize_envelope(envelope);
  if (!bytes) {
    return std::unexpected(std::string(kDocumentTooLarge));
  }
  TRY_MAP(core::write_file_replace(file, *bytes), storage::owned_write_failure_text);
  return envelope.saved_at;
}

TextResult<std::optional<StoreEnvelope>> store_read_envelope(const std::filesystem::path& file,
                                                             std::string_view expected_kind) {
  const auto text = core::read_file(file, kMaxStoreFileBytes);
  if (!text) {
    // A plain file where a folder of the path should be means the document is not there either.
    if (text.error() == std::errc::no_such_file_or_directory ||
        text.error() == std::errc::not_a_directory) {
      return std::optional<StoreEnvelope>();
    }
    return std::unexpected(document_unreadable_text(text.error().message()));
  }
  auto parsed = TRY_MAP(core::parse_json(*text), document_corrupt_text);
  return envelope_from_json(std::move(parsed), expected_kind);
}

}  // namespace zorvik::store
