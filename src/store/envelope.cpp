#include "store/envelope.hpp"

#include "core/clock.hpp"
#include "core/json.hpp"
#include "core/read_file.hpp"
#include "storage/owned_file.hpp"
#include "store/store_errors.hpp"

#include <limits>
#include <memory>

namespace zorvik::store {
namespace {

// A non-negative integer written without fraction or exponent. The parser keeps such numbers
// integral and turns one too large for 64 bits into a floating-point value, which fails here.
std::optional<std::uint64_t> whole_number(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    return value.get<std::uint64_t>();
  }
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(value.get<std::int64_t>());
  }
  return std::nullopt;
}

std::optional<std::uint32_t> whole_number_32(const nlohmann::json& value) {
  const auto number = whole_number(value);
  if (!number || *number > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(*number);
}

// The serializer's output, refusing to grow past its cap: a small request whose indentation
// multiplies it is stopped before the file, or all of it in memory, exists.
struct CappedBytes final : nlohmann::detail::output_adapter_protocol<char> {
  struct Full {};

  explicit CappedBytes(std::size_t max_bytes) : cap(max_bytes) {}
  // Most of what the writer sends is one character at a time (quotes, commas, newlines).
  void write_character(char c) override {
    if (text.size() >= cap) {
      throw Full{};
    }
    text.push_back(c);
  }
  void write_characters(const char* s, std::size_t length) override {
    if (length > cap - text.size()) {
      throw Full{};
    }
    text.append(s, length);
  }

  std::size_t cap;
  std::string text;
};

std::optional<StoreEnvelope> read_members(const nlohmann::json& parsed) {
  if (!parsed.is_object()) {
    return std::nullopt;
  }
  const auto schema = parsed.find("schemaVersion");
  const auto data = parsed.find("data");
  if (schema == parsed.end() || data == parsed.end()) {
    return std::nullopt;
  }
  StoreEnvelope envelope;
  const auto schema_version = whole_number_32(*schema);
  if (!schema_version) {
    return std::nullopt;
  }
  envelope.schema_version = *schema_version;
  const auto kind = parsed.find("kind");
  if (kind == parsed.end() || !kind->is_string()) {
    return std::nullopt;
  }
  envelope.kind = kind->get<std::string>();
  if (const auto version = parsed.find("envelopeVersion"); version != parsed.end()) {
    const auto number = whole_number_32(*version);
    if (!number) {
      return std::nullopt;
    }
    envelope.envelope_version = *number == 0 ? kEnvelopeVersion : *number;
  }
  if (const auto saved = parsed.find("savedAt"); saved != parsed.end()) {
    const auto number = whole_number(*saved);
    if (!number) {
      return std::nullopt;
    }
    envelope.saved_at = *number;
  }
  envelope.data = *data;
  return envelope;
}

}  // namespace

std::optional<std::string> serialize_envelope(const StoreEnvelope& envelope,
                                              std::size_t max_bytes) {
  auto bytes = std::make_shared<CappedBytes>(max_bytes);
  // Texts reach us as parsed JSON and are valid UTF-8; replacing rather than throwing keeps a
  // write from ever failing on one that is not.
  nlohmann::detail::serializer<nlohmann::json> writer(bytes, ' ',
                                                      nlohmann::json::error_handler_t::replace);
  // The header members are written here in their declared order, so that the document itself
  // goes out straight from its value, one level in, without first being copied into an
  // ordered value.
  const auto member = [&](std::string_view key, const nlohmann::json& value, bool last) {
    bytes->write_characters("  \"", 3);
    bytes->write_characters(key.data(), key.size());
    bytes->write_characters("\": ", 3);
    writer.dump(value, true, false, 2, 2);
    bytes->write_characters(last ? "\n" : ",\n", last ? 1 : 2);
  };
  try {
    bytes->write_characters("{\n", 2);
    member("schemaVersion", envelope.schema_version, false);
    member("envelopeVersion", envelope.envelope_version, false);
    member("kind", envelope.kind, false);
    member("savedAt", envelope.saved_at, false);
    member("data", envelope.data, true);
    bytes->write_character('}');
  } catch (const CappedBytes::Full&) {
    return std::nullopt;
  }
  return std::move(bytes->text);
}

StoreEnvelope envelope_from_json(nlohmann::json parsed, std::string_view expected_kind) {
  if (auto envelope = read_members(parsed)) {
    return std::move(*envelope);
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
  if (auto written = storage::write_file_replace(file, *bytes); !written) {
    return std::unexpected(written.error());
  }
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
  auto parsed = core::parse_json(*text);
  if (!parsed) {
    return std::unexpected(document_corrupt_text(parsed.error()));
  }
  return envelope_from_json(std::move(*parsed), expected_kind);
}

}  // namespace zorvik::store
