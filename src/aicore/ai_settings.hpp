// The AI settings record (`ai-settings.json` in the data folder), its enumerations and their
// ids, the two value checks that guard stored values, and the file's reader and writer rules.
// Decoding never fails: what is malformed falls back to defaults, member by member.
#pragma once

#include "core/record.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::aicore {

// Where a model call goes. The order indexes the default-model table.
enum class AiSource : std::uint8_t {
  rorov = 0,
  anthropic,
  openai,
  gemini,
  local_claude,
  local_codex
};
inline constexpr std::array<AiSource, 6> kAllSources = {
    AiSource::rorov,  AiSource::anthropic,    AiSource::openai,
    AiSource::gemini, AiSource::local_claude, AiSource::local_codex};

enum class AiMode : std::uint8_t { rorov = 1, custom, local };

// The services whose API keys the key store holds (entry "key." + id); the first three are the
// model ("brain") providers.
enum class KeyProvider : std::uint8_t {
  anthropic = 1,
  openai,
  gemini,
  elevenlabs,
  pexels,
  pixabay
};
inline constexpr std::array<KeyProvider, 6> kAllKeyProviders = {
    KeyProvider::anthropic,  KeyProvider::openai, KeyProvider::gemini,
    KeyProvider::elevenlabs, KeyProvider::pexels, KeyProvider::pixabay};

enum class LocalTool : std::uint8_t { claude = 1, codex };

enum class ReasonEffort : std::uint8_t { medium = 1, high, xhigh };

// The ids as the records write them ("local-claude", "custom", "elevenlabs", "codex", "xhigh").
core::record::Words record_words(AiSource);
core::record::Words record_words(AiMode);
core::record::Words record_words(KeyProvider);
core::record::Words record_words(LocalTool);
core::record::Words record_words(ReasonEffort);

std::string_view ai_source_id(AiSource source);
std::string_view ai_mode_id(AiMode mode);
std::string_view key_provider_id(KeyProvider provider);
std::string_view local_tool_id(LocalTool tool);
std::string_view reason_effort_id(ReasonEffort effort);

// Exact matches of the ids (letter case counts, nothing trimmed).
std::optional<AiSource> ai_source_from_id(std::string_view text);
std::optional<AiMode> ai_mode_from_id(std::string_view text);
std::optional<KeyProvider> parse_key_provider(std::string_view text);
std::optional<LocalTool> local_tool_from_id(std::string_view text);
// The text trimmed of white space, then an exact match.
std::optional<ReasonEffort> parse_reason_effort(std::string_view text);
// The `tool` argument of the local-agent commands: an exact id, else "ไม่รู้จักโปรแกรม <text>".
std::expected<LocalTool, std::string> parse_local_tool(std::string_view text);

bool is_brain_provider(KeyProvider provider);
// The source of a brain provider (anthropic, openai, gemini); none for the others.
std::optional<AiSource> source_of_provider(KeyProvider provider);
AiSource source_of_local_tool(LocalTool tool);

// The model choices of one source. Unset members take the built-in defaults.
struct RoleModels {
  std::optional<std::string> main{};
  std::optional<std::string> fast{};
  std::optional<std::string> reason{};
  std::optional<ReasonEffort> effort{};
  std::optional<std::string> animation{};
  bool same = false;  // the fast role uses the main role's model

  bool is_empty() const;
  bool operator==(const RoleModels&) const = default;
  // The file's entry: only the members that are set (`same` only when true); `effort` reads
  // as unset when it names no effort, so a stray effort never costs the other choices.
  static const core::record::Table& fields();
};

// Saved overrides of the two Rorov base addresses, in the normalised form.
struct RorovEndpoints {
  std::optional<std::string> account_api{};
  std::optional<std::string> relay{};

  bool operator==(const RorovEndpoints&) const = default;
  // {accountApi?, relay?}: only the addresses that are saved.
  static const core::record::Table& fields();
};

struct AiConfig {
  std::uint32_t version = 2;
  AiMode mode = AiMode::rorov;
  bool mode_chosen = false;
  KeyProvider brain = KeyProvider::anthropic;
  std::map<std::string, std::string> models{};  // legacy; empty once decoded, never written
  LocalTool local_brain = LocalTool::claude;
  std::map<std::string, std::string> local_models{};  // legacy; as `models`
  std::map<std::string, RoleModels> role_models{};    // keyed by source id, byte order
  std::optional<RorovEndpoints> rorov_endpoints{};

  bool operator==(const AiConfig&) const = default;
  // The file's form: {version, mode, modeChosen (only when true), brain, localBrain, roleModels,
  // rorovEndpoints (only when saved)}; the legacy `models` and `localModels` are only read.
  static const core::record::Table& fields();
};

inline constexpr char kAiSettingsFile[] = "ai-settings.json";

// The one model the Rorov relay serves: the only name source rorov may keep in its role choices.
inline constexpr std::string_view kRorovOnlyModel = "gpt-6-luna";

// 1..128 bytes, not starting with "-", only ASCII letters, digits and "-._:"; a text that is
// blank after trimming fails, and so does white space at either end.
bool is_valid_model_name(std::string_view text);

// The address trimmed and stripped of trailing "/", when it is an https address or an http one
// on a loopback host; otherwise `texts::kInvalidEndpoint` (ai_error.hpp).
std::expected<std::string, std::string> validate_endpoint_url(std::string_view text);

// The file's bytes as a record: strict reading, else member-by-member recovery, then the
// normalisation every reader applies (legacy model maps migrated, bad names and endpoints
// cleared, empty entries removed, version 2).
AiConfig decode_ai_settings(std::string_view bytes);

// The written form: pretty JSON, two-space indentation, no final newline; optional members
// only when set, legacy maps never.
std::string encode_ai_settings(const AiConfig& config);

// Removes every `role_models` entry that sets nothing.
void remove_empty_role_entries(AiConfig& config);

}  // namespace zorvik::aicore
