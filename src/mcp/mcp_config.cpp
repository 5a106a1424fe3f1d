/*
 * Loads and saves the MCP settings as one JSON file and makes the token they hold. The field
 * tables tie members to JSON keys, and loading and saving the settings go through the same table.
 * Reading turns a failure into default settings, while writing hands the error to its caller.
 */
#include "mcp/mcp_config.hpp"

#include "core/atomic_file.hpp"
#include "core/clock.hpp"
#include "core/json.hpp"
#include "core/read_file.hpp"
#include "storage/data_dir.hpp"

#include <openssl/rand.h>

#include <array>

namespace zorvik::mcp {
namespace {

// A few settings: a file far larger is none of ours.
constexpr std::uint64_t kMaxMcpConfigBytes = 1024 * 1024;

// Read as 32 bits and checked before narrowing: 70000 is refused here, where a bare cast would
// wrap it to 4464. Port 0 passes.
core::record::Read<std::uint16_t> read_port(const core::record::Json& value) {
  auto number = core::record::read_u32(value);
  if (!number) {
    return std::unexpected(std::move(number.error()));
  }
  if (*number > 65535) {
    return std::unexpected(core::record::Fault{.place = {}, .text = "the port is above 65535"});
  }
  return static_cast<std::uint16_t>(*number);
}

}  // namespace

const core::record::Table& McpConfig::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::defaulted<&McpConfig::enabled>("enabled"),
      record::defaulted<&McpConfig::port, &read_port>("port"),
      record::defaulted<&McpConfig::token>("token"),
  };
  static constexpr record::Table kTable{"McpConfig", kFields};
  return kTable;
}

const core::record::Table& McpStatus::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&McpStatus::enabled>("enabled"),
      record::written<&McpStatus::running>("running"),
      record::written<&McpStatus::port>("port"),
      record::written<&McpStatus::error>("error"),
  };
  static constexpr record::Table kTable{"McpStatus", kFields};
  return kTable;
}

McpConfig read_mcp_config(const std::filesystem::path& folder) {
  const auto text = core::read_file(folder / kConfigFileName, kMaxMcpConfigBytes);
  if (!text) {
    return {};
  }
  const auto json = core::parse_json(*text);
  if (!json) {
    return {};
  }
  auto config = core::record::read<McpConfig>(*json);
  // One bad field drops the whole record: `{"enabled": true, "port": 70000}` loads as switched
  // off, on the default port.
  return config ? std::move(*config) : McpConfig{};
}

std::expected<void, std::string> write_mcp_config(const std::filesystem::path& folder,
                                                  const McpConfig& config) {
  // A set error code means failure here, so the file is written only once the folder exists.
  if (const auto created = storage::create_folder_all(folder); created) {
    return std::unexpected(created.message());
  }
  const std::string text = core::to_pretty(core::record::write(config));
  if (auto written = core::write_file_replace(folder / kConfigFileName, text, 0600); !written) {
    return std::unexpected(written.error().os_text());
  }
  return {};
}

// Each byte becomes two digits. RAND_bytes reports success with 1 alone; any other value ends
// here, so the zeroed buffer is not passed off as a token.
std::optional<std::string> new_token() {
  std::array<unsigned char, 32> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    return std::nullopt;
  }
  return core::to_hex(bytes);
}

}  // namespace zorvik::mcp
