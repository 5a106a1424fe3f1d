/*
 * Reads the AI settings from JSON bytes, repairs them and writes them back. Decoding starts from a
 * default `AiConfig`, fills in the members that read well according to the field tables, then runs
 * `normalise`, which moves older model names into `role_models` and drops values that are not
 * valid. Encoding writes the same tables without any repair, so it relies on the config it is
 * given. Ids and enumerators are translated both ways through the `record_words` overloads, on
 * which the id functions rest.
 */
#include "aicore/ai_settings.hpp"

#include "aicore/ai_error.hpp"
#include "core/app_error.hpp"
#include "core/json.hpp"
#include "core/json_reader.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace zorvik::aicore {
namespace {

namespace record = core::record;
using core::json_reader::fault;
using core::json_reader::invalid_type_text;
using core::json_reader::under;
using record::Read;

// The ids, in the order of the enumerators.
constexpr std::array<std::string_view, 6> kSourceIds = {"rorov",  "anthropic",    "openai",
                                                        "gemini", "local-claude", "local-codex"};
// Position is meaning here: `id_of` and `find_id` turn an index into an enumerator by adding or
// subtracting the first number, so reordering this list or its enum alone would silently change
// what a saved id means.
constexpr std::array<std::string_view, 3> kModeIds = {"rorov", "custom", "local"};
constexpr std::array<std::string_view, 6> kProviderIds = {"anthropic",  "openai", "gemini",
                                                          "elevenlabs", "pexels", "pixabay"};
constexpr std::array<std::string_view, 2> kToolIds = {"claude", "codex"};
constexpr std::array<std::string_view, 3> kEffortIds = {"medium", "high", "xhigh"};

// The overload of `record_words` for the enum supplies its list and first number. With modes
// starting at 1, value 2 gives index 1, "custom". A value below the first wraps to a huge index,
// so the one bounds check catches it too and the first id is returned.
template <typename Enum>
std::string_view id_of(Enum value) {
  const record::Words words = record_words(value);
  const auto index = static_cast<std::size_t>(static_cast<int>(value) - words.first);
  return index < words.list.size() ? words.list[index] : words.list.front();
}

// The enumerator whose id equals the text exactly.
template <typename Enum>
std::optional<Enum> find_id(std::string_view text) {
  // `Enum{}` only selects the overload, which ignores the value. For the enums that start at 1 it
  // is not an enumerator at all.
  const record::Words words = record_words(Enum{});
  for (std::size_t i = 0; i < words.list.size(); ++i) {
    if (words.list[i] == text) {
      // The reverse of `id_of`: "local" stands at index 2 among the modes, and adding the first
      // number 1 gives enumerator 3.
      return static_cast<Enum>(static_cast<int>(i) + words.first);
    }
  }
  return std::nullopt;
}

// The file is read member by member: a member that does not read keeps its default and costs
// nothing else. Members are independent, so this is the same as trying ever larger sets of
// members: one bad value costs exactly the top-level member that holds it.
void read_members_leniently(const record::Json& object, const record::Table& table, void* out) {
  // The loop follows the table and not the file, so members of the file that the table does not
  // name are ignored.
  for (const record::Field& field : table.fields) {
    if (field.read == nullptr) {
      continue;
    }
    // For an optional field null counts as absent. For any other field null goes to the reader,
    // which may refuse it.
    const auto found = object.find(field.name);
    if (found == object.end() ||
        (field.presence == record::Presence::optional && found->is_null())) {
      continue;
    }
    // A refused value leaves the member as it was.
    (void)field.read(*found, out);
  }
}

// An object of values that `Reader` reads, by their keys; one refused value refuses the map.
template <typename T, auto Reader>
Read<std::map<std::string, T>> read_map(const record::Json& value) {
  // The map is built in a local and handed over only when complete, so a refusal never leaves half
  // a map behind. Together with the lenient reader this means one refused role entry costs the
  // whole `roleModels` member but no other member.
  if (!value.is_object()) {
    return fault(invalid_type_text(value, "a map"));
  }
  std::map<std::string, T> out;
  for (const auto& [key, member] : value.items()) {
    auto read = Reader(member);
    if (!read) {
      return std::unexpected(under(key, std::move(read.error())));
    }
    out[key] = std::move(*read);
  }
  return out;
}

// Any value: a string that trims to an effort id sets it, everything else reads as unset.
Read<std::optional<ReasonEffort>> read_effort(const record::Json& value) {
  // Unset is a success, not a fault, so a wrong effort cannot be what makes `read_map` refuse all
  // role entries. " high " reads as high, while "low" and the number 3 read as unset.
  if (!value.is_string()) {
    return std::nullopt;
  }
  return parse_reason_effort(value.get_ref<const std::string&>());
}

// Turns false into no value, which `Empty::omit` in `flag_when_set` then leaves out of the output.
template <auto Member>
std::optional<bool> flag_if_set(const record::RecordOf<Member>& owner) {
  return owner.*Member ? std::optional<bool>(true) : std::nullopt;
}

// A boolean member written only when it is true; read like any other boolean.
template <auto Member>
constexpr record::Field flag_when_set(std::string_view name) {
  return {name,
          record::Presence::defaulted,
          record::Empty::omit,
          true,
          &record::read_into<Member, &record::read_bool>,
          &record::write_computed<&flag_if_set<Member>>,
          &record::type_of<bool>};
}

// A member of earlier versions of the file: read, never written.
template <auto Member, auto Reader>
constexpr record::Field read_only(std::string_view name) {
  // The null writer goes with the false flag before it. The values read here stay in the config
  // only until `normalise` has carried them over and cleared them.
  return {name,
          record::Presence::defaulted,
          record::Empty::omit,
          false,
          &record::read_into<Member, Reader>,
          nullptr,
          &record::type_of<record::ValueOf<Member>>};
}

// A saved name trimmed, or unset when the trimmed name is not a valid model name.
void clean_model_name(std::optional<std::string>& name) {
  if (!name) {
    return;
  }
  // Trimming comes first because the name check refuses spaces: " model-a " is kept as "model-a",
  // while "my model" is unset for its inner space.
  std::string trimmed = core::trim_unicode(*name);
  if (is_valid_model_name(trimmed)) {
    *name = std::move(trimmed);
  } else {
    name.reset();
  }
}

// Carries one older name into the `main` role of its source. An invalid name returns before
// `operator[]`, which would otherwise create an empty entry for the source.
void migrate_legacy(AiConfig& config, const std::string& source_id, const std::string& name) {
  std::string trimmed = core::trim_unicode(name);
  if (!is_valid_model_name(trimmed)) {
    return;
  }
  RoleModels& entry = config.role_models[source_id];
  // A main model already saved in the role entry wins; the older name fills only a gap.
  if (!entry.main) {
    entry.main = std::move(trimmed);
  }
}

// The order of steps matters: older names move first so that they pass the same cleaning as the
// rest, and empty entries go last because cleaning can empty them.
void normalise(AiConfig& config) {
  // `KeyProvider` also covers services without an AI source, such as pexels, so a value that reads
  // correctly can still be unusable as the brain.
  if (!is_brain_provider(config.brain)) {
    config.brain = KeyProvider::anthropic;
  }

  // The key can serve directly as the source id, because the brain providers have the same ids in
  // both lists ("anthropic", "openai", "gemini").
  for (const auto& [key, name] : config.models) {
    const auto provider = parse_key_provider(key);
    if (provider && is_brain_provider(*provider)) {
      migrate_legacy(config, key, name);
    }
  }
  // Tool ids differ from source ids, so the key is translated first: "claude" becomes
  // "local-claude".
  for (const auto& [key, name] : config.local_models) {
    if (const auto tool = local_tool_from_id(key)) {
      migrate_legacy(config, std::string(ai_source_id(source_of_local_tool(*tool))), name);
    }
  }
  config.models.clear();
  config.local_models.clear();

  // Runs before the cleaning loop, so that loop sees only known sources. The match is exact, so a
  // key with other letter case is dropped.
  std::erase_if(config.role_models,
                [](const auto& entry) { return !ai_source_from_id(entry.first).has_value(); });
  for (auto& [source_id, entry] : config.role_models) {
    // Only the four model names are cleaned; `effort` and `same` are not names and stay as read.
    for (auto* name : {&entry.main, &entry.fast, &entry.reason, &entry.animation}) {
      clean_model_name(*name);
      // Checked after cleaning, so a name with spaces around it still compares equal to the one
      // model this source accepts.
      if (source_id == ai_source_id(AiSource::rorov) && *name && **name != kRorovOnlyModel) {
        name->reset();
      }
    }
  }
  remove_empty_role_entries(config);

  if (config.rorov_endpoints) {
    // Each address is judged alone, so a refused one does not cost the other. An accepted one is
    // replaced by the form the validator returns.
    for (auto* address : {&config.rorov_endpoints->account_api, &config.rorov_endpoints->relay}) {
      if (!*address) {
        continue;
      }
      auto valid = validate_endpoint_url(**address);
      if (valid) {
        *address = std::move(*valid);
      } else {
        address->reset();
      }
    }
    // With neither address left the record itself is unset, so no empty object is written for it.
    if (!config.rorov_endpoints->account_api && !config.rorov_endpoints->relay) {
      config.rorov_endpoints.reset();
    }
  }

  // Set whatever the file said, since the config now has the current shape. This also holds for a
  // config made entirely of defaults.
  config.version = 2;
}

}  // namespace

// Pairs the list with the number of the first enumerator. Sources start at 0 and the other enums
// at 1; a wrong number would shift each id of its enum by one.
core::record::Words record_words(AiSource) {
  return {kSourceIds, 0};
}
core::record::Words record_words(AiMode) {
  return {kModeIds, 1};
}
core::record::Words record_words(KeyProvider) {
  return {kProviderIds, 1};
}
core::record::Words record_words(LocalTool) {
  return {kToolIds, 1};
}
core::record::Words record_words(ReasonEffort) {
  return {kEffortIds, 1};
}

const core::record::Table& RoleModels::fields() {
  // The fields and the table are static because the function returns a reference to the table, and
  // the table refers to the fields.
  static constexpr record::Field kFields[] = {
      record::optional<&RoleModels::main>("main", record::Empty::omit),
      record::optional<&RoleModels::fast>("fast", record::Empty::omit),
      record::optional<&RoleModels::reason>("reason", record::Empty::omit),
      record::optional<&RoleModels::effort, &read_effort>("effort", record::Empty::omit),
      record::optional<&RoleModels::animation>("animation", record::Empty::omit),
      flag_when_set<&RoleModels::same>("same"),
  };
  static constexpr record::Table kTable{"RoleModels", kFields};
  return kTable;
}

const core::record::Table& RorovEndpoints::fields() {
  static constexpr record::Field kFields[] = {
      record::optional<&RorovEndpoints::account_api>("accountApi", record::Empty::omit),
      record::optional<&RorovEndpoints::relay>("relay", record::Empty::omit),
  };
  static constexpr record::Table kTable{"SavedEndpoints", kFields};
  return kTable;
}

// The two `read_only` members take in the older per-provider and per-tool names. Their place
// before `roleModels` has no effect, as the names are merged only after the whole object has been
// read.
const core::record::Table& AiConfig::fields() {
  static constexpr record::Field kFields[] = {
      record::defaulted<&AiConfig::version>("version"),
      record::defaulted<&AiConfig::mode>("mode"),
      flag_when_set<&AiConfig::mode_chosen>("modeChosen"),
      record::defaulted<&AiConfig::brain>("brain"),
      read_only<&AiConfig::models, &read_map<std::string, &record::read_string>>("models"),
      record::defaulted<&AiConfig::local_brain>("localBrain"),
      read_only<&AiConfig::local_models, &read_map<std::string, &record::read_string>>(
          "localModels"),
      record::defaulted<&AiConfig::role_models, &read_map<RoleModels, &record::read<RoleModels>>>(
          "roleModels"),
      record::optional<&AiConfig::rorov_endpoints>("rorovEndpoints", record::Empty::omit),
  };
  static constexpr record::Table kTable{"AiSettings", kFields};
  return kTable;
}

std::string_view ai_source_id(AiSource source) {
  return id_of(source);
}
std::string_view ai_mode_id(AiMode mode) {
  return id_of(mode);
}
std::string_view key_provider_id(KeyProvider provider) {
  return id_of(provider);
}
std::string_view local_tool_id(LocalTool tool) {
  return id_of(tool);
}
std::string_view reason_effort_id(ReasonEffort effort) {
  return id_of(effort);
}

std::optional<AiSource> ai_source_from_id(std::string_view text) {
  return find_id<AiSource>(text);
}
std::optional<AiMode> ai_mode_from_id(std::string_view text) {
  return find_id<AiMode>(text);
}
std::optional<KeyProvider> parse_key_provider(std::string_view text) {
  return find_id<KeyProvider>(text);
}
std::optional<LocalTool> local_tool_from_id(std::string_view text) {
  return find_id<LocalTool>(text);
}
// Unlike `local_tool_from_id`, it answers with a text that can be shown, naming the id that was
// not recognised.
std::expected<LocalTool, std::string> parse_local_tool(std::string_view text) {
  if (const auto tool = local_tool_from_id(text)) {
    return *tool;
  }
  return std::unexpected(fmt::format(texts::kUnknownTool, text));
}
// The only one of these id lookups that trims first; the others need the exact id.
std::optional<ReasonEffort> parse_reason_effort(std::string_view text) {
  return find_id<ReasonEffort>(core::trim_unicode(text));
}

// A provider is a brain exactly when it has a source, so giving one a source in
// `source_of_provider` also makes it valid as `brain`.
bool is_brain_provider(KeyProvider provider) {
  return source_of_provider(provider).has_value();
}

std::optional<AiSource> source_of_provider(KeyProvider provider) {
  switch (provider) {
    case KeyProvider::anthropic:
      return AiSource::anthropic;
    case KeyProvider::openai:
      return AiSource::openai;
    case KeyProvider::gemini:
      return AiSource::gemini;
    case KeyProvider::elevenlabs:
    case KeyProvider::pexels:
    case KeyProvider::pixabay:
      break;
  }
  return std::nullopt;
}

AiSource source_of_local_tool(LocalTool tool) {
  return tool == LocalTool::codex ? AiSource::local_codex : AiSource::local_claude;
}

// Every member counts, including a lone effort or `same`. A new member must be added here as well,
// or `remove_empty_role_entries` will drop entries that hold nothing else.
bool RoleModels::is_empty() const {
  return !main && !fast && !reason && !animation && !effort && !same;
}

// The length is counted in bytes: 128 pass, 129 do not. A dash is refused only in first place. The
// loop below would let an empty text through, so the blank test has to turn it away.
bool is_valid_model_name(std::string_view text) {
  if (core::is_blank(text) || text.size() > 128 || text.starts_with('-')) {
    return false;
  }
  for (const char c : text) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == ':';
    if (!allowed) {
      return false;
    }
  }
  return true;
}

void remove_empty_role_entries(AiConfig& config) {
  std::erase_if(config.role_models, [](const auto& entry) { return entry.second.is_empty(); });
}

// Has no failure result: bytes that do not parse, or whose top level is not an object, give the
// normalised defaults, so a caller cannot tell a damaged file from a fresh one.
AiConfig decode_ai_settings(std::string_view bytes) {
  AiConfig config;
  // A byte-order mark is not part of the format: such a file reads as the defaults.
  const auto parsed = core::parse_json(bytes, {.refuse_duplicate_keys = false, .refuse_bom = true});
  if (parsed && parsed->is_object()) {
    read_members_leniently(*parsed, AiConfig::fields(), &config);
  }
  normalise(config);
  return config;
}

// Writes with an indent of two and leaves non-ASCII text unescaped. Invalid UTF-8 is replaced,
// where the library's default handler would throw.
std::string encode_ai_settings(const AiConfig& config) {
  // Every text here came out of a JSON parse or a fixed id, so it is valid UTF-8; replacing
  // keeps the writer total all the same.
  return core::record::write(config).dump(2, ' ', false,
                                          record::OrderedJson::error_handler_t::replace);
}

}  // namespace zorvik::aicore
