// What the program knows of each provider whose key the user saves, in one table: the name its
// messages show, the base address of its API, and how a call carries the key (the header, a
// prefix before the key) and the API version, when the provider asks for one.
#pragma once

#include "aicore/ai_settings.hpp"
#include "core/http.hpp"

#include <string_view>

namespace zorvik::aicore {

struct ProviderFacts {
  std::string_view display_name;    // "Claude", "OpenAI", "Gemini", "ElevenLabs", "Pexels"…
  std::string_view base_address;    // scheme and host, no final "/"
  std::string_view key_header;      // lower case; empty when the key travels in the query
  std::string_view key_prefix;      // put before the key in its header ("Bearer ")
  std::string_view version_header;  // lower case; empty when the provider asks for none
  std::string_view version;
};

const ProviderFacts& provider_facts(KeyProvider provider);

// Appends the header that carries `key` to the provider, then its version header when it has
// one; nothing for a provider that takes its key in the query.
void append_provider_key_headers(core::http::Headers& headers, KeyProvider provider,
                                 std::string_view key);

}  // namespace zorvik::aicore
