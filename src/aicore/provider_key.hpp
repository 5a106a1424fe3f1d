// The API keys of the providers and services the user saves: where each lives in the credential
// store, and reading one for a call.
#pragma once

#include "aicore/ai_error.hpp"
#include "aicore/ai_settings.hpp"

#include <string>

namespace zorvik::aicore {

// The credential-store entry of a provider's key: "key." followed by its id ("key.anthropic").
std::string secret_name_for(KeyProvider provider);

// The saved key, trimmed of white space. No entry, or one that is blank: `no_key`. A failing
// credential store: `internal` "อ่าน Keychain ไม่ได้ (<the store's error text>)".
AiKindResult<std::string> read_provider_key(KeyProvider provider);

}  // namespace zorvik::aicore
