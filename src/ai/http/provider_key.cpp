#include "ai/http/provider_key.hpp"

#include "core/app_error.hpp"
#include "secrets/keychain.hpp"

namespace zorvik::ai {

std::string secret_name_for(KeyProvider provider) {
  return "key." + std::string(key_provider_id(provider));
}

AiKindResult<std::string> read_provider_key(KeyProvider provider) {
  auto stored = secrets::keychain_get(secret_name_for(provider));
  if (!stored) {
    return std::unexpected(AiErrorKind::internal("อ่าน Keychain ไม่ได้ (" + stored.error() + ")"));
  }
  if (!stored->has_value()) {
    return std::unexpected(AiErrorKind::of(AiErrorKind::Type::no_key));
  }
  std::string key = core::trim_unicode(**stored);
  if (key.empty()) {
    return std::unexpected(AiErrorKind::of(AiErrorKind::Type::no_key));
  }
  return key;
}

}  // namespace zorvik::ai
