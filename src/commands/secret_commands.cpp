#include "commands/secret_commands.hpp"

#include "core/app_error.hpp"
#include "secrets/keychain.hpp"
#include "storage/move_flag.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <tuple>

namespace zorvik::secrets {

namespace {

namespace arg = commands::arg;

constexpr char kMissingKeyMessage[] = "ยังไม่ได้ใส่ key";
constexpr char kMalformedKeyMessage[] = "key มีรูปแบบไม่ถูกต้อง ตรวจว่าคัดลอกมาเฉพาะตัว key";

// An API key is one line of printable text; anything longer, or with a tab, line break or
// other control character inside, was copied together with its surroundings.
constexpr std::size_t kMaxKeyBytes = 4096;

// C0 controls, DEL and the C1 controls (U+0080 to U+009F, encoded as C2 80 to C2 9F). The text
// is valid UTF-8, as every decoded argument is.
bool has_control_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F)
      return true;
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F)
        return true;
    }
  }
  return false;
}

struct NameArgs {
  std::string name;
  static constexpr auto fields() { return std::tuple(arg::path("name", &NameArgs::name)); }
};

struct SetArgs {
  std::string name;
  std::string value;
  static constexpr auto fields() {
    return std::tuple(arg::path("name", &SetArgs::name), arg::text("value", &SetArgs::value));
  }
};

std::expected<bool, std::string> secret_has(const NameArgs& args) {
  auto allowed = secret_name_allowed(args.name);
  if (!allowed)
    return std::unexpected(std::move(allowed.error()));
  auto found = keychain_get(*allowed);
  if (!found)
    return std::unexpected(std::move(found.error()));
  return found->has_value();
}

std::expected<void, std::string> secret_set(const SetArgs& args) {
  const std::string key = core::trim_unicode(args.value);
  if (key.empty())
    return std::unexpected(std::string(kMissingKeyMessage));
  if (key.size() > kMaxKeyBytes || has_control_character(key)) {
    return std::unexpected(std::string(kMalformedKeyMessage));
  }
  auto allowed = secret_name_allowed(args.name);
  if (!allowed)
    return std::unexpected(std::move(allowed.error()));
  // Writes wait for a running storage move like every other write the front end asks for.
  if (auto idle = storage::storage_moving_guard(); !idle) {
    return std::unexpected(std::move(idle.error()));
  }
  return keychain_set(*allowed, key);
}

std::expected<void, std::string> secret_delete(const NameArgs& args) {
  auto allowed = secret_name_allowed(args.name);
  if (!allowed)
    return std::unexpected(std::move(allowed.error()));
  if (auto idle = storage::storage_moving_guard(); !idle) {
    return std::unexpected(std::move(idle.error()));
  }
  return keychain_delete(*allowed);
}

}  // namespace

void register_secret_commands(commands::CommandRegistry& registry) {
  registry.add_quick<NameArgs, bool>("secret_has", secret_has);
  registry.add_quick<SetArgs, void>("secret_set", secret_set);
  registry.add_quick<NameArgs, void>("secret_delete", secret_delete);
}

}  // namespace zorvik::secrets
